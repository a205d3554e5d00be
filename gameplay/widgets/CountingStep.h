#pragma once

#include "core/Zembra.h"
#include "platform/engine/Time.h"

#include <cstdint>

namespace ZBGameplay {

// What the counting widgets share: one step of the shown value toward its target and the
// haptic bursts paced while it counts.
struct CountingStep {
    // A `divisor`-th of the gap, at least one unit; a divisor of 0 or below moves single
    // units. The gap can span the whole int64 range, so it is worked out wider.
    static std::int64_t Toward(std::int64_t shown, std::int64_t target, std::int32_t divisor) {
        if (shown == target) return shown;
        const __int128 gap = static_cast<__int128>(target) - shown;
        const __int128 step = divisor > 0 ? gap / divisor : 0;
        const __int128 move = step != 0 ? step : (gap > 0 ? 1 : -1);
        return static_cast<std::int64_t>(shown + move);
    }

    // Adds the frame's time to `timer` and plays one burst once `interval` has gone by.
    static void PaceHaptics(float& timer, float interval, Zembra::HapticType type) {
        timer += Engine::Time::deltaTime();
        if (timer >= interval) {
            Zembra::TriggerHaptics(type);
            timer -= interval;
        }
    }
};

}  // namespace ZBGameplay
