/*
 * Gives the Android pulse through the player view of the current activity. The constructor looks
 * up the feedback constant and the view once; each trigger then reuses both. Both calls can throw,
 * so a failure is caught here and ends in a warning, not an exception in the caller.
 */
#include "core/Haptics/HapticsAndroid.h"

#include "core/Debugger.h"
#include "platform/device/Device.h"

#include <fmt/format.h>

namespace ZBHaptics {

HapticsAndroid::HapticsAndroid() {
    try {
        HapticFeedbackConstantsKey = Platform::HapticFeedbackConstants::GetStaticInt("VIRTUAL_KEY");
        PlayerView = Platform::AndroidPlayerView::FromCurrentActivity();
    } catch (const Platform::PluginCallError& e) {
        ZBCore::Debugger::Warning(
            fmt::format("HapticsAndroid: no player view ({}); no haptics", e.what()),
            SharedSystems::HAPTICS);
        // An empty view is the mark Trigger tests, so later calls return at once without logging
        // again.
        PlayerView.reset();
    }
}

bool HapticsAndroid::IsSupported() {
    return Platform::Device::SystemMemorySize() >= MIN_MEMORY_MB;
}

void HapticsAndroid::Trigger(int) {
    if (!PlayerView) return;
    try {
        PlayerView->PerformHapticFeedback(HapticFeedbackConstantsKey);
    } catch (const Platform::PluginCallError& e) {
        ZBCore::Debugger::Warning(fmt::format("HapticsAndroid: no feedback ({})", e.what()),
                                  SharedSystems::HAPTICS);
    }
}

}  // namespace ZBHaptics
