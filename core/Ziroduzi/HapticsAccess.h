/*
 * Exposes single haptics, bursts, the enabled switch and the support query through one object. It
 * holds the manager by Engine::Ref, moved in from the constructor's argument.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/Haptics/HapticsManager.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::HapticsAccess {
public:
    using HapticType = ZBHaptics::HapticsManager::HapticType;

    explicit HapticsAccess(Engine::Ref<ZBHaptics::HapticsManager> hapticsManager)
        : m_hapticsManager(std::move(hapticsManager)) {}

    void Trigger(HapticType hapticType);
    // The defaults ask for 15 MEDIUM haptics with 0.1 between them. Arguments are positional, so a
    // caller that wants useRealTime must spell out the three before it.
    void TriggerBurst(int hapticBurstAmount = 15, float timeBetweenHapticsBurst = 0.1f,
                      HapticType hapticType = ZBHaptics::HapticsManager::MEDIUM,
                      bool useRealTime = false);
    bool GetEnabled() const;
    void SetEnabled(bool enabled);
    bool GetSupported() const;

private:
    Engine::Ref<ZBHaptics::HapticsManager> m_hapticsManager;
};

}  // namespace ZBCore
