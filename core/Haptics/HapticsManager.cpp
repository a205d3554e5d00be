#include "core/Haptics/HapticsManager.h"

#include "core/Ziroduzi.h"

namespace ZBHaptics {

bool HapticsManager::Enabled() const {
    auto* core = ZBCore::Ziroduzi::Core();
    return core ? core->GetBool(KEY_ENABLED, true) : true;
}

void HapticsManager::SetEnabled(bool enabled) {
    if (auto* core = ZBCore::Ziroduzi::Core()) core->SetBool(KEY_ENABLED, enabled);
}

void HapticsManager::Trigger(HapticType) {}

void HapticsManager::TriggerBurst(int, float, HapticType, bool) {}

}  // namespace ZBHaptics
