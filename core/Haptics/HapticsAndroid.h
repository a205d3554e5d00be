#pragma once

#include "core/Haptics/HapticsBase.h"
#include "platform/device/AndroidHapticFeedback.h"

#include <memory>

namespace ZBHaptics {

// Android's virtual-key feedback on the engine's player view: every kind
// gives the same pulse. A device with less than 1024 MB of memory is not
// supported. A failing plug-in call is logged: no view, no pulses.
class HapticsAndroid final : public HapticsBase {
public:
    static constexpr int MIN_MEMORY_MB = 1024;

    HapticsAndroid();

    bool IsSupported() override;
    void Trigger(int type) override;

    int HapticFeedbackConstantsKey = 0;
    std::shared_ptr<const Platform::AndroidPlayerView> PlayerView;
};

}  // namespace ZBHaptics
