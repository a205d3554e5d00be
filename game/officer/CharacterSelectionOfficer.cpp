/*
 * Each officer polls for a press, casts its own ray and goes on only if that ray hit its own
 * collider. The tapped one marks itself selected, steps forward and sends OfficerSelected; the
 * same event comes back to the officers on the stage, and the one selected before clears its flag
 * and steps back. CharacterSelectConfirmed then sets m_isOver on them all, which ends tapping.
 */
#include "game/officer/CharacterSelectionOfficer.h"

#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/officer/PoliceOfficer.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/ui/EventSystem.h"

void CharacterSelectionOfficer::RegisterType() {
    Engine::ComponentRegistry::Register<CharacterSelectionOfficer>(TYPE_NAME)
        .Field("m_officerType", &CharacterSelectionOfficer::m_officerType)
        .Field("m_policeOfficer", &CharacterSelectionOfficer::m_policeOfficer);
}

std::string_view CharacterSelectionOfficer::TypeName(OfficerType type) {
    switch (type) {
        case MALE:
            return "MALE";
        case FEMALE:
            return "FEMALE";
        case NONE:
            break;
    }
    // Reached for NONE and for a value that matches no enumerator, so a string comes back in
    // either case.
    return "NONE";
}

void CharacterSelectionOfficer::OnCreate() {
    GameplayEvents::OfficerSelected.Subscribe(
        this, &CharacterSelectionOfficer::GameplayEvents_OfficerSelected);
    GameplayEvents::CharacterSelectConfirmed.Subscribe(
        this, &CharacterSelectionOfficer::GameplayEvents_CharacterSelectConfirmed);
}

void CharacterSelectionOfficer::OnDestroy() {
    GameplayEvents::OfficerSelected.Unsubscribe(
        this, &CharacterSelectionOfficer::GameplayEvents_OfficerSelected);
    GameplayEvents::CharacterSelectConfirmed.Unsubscribe(
        this, &CharacterSelectionOfficer::GameplayEvents_CharacterSelectConfirmed);
}

void CharacterSelectionOfficer::OnFirstFrame() {
    m_mainCam = Engine::Camera::main();
}

void CharacterSelectionOfficer::OnUpdate() {
    if (!Engine::Input::GetMouseButtonDown(0)) return;
    // The chase scene that brings the camera may load after this officer's first frame.
    if (!m_mainCam) m_mainCam = Engine::Camera::main();
    Engine::Camera* camera = m_mainCam.Get();
    // With no main camera yet the press is dropped, not kept; the lookup is tried again at the
    // next press.
    if (!camera) return;
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(camera->ScreenPointToRay(Engine::Input::mousePosition()), hit,
                                  MAX_DISTANCE))
        return;
    if (!hit.collider) return;
    // Several officers test the same press, so the comparison with this lets just the tapped one
    // react. The collider must sit on the object that holds this component.
    if (hit.collider->gameObject().GetComponent<CharacterSelectionOfficer>() == this) Selected();
}

bool CharacterSelectionOfficer::IsOverUIButton() {
    // The event system takes this frame's press after the components' updates: the selection
    // it holds now is the last press's (a skin-tone arrow stays selected), not this one's.
    const Engine::Vector3 pointer = Engine::Input::mousePosition();
    // Asks what lies under the pointer now; going by the current selection would block taps after
    // an arrow was used.
    return Engine::UI::EventSystem::SelectableAt({pointer.x, pointer.y}) != nullptr;
}

void CharacterSelectionOfficer::Selected() {
    // A tap is ignored under a popup, on an officer already selected, over a UI control, and after
    // the choice was confirmed.
    if (ZBCore::UI::PopUpBase::IsTherePopupActive() || m_selected || IsOverUIButton() || m_isOver)
        return;
    Zembra::TriggerHaptics(ZBHaptics::HapticsManager::MEDIUM);
    // Stays set until another officer's event clears it, so a second tap neither replays the step
    // nor sends again.
    m_selected = true;
    PlayAnim(true);
    GameplayEvents::SendOfficerSelected(m_officerType, true);
}

void CharacterSelectionOfficer::PlayAnim(bool selected) {
    PoliceOfficer* officer = m_policeOfficer.Get();
    if (!officer) return;
    if (selected) {
        officer->StepForward();
    } else {
        officer->StepBack();
    }
}

void CharacterSelectionOfficer::GameplayEvents_OfficerSelected(OfficerType type, bool active) {
    // Example: with MALE selected, a tap on FEMALE sends (FEMALE, true); the MALE officer sees a
    // foreign type while selected, clears its flag and steps back. The FEMALE officer sees its own
    // type and keeps its flag.
    if (type != m_officerType && active && m_selectedPrev && m_selected) {
        m_selected = false;
        PlayAnim(false);
    }
    // Records that some OfficerSelected event has been handled, whatever its type; nothing in this
    // class resets it.
    m_selectedPrev = true;
}

void CharacterSelectionOfficer::GameplayEvents_CharacterSelectConfirmed(OfficerType type, bool) {
    // Set whatever the type, so the officer not chosen also stops taking taps during the delay
    // before the start screen.
    m_isOver = true;
    if (type == m_officerType) {
        if (PoliceOfficer* officer = m_policeOfficer.Get()) officer->Selected();
    }
}
