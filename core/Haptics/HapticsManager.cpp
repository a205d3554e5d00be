#include "core/Haptics/HapticsManager.h"

#include "core/Ziroduzi.h"
#include "platform/engine/ComponentRegistry.h"

namespace ZBHaptics {

void HapticsManager::RegisterType() {
    Engine::ComponentRegistry::Register<HapticsManager>(TYPE_NAME);
}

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
