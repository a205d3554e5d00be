/*
 * Turns arrow presses, officer taps and the continue press into two saved choices, the skin tone
 * and the officer. An arrow press stores the tone and broadcasts it at once, so officer parts
 * redraw before anything is confirmed. A tap arrives as an OfficerSelected event and is only held
 * in m_selected; continue saves it, announces it and starts the delayed handover to
 * CharacterSelectManager.
 */
#include "game/officer/CharacterSelectScreen.h"

#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/officer/CharacterSelectManager.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

void CharacterSelectScreen::RegisterType() {
    Engine::ComponentRegistry::Register<CharacterSelectScreen>(TYPE_NAME)
        .Field("m_continueButton", &CharacterSelectScreen::m_continueButton)
        .Method("Button_NextSkin", &CharacterSelectScreen::Button_NextSkin)
        .Method("Button_PrevSkin", &CharacterSelectScreen::Button_PrevSkin)
        .Method("Button_Continue", &CharacterSelectScreen::Button_Continue);
}

void CharacterSelectScreen::OnCreate() {
    m_currentSkinIdx = Zembra::GetInt(BucketGameplay::SKIN_TONE, 0);
    GameplayEvents::OfficerSelected.Subscribe(
        this, &CharacterSelectScreen::GameplayEvents_OfficerSelected);
}

void CharacterSelectScreen::OnDestroy() {
    GameplayEvents::OfficerSelected.Unsubscribe(
        this, &CharacterSelectScreen::GameplayEvents_OfficerSelected);
}

void CharacterSelectScreen::OnFirstFrame() {
    ShowContinue(false);
}

void CharacterSelectScreen::ShowContinue(bool shown) {
    if (Engine::GameObject* button = m_continueButton.Get()) button->SetActive(shown);
}

void CharacterSelectScreen::GameplayEvents_OfficerSelected(
    CharacterSelectionOfficer::OfficerType type, bool active) {
    m_selected = active ? type : CharacterSelectionOfficer::NONE;
    ShowContinue(active && type != CharacterSelectionOfficer::NONE);
}

void CharacterSelectScreen::Button_NextSkin() {
    // Wraps at the end: with three tones, 0 goes to 1, while 2 gives 3 >= 3 and returns to 0.
    m_currentSkinIdx = m_currentSkinIdx + 1 >= MAX_SKIN_TONES ? 0 : m_currentSkinIdx + 1;
    SaveSkinTone();
}

void CharacterSelectScreen::Button_PrevSkin() {
    // Wraps at the start: from 0 the step gives -1, so the index becomes 2, the last of three
    // tones.
    m_currentSkinIdx = m_currentSkinIdx - 1 < 0 ? MAX_SKIN_TONES - 1 : m_currentSkinIdx - 1;
    SaveSkinTone();
}

void CharacterSelectScreen::SaveSkinTone() {
    // Store before sending: the event carries no index, and CosmeticItem::UpdateSkin reads the
    // tone back from the save.
    Zembra::SetInt(BucketGameplay::SKIN_TONE, m_currentSkinIdx);
    GameplayEvents::SendSkinToneChangedEvent();
}

void CharacterSelectScreen::Button_Continue() {
    if (m_selected == CharacterSelectionOfficer::NONE) return;
    ShowContinue(false);
    // Save before sending the confirmation, because CosmeticImageAssigner answers that event by
    // asking CharacterSelectManager::IsMale.
    CharacterSelectManager::SelectCharacter(m_selected);
    GameplayEvents::SendCharacterSelectConfirmed(m_selected, true);
    StartRoutine(ZBGameplay::CoroutineUtils::Delay(SELECT_DELAY, [] {
        // Looked up when the delay ends, not captured at the press, since the manager may be gone
        // by then.
        if (CharacterSelectManager* manager = CharacterSelectManager::Instance())
            manager->SetGenderSelected();
    }));
}
