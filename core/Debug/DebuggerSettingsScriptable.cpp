/*
 * Builds the list of category switches, either a default one covering every category or one read
 * from a JSON asset. Load checks that the asset exists and is an object, then FromJson keeps the
 * entries it can use. A list read from JSON stays in the asset's order and holds just what it
 * names, so it may be empty or repeat a category.
 */
#include "core/Debug/DebuggerSettingsScriptable.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace ZBCore {

DebuggerSettingsScriptable::DebuggerSettingsScriptable() {
    for (int s = 0; s <= SharedSystems::MAX_SYSTEMS; ++s) {
        m_debuggerSettings.emplace_back(static_cast<SharedSystems::Systems>(s),
                                        DEFAULT_SYSTEM_VALUE);
    }
    // The order is by byte value, and categories with equal names would stay in numeric order.
    std::stable_sort(m_debuggerSettings.begin(), m_debuggerSettings.end(),
                     [](const DebuggerSetting& a, const DebuggerSetting& b) {
                         return std::strcmp(SharedSystems::Name(a.DebugSystem()),
                                            SharedSystems::Name(b.DebugSystem())) < 0;
                     });
}

std::optional<DebuggerSettingsScriptable> DebuggerSettingsScriptable::Load(std::string_view path) {
    // A missing asset gives no warning, unlike one that is present but not an object.
    if (!Platform::Resources::Exists(path)) return std::nullopt;
    auto json = Platform::Resources::LoadJson(path);
    if (!json || !json->is_object()) {
        Platform::Log::Warning("CORE", "debugger settings '{}' are not a JSON object; ignored",
                               path);
        return std::nullopt;
    }
    return FromJson(*json);
}

DebuggerSettingsScriptable DebuggerSettingsScriptable::FromJson(const nlohmann::json& json) {
    std::vector<DebuggerSetting> settings;
    if (auto it = json.find("m_debuggerSettings"); it != json.end() && it->is_array()) {
        for (const auto& entry : *it) {
            if (!entry.is_object()) continue;
            auto system = entry.find("m_debugSystem");
            auto enabled = entry.find("m_isEnabled");
            if (system == entry.end() || !system->is_number_integer() || enabled == entry.end() ||
                !enabled->is_boolean())
                continue;
            const auto value = system->get<std::int64_t>();
            // Tested as a 64-bit number before the cast, so a large value can't wrap into a valid
            // category. Both 0 and MAX_SYSTEMS pass.
            if (value < 0 || value > SharedSystems::MAX_SYSTEMS) continue;
            settings.emplace_back(static_cast<SharedSystems::Systems>(value), enabled->get<bool>());
        }
    }
    DebuggerSettingsScriptable out(std::move(settings));
    // When the flag is absent or not a bool, the console stays enabled.
    if (auto it = json.find("m_debugConsoleEnabled"); it != json.end() && it->is_boolean())
        out.m_debugConsoleEnabled = it->get<bool>();
    return out;
}

void DebuggerSettingsScriptable::SetAllEnabled(bool value) {
    for (auto& s : m_debuggerSettings)
        s.SetEnabled(value);
}

}  // namespace ZBCore
