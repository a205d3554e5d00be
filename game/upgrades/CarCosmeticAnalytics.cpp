/*
 * Writes one analytics record per game start by asking the upgrade manager on the same object what
 * is equipped in each category. The subscription lasts from creation to destruction, so the event
 * does not call a component that is gone.
 */
#include "game/upgrades/CarCosmeticAnalytics.h"

#include "core/Analytics/GenericEvent.h"
#include "game/flow/GameplayEvents.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "platform/engine/ComponentRegistry.h"

using ZBAnalytics::Analytics::GenericEvent;

void CarCosmeticAnalytics::RegisterType() {
    Engine::ComponentRegistry::Register<CarCosmeticAnalytics>(TYPE_NAME);
}

void CarCosmeticAnalytics::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &CarCosmeticAnalytics::GameStarted);
}

void CarCosmeticAnalytics::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &CarCosmeticAnalytics::GameStarted);
}

void CarCosmeticAnalytics::GameStarted() {
    // This component lives on the manager's object, so the manager is there to ask.
    const CarUpgradeManager* upgrades = GetComponent<CarUpgradeManager>();
    m_record.Open([upgrades](GenericEvent& record) {
        // The category's value doubles as the parameter number, so reordering the categories would
        // change what each recorded parameter means. Without a manager, empty ids are sent.
        for (std::int32_t c = 0; c < CarUpgradeManager::NUM_OF; ++c)
            record.SetStringParam(c, upgrades
                                         ? upgrades->GetEquippedUpgrade(
                                               static_cast<CarUpgradeManager::UpgradeCategory>(c))
                                         : std::string());
    });
    m_record.Close();
}
