#pragma once

#include "core/Debug/DebuggerSetting.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace ZBCore {

// The debugger settings asset ("DebuggerSettings/DebuggerSettings"):
//   {"m_debuggerSettings": [{"m_debugSystem": 15, "m_isEnabled": true}, ...],
//    "m_debugConsoleEnabled": true}
class DebuggerSettingsScriptable {
public:
    static constexpr bool DEFAULT_SYSTEM_VALUE = false;

    // One disabled setting per category (MAX_SYSTEMS included), sorted by name.
    DebuggerSettingsScriptable();
    explicit DebuggerSettingsScriptable(std::vector<DebuggerSetting> settings)
        : m_debuggerSettings(std::move(settings)) {}

    // The packaged asset; none when it is missing or damaged (logged).
    static std::optional<DebuggerSettingsScriptable> Load(std::string_view path);
    // Entries that are not a known category with a bool switch are skipped.
    static DebuggerSettingsScriptable FromJson(const nlohmann::json& json);

    const std::vector<DebuggerSetting>& DebuggerSettings() const { return m_debuggerSettings; }
    bool DebugConsoleEnabled() const { return m_debugConsoleEnabled; }
    void SetAllEnabled(bool value);

private:
    std::vector<DebuggerSetting> m_debuggerSettings;
    bool m_debugConsoleEnabled = true;
};

}  // namespace ZBCore
