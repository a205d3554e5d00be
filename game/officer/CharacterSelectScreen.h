#pragma once

#include "core/UI/Screen.h"
#include "game/officer/CharacterSelectionOfficer.h"
#include "platform/engine/Ref.h"

#include <cstdint>

namespace Engine {
class GameObject;
}

// The first-run screen over the selection stage: the player taps an officer
// on the stage, cycles the skin tone with the two arrows and confirms with
// continue, which is shown only while an officer is selected.
//
// Life cycle: OnCreate reads the saved skin tone and subscribes to
// OfficerSelected; OnFirstFrame hides the continue button; OnDestroy
// unsubscribes. Main thread only.
class CharacterSelectScreen final : public ZBCore::UI::Screen {
public:
    static constexpr const char* TYPE_NAME = "CharacterSelectScreen";
    static constexpr float SELECT_DELAY = 1.0f;
    static constexpr std::int32_t MAX_SKIN_TONES = 3;
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    void Button_NextSkin();
    void Button_PrevSkin();
    // Saves the selected officer and hands over to the start screen SELECT_DELAY later.
    void Button_Continue();

    CharacterSelectionOfficer::OfficerType selected() const { return m_selected; }
    std::int32_t currentSkinIdx() const { return m_currentSkinIdx; }

private:
    void GameplayEvents_OfficerSelected(CharacterSelectionOfficer::OfficerType type, bool active);
    void SaveSkinTone();
    void ShowContinue(bool shown);

    Engine::Ref<Engine::GameObject> m_continueButton;
    CharacterSelectionOfficer::OfficerType m_selected = CharacterSelectionOfficer::NONE;
    std::int32_t m_currentSkinIdx = 0;
};
