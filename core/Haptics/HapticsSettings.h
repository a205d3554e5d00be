#pragma once

namespace ZBHaptics {

// Burst sizes and spacing for callers of HapticsManager::TriggerBurst.
struct HapticsSettings {
    static constexpr int SMALL_BURST_AMOUNT = 8;
    static constexpr int MEDIUM_BURST_AMOUNT = 15;
    static constexpr float TIME_BETWEEN_HAPTICS_BURST = 0.1f;
};

}  // namespace ZBHaptics
