#pragma once

#include "core/Utils/MonoSingleton.h"
#include "game/officer/CharacterSelectionOfficer.h"
#include "platform/engine/Ref.h"

#include <string>

class CharacterSelectController;
namespace Engine {
class GameObject;
}

// Officer selection's scene singleton: whether the first-run character
// selection is due, the saved choice ("GENDER"), and the selection stage
// (shown while the home screens are up, hidden while a level is played).
//
// Life cycle, as MonoSingleton, and:
//   Init   picks the gender camera when no officer was chosen, else the
//          player camera with the pick officers hidden; shows the stage;
//          subscribes to GameStarted (hides the stage) and
//          LevelGeneratedEvent (player camera once chosen, stage shown;
//          nothing after a chase restart), through a weak handle, never
//          unsubscribed.
class CharacterSelectManager final : public ZBCore::Utils::MonoSingleton<CharacterSelectManager> {
public:
    static constexpr const char* TYPE_NAME = "CharacterSelectManager";
    static constexpr float HIDE_OFFICERS_DELAY = 2.0f;
    static void RegisterType();

    static std::string MALE() {
        return std::string(CharacterSelectionOfficer::TypeName(CharacterSelectionOfficer::MALE));
    }

    // True only on the first level with no officer ever chosen (saved
    // "GENDER" empty); any later level counts as chosen.
    static bool NoGenderSelected();
    // No choice yet counts as male.
    static bool IsMale();
    static std::string GetSelectedCharString();
    static bool HasSelectedChar();
    static void SelectCharacter(CharacterSelectionOfficer::OfficerType type);

    // Ends the selection: the player camera, the start screen in place of
    // the current one, and the pick officers hidden HIDE_OFFICERS_DELAY later.
    void SetGenderSelected();

    CharacterSelectController* controller() const { return m_charSelectController.Get(); }

protected:
    void Init() override;

private:
    void GameplayEvents_GameStarted();
    void GameplayEvents_LevelGeneratedEvent();
    void ShowStage(bool shown);

    Engine::Ref<Engine::GameObject> m_characterSelection;
    Engine::Ref<CharacterSelectController> m_charSelectController;
};
