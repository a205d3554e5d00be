/*
 * Passes the toolkit's equip event on to the officer's PoliceOfficerCosmetics, which works out the
 * new look.
 */
#include "game/officer/HomeScreenOfficer.h"

#include "game/flow/GameplayEvents.h"
#include "game/officer/PoliceOfficerCosmetics.h"
#include "gameplay/rewards/UnlockManager.h"
#include "platform/engine/ComponentRegistry.h"

void HomeScreenOfficer::RegisterType() {
    Engine::ComponentRegistry::Register<HomeScreenOfficer>(TYPE_NAME).Field(
        "m_cosmetics", &HomeScreenOfficer::m_cosmetics);
}

void HomeScreenOfficer::OnCreate() {
    ZBGameplay::UnlockManager::CosmeticEquipped.Subscribe(
        this, &HomeScreenOfficer::UnlockManager_CosmeticEquipped);
    GameplayEvents::SkinToneChangedEvent.Subscribe(
        this, &HomeScreenOfficer::GameplayEvents_SkinToneChangedEvent);
}

void HomeScreenOfficer::OnDestroy() {
    ZBGameplay::UnlockManager::CosmeticEquipped.Unsubscribe(
        this, &HomeScreenOfficer::UnlockManager_CosmeticEquipped);
    GameplayEvents::SkinToneChangedEvent.Unsubscribe(
        this, &HomeScreenOfficer::GameplayEvents_SkinToneChangedEvent);
}

// The reported id is not needed, because UpdateCosmetics asks CosmeticManager for the current one.
// NONE stands for no forced body, so the saved choice decides. Without a linked m_cosmetics the
// event has no effect.
void HomeScreenOfficer::UnlockManager_CosmeticEquipped(std::string) {
    if (PoliceOfficerCosmetics* cosmetics = m_cosmetics.Get())
        cosmetics->UpdateCosmetics(CharacterSelectionOfficer::NONE);
}
