/*
 * Switches the selection stage between its two cameras through their priorities, and turns off the
 * officers to pick from. References are looked up on each call, and those that give null are
 * skipped.
 */
#include "game/officer/CharacterSelectController.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

void CharacterSelectController::RegisterType() {
    Engine::ComponentRegistry::Register<CharacterSelectController>(TYPE_NAME)
        .Field("ACTIVE_CAM_PRIORITY", &CharacterSelectController::ACTIVE_CAM_PRIORITY)
        .Field("INACTIVE_CAM_PRIORITY", &CharacterSelectController::INACTIVE_CAM_PRIORITY)
        .Field("m_genderSelectOfficers", &CharacterSelectController::m_genderSelectOfficers)
        .Field("m_genderCam", &CharacterSelectController::m_genderCam)
        .Field("m_playerCam", &CharacterSelectController::m_playerCam);
}

void CharacterSelectController::UseGenderCam() {
    Prioritise(m_genderCam.Get(), m_playerCam.Get());
}

void CharacterSelectController::UsePlayerCam() {
    Prioritise(m_playerCam.Get(), m_genderCam.Get());
}

// Both cameras are written on each switch, because lowering the other one is what undoes the
// previous switch. With the default values, UseGenderCam gives gender 10 and player 9, and
// UsePlayerCam the reverse.
void CharacterSelectController::Prioritise(Engine::VirtualCamera* live,
                                           Engine::VirtualCamera* other) {
    if (live) live->SetPriority(ACTIVE_CAM_PRIORITY);
    if (other) other->SetPriority(INACTIVE_CAM_PRIORITY);
}

void CharacterSelectController::HideGenderSelectOfficers() {
    for (const Engine::Ref<Engine::GameObject>& officer : m_genderSelectOfficers)
        if (Engine::GameObject* object = officer.Get()) object->SetActive(false);
}
