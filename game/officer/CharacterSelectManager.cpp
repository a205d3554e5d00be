/*
 * Shows the selection stage between levels and points it at the officers or at the player,
 * depending on whether a gender is saved. Init sets the first view and subscribes to two events: a
 * started game hides the stage, a generated level brings it back. SelectCharacter only saves the
 * pick and SetGenderSelected only moves the view and the screen, so a complete pick needs both.
 */
#include "game/officer/CharacterSelectManager.h"

#include "core/Zembra.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameScreenManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/officer/CharacterSelectController.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

void CharacterSelectManager::RegisterType() {
    Engine::ComponentRegistry::Register<CharacterSelectManager>(TYPE_NAME)
        .Field("m_characterSelection", &CharacterSelectManager::m_characterSelection)
        .Field("m_charSelectController", &CharacterSelectManager::m_charSelectController);
}

bool CharacterSelectManager::NoGenderSelected() {
    return GameManager::NoGenderSelected();
}

// Nothing saved counts as male, so true does not prove that a pick was made; HasSelectedChar tells
// the two apart.
bool CharacterSelectManager::IsMale() {
    const std::string gender = GetSelectedCharString();
    return gender.empty() || gender == MALE();
}

std::string CharacterSelectManager::GetSelectedCharString() {
    return Zembra::GetString(BucketGameplay::GENDER, "");
}

bool CharacterSelectManager::HasSelectedChar() {
    return !GetSelectedCharString().empty();
}

// Saves the type's name as text, the same text IsMale later compares with MALE().
void CharacterSelectManager::SelectCharacter(CharacterSelectionOfficer::OfficerType type) {
    Zembra::SetString(BucketGameplay::GENDER,
                      std::string(CharacterSelectionOfficer::TypeName(type)));
}

void CharacterSelectManager::Init() {
    CharacterSelectController* controller = m_charSelectController.Get();
    // With a pick already saved the officers are hidden at once, without the delay
    // SetGenderSelected uses.
    if (NoGenderSelected()) {
        if (controller) controller->UseGenderCam();
    } else if (controller) {
        controller->UsePlayerCam();
        controller->HideGenderSelectOfficers();
    }
    ShowStage(true);
    // Kept for the process, as the singleton is; a later instance subscribes
    // again, so the handle keeps a destroyed one from answering.
    const Engine::Ref<CharacterSelectManager> self(this);
    GameplayEvents::GameStarted.Subscribe(ZBCore::Events::SubscriberId::Key(this), [self] {
        if (CharacterSelectManager* manager = self.Get()) manager->GameplayEvents_GameStarted();
    });
    GameplayEvents::LevelGeneratedEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this), [self] {
        if (CharacterSelectManager* manager = self.Get())
            manager->GameplayEvents_LevelGeneratedEvent();
    });
}

void CharacterSelectManager::ShowStage(bool shown) {
    if (Engine::GameObject* stage = m_characterSelection.Get()) stage->SetActive(shown);
}

void CharacterSelectManager::GameplayEvents_GameStarted() {
    ShowStage(false);
}

void CharacterSelectManager::GameplayEvents_LevelGeneratedEvent() {
    // A restarted drive leaves the stage and camera untouched. Exist comes first, so Instance is
    // asked only when there is a manager.
    if (GameManager::Exist() && GameManager::Instance()->DrivingRestarted()) return;
    // With no gender saved the camera is left as it is, so a view of the officers set by Init
    // stays.
    if (!NoGenderSelected()) {
        if (CharacterSelectController* controller = m_charSelectController.Get())
            controller->UsePlayerCam();
    }
    ShowStage(true);
}

void CharacterSelectManager::SetGenderSelected() {
    if (CharacterSelectController* controller = m_charSelectController.Get())
        controller->UsePlayerCam();
    GameScreenManager::ReplaceScreen(GameScreenManager::START_SCREEN);
    // The delayed call holds a reference, not a raw pointer, and looks it up again when it runs,
    // since the controller may be gone by then.
    const Engine::Ref<CharacterSelectController> controller(m_charSelectController);
    // The officers stay active for HIDE_OFFICERS_DELAY after the camera switch and are turned off
    // only then.
    StartRoutine(ZBGameplay::CoroutineUtils::Delay(HIDE_OFFICERS_DELAY, [controller] {
        if (CharacterSelectController* c = controller.Get()) c->HideGenderSelectOfficers();
    }));
}
