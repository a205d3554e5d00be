#pragma once

#include "platform/engine/Component.h"

namespace ZBHaptics {

// Short vibrations, on the persistent object OBJECT_NAME. This desktop build
// has no vibration device: the manager reports itself unsupported and plays
// nothing.
class HapticsManager final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBHaptics.HapticsManager";
    static constexpr const char* OBJECT_NAME = "Haptics";
    static constexpr const char* KEY_ENABLED = "haptic_enabled";

    enum HapticType : int {
        SELECTION = 0,
        LIGHT = 1,
        MEDIUM = 2,
        HEAVY = 3,
        NOTIFICATION = 4,
        SUCCESS = 5,
        WARNING = 6,
        FAIL = 7
    };

    void Initialise() { m_supported = false; }
    // The player's switch, "haptic_enabled" through the core access (default on).
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Supported() const { return m_supported; }
    void Trigger(HapticType type);
    void TriggerBurst(int hapticBurstAmount = 15, float timeBetweenHapticsBurst = 0.1f,
                      HapticType hapticType = MEDIUM, bool useRealTime = false);

    static void RegisterType();

private:
    bool m_supported = false;
};

}  // namespace ZBHaptics
