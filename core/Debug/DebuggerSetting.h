#pragma once

#include "core/SharedSystems.h"

#include <string>

namespace ZBCore {

// One category's switch in the debugger settings asset.
class DebuggerSetting {
public:
    DebuggerSetting() = default;
    DebuggerSetting(SharedSystems::Systems system, bool enabled)
        : m_debugSystem(system), m_isEnabled(enabled) {}

    SharedSystems::Systems DebugSystem() const { return m_debugSystem; }
    bool IsEnabled() const { return m_isEnabled; }
    void SetEnabled(bool enabled) { m_isEnabled = enabled; }
    // The category's enumerator name ("AUDIO").
    std::string SystemName() const { return SharedSystems::Name(m_debugSystem); }
    DebuggerSetting Clone() const { return *this; }

private:
    SharedSystems::Systems m_debugSystem = SharedSystems::SERVER;
    bool m_isEnabled = false;
};

}  // namespace ZBCore
