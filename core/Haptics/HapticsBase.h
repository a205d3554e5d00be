#pragma once

namespace ZBHaptics {

// A platform's vibration back end.
class HapticsBase {
public:
    virtual ~HapticsBase() = default;
    virtual bool IsSupported() = 0;
    // One haptic of the kind (HapticsManager::HapticType).
    virtual void Trigger(int type) = 0;
};

}  // namespace ZBHaptics
