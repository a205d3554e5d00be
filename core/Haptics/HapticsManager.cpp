/*
 * Decides when a haptic may play and passes it to the back end. Initialise takes the back end and
 * stores its answer on support; until then nothing plays. Single haptics and the steps of a burst
 * go through the same Trigger, which tests back end, support and the player's switch each time.
 * The late update adds the press haptic by way of the haptics access.
 */
#include "core/Haptics/HapticsManager.h"

#include "core/Analytics/PlayerInteractionSchema.h"
#include "core/Haptics/HapticsAndroid.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"

#include <random>

namespace ZBHaptics {

namespace {

// A static inside the function is built on first use, so setting a factory does not depend on the
// order in which static objects are initialised.
HapticsManager::RandomFactory& Factory() {
    static HapticsManager::RandomFactory factory;
    return factory;
}

HapticsManager::RandomSource FreshRandom() {
    if (Factory()) return Factory()();
    // std::function needs a callable that can be copied. The shared pointer allows that and makes
    // all copies draw from one sequence, where copied engines would repeat the same numbers.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

}  // namespace

void HapticsManager::SetRandomFactory(RandomFactory factory) {
    Factory() = std::move(factory);
}

void HapticsManager::Initialise() {
    Initialise(std::make_unique<HapticsAndroid>());
}

void HapticsManager::Initialise(std::unique_ptr<HapticsBase> haptics) {
    m_haptics = std::move(haptics);
    // Asks m_haptics, because the parameter is empty after the move. A null back end counts as
    // unsupported.
    m_supported = m_haptics && m_haptics->IsSupported();
}

bool HapticsManager::Enabled() const {
    auto* core = ZBCore::Ziroduzi::Core();
    return core ? core->GetBool(KEY_ENABLED, true) : true;
}

void HapticsManager::SetEnabled(bool enabled) {
    // The two accesses are independent: without the core the switch is not stored, yet the toggle
    // is still recorded when analytics exist.
    if (auto* core = ZBCore::Ziroduzi::Core()) core->SetBool(KEY_ENABLED, enabled);
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        using ZBAnalytics::Analytics::PlayerInteractionSchema;
        analytics->AddEvent(std::make_shared<PlayerInteractionSchema>(
            ANALYTICS_NAME, PlayerInteractionSchema::InteractionAction::TOGGLED, enabled ? 1 : 0));
    }
}

void HapticsManager::Trigger(HapticType type) {
    if (m_haptics && m_supported && Enabled()) m_haptics->Trigger(type);
}

Engine::RoutineHandle HapticsManager::TriggerBurst(int hapticBurstAmount,
                                                   float timeBetweenHapticsBurst,
                                                   HapticType hapticType, bool useRealTime) {
    return StartRoutine(
        Burst(hapticBurstAmount, timeBetweenHapticsBurst, hapticType, useRealTime, FreshRandom()));
}

Engine::Routine HapticsManager::Burst(int amount, float timeBetween, HapticType type,
                                      bool useRealTime, RandomSource random) {
    for (int i = 0; i < amount; ++i) {
        Trigger(type);
        const double wait = static_cast<double>(timeBetween) * random();
        if (useRealTime) {
            auto realWait = Engine::WaitForSecondsRealtime{wait};
            co_await realWait;
        } else {
            auto gameWait = Engine::WaitForSeconds{wait};
            co_await gameWait;
        }
    }
}

void HapticsManager::OnLateUpdate() {
    if (!Engine::Input::GetMouseButtonDown(0) || !Enabled()) return;
    Engine::GameObject* selected = Engine::UI::EventSystem::currentSelectedGameObject();
    if (!selected || selected->CompareTag(DONT_TRIGGER_TAG)) return;
    bool selectable = false;
    for (std::size_t i = 0; i < selected->componentCount() && !selectable; ++i) {
        // An object can carry several components, and one whose kind has the SELECTABLE bit is
        // enough. The cast gives null for components that are not UI behaviours.
        const auto* ui = dynamic_cast<const Engine::UI::UIBehaviour*>(selected->GetComponentAt(i));
        selectable = ui && (ui->kind() & Engine::UI::UIBehaviour::SELECTABLE) != 0;
    }
    if (!selectable) return;
    if (auto* haptics = ZBCore::Ziroduzi::Haptics()) haptics->Trigger(SELECTION);
}

}  // namespace ZBHaptics
