/*
 * Combines two inputs, the equipped cosmetic's client id and the body to show, and applies them to
 * the CosmeticItem parts under two root objects. The first frame, an officer tap and
 * HomeScreenOfficer's equip event all end in UpdateCosmetics, which works out the full state again
 * each time.
 */
#include "game/officer/PoliceOfficerCosmetics.h"

#include "game/flow/GameplayEvents.h"
#include "game/officer/CharacterSelectManager.h"
#include "game/officer/CosmeticItem.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

#include <string>

void PoliceOfficerCosmetics::RegisterType() {
    Engine::ComponentRegistry::Register<PoliceOfficerCosmetics>(TYPE_NAME)
        .Field("m_maleSkins", &PoliceOfficerCosmetics::m_maleSkins)
        .Field("m_femaleSkins", &PoliceOfficerCosmetics::m_femaleSkins);
}

void PoliceOfficerCosmetics::OnCreate() {
    GameplayEvents::OfficerSelected.Subscribe(
        this, &PoliceOfficerCosmetics::GameplayEvents_OfficerSelected);
}

void PoliceOfficerCosmetics::OnDestroy() {
    GameplayEvents::OfficerSelected.Unsubscribe(
        this, &PoliceOfficerCosmetics::GameplayEvents_OfficerSelected);
}

void PoliceOfficerCosmetics::OnFirstFrame() {
    UpdateCosmetics(CharacterSelectionOfficer::NONE);
}

void PoliceOfficerCosmetics::GameplayEvents_OfficerSelected(
    CharacterSelectionOfficer::OfficerType type, bool) {
    // The tapped type is passed on because the choice is not saved until continue is pressed; the
    // saved value would still give the old body.
    UpdateCosmetics(type);
}

void PoliceOfficerCosmetics::UpdateCosmetics(CharacterSelectionOfficer::OfficerType forceGender) {
    // Without a catalogue nothing is equipped: only parts listing the empty id show.
    std::string clientID;
    if (ZBGameplay::CosmeticManager::Exist())
        clientID = ZBGameplay::CosmeticManager::Instance()->GetClientIDOfCurrentCosmetic();
    // MALE gives true and FEMALE gives false without a look at the save; only NONE asks IsMale.
    const bool male =
        forceGender == CharacterSelectionOfficer::MALE ||
        (forceGender == CharacterSelectionOfficer::NONE && CharacterSelectManager::IsMale());
    Engine::GameObject* chosen = (male ? m_maleSkins : m_femaleSkins).Get();
    Engine::GameObject* other = (male ? m_femaleSkins : m_maleSkins).Get();
    // Each root is checked on its own, so a model with one body still has that body updated.
    if (chosen)
        for (CosmeticItem* item : chosen->GetComponentsInChildren<CosmeticItem>(true))
            item->CheckEnable(clientID);
    if (other)
        for (CosmeticItem* item : other->GetComponentsInChildren<CosmeticItem>(true))
            item->ForceCosmeticsOff();
}
