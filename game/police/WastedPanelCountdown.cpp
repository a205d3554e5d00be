/*
 * Runs a restart behind a fade when the countdown animation ends. The transition it holds links
 * the steps: it is faded in, the restart is called once the screen is dark, and it is faded out
 * when a level has been generated or the panel is destroyed.
 */
#include "game/police/WastedPanelCountdown.h"

#include "core/UI/PopUpBase.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/police/LevelRoot.h"
#include "platform/engine/ComponentRegistry.h"

void WastedPanelCountdown::RegisterType() {
    Engine::ComponentRegistry::Register<WastedPanelCountdown>(TYPE_NAME).Method(
        "Anim_RestartLevel", &WastedPanelCountdown::Anim_RestartLevel);
}

void WastedPanelCountdown::OnCreate() {
    GameplayEvents::LevelGeneratedEvent.Subscribe(
        this, &WastedPanelCountdown::GameplayEvents_LevelGeneratedEvent);
}

void WastedPanelCountdown::OnDestroy() {
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(
        this, &WastedPanelCountdown::GameplayEvents_LevelGeneratedEvent);
    Uncover();
}

void WastedPanelCountdown::Anim_RestartLevel() {
    // A cover still held is faded out, not left under the new one.
    Uncover();
    auto* transition =
        ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME);
    m_transition = transition;
    // With no transition to wait for, the restart happens at once, uncovered.
    if (!transition) return RestartWhenDark();
    const Engine::Ref<WastedPanelCountdown> self(this);
    transition->FadeIn([self] {
        if (WastedPanelCountdown* panel = self.Get()) panel->RestartWhenDark();
    });
}

void WastedPanelCountdown::RestartWhenDark() {
    // Without a game manager nothing restarts, and a held cover stays until the next Uncover.
    if (!GameManager::Exist()) return;
    // No police scene: the panel serves the chase.
    if (!LevelRoot::Instance()) {
        GameManager::Instance()->RestartDrivingMinigame();
    } else {
        GameManager::Instance()->KeldorCopFailed();
    }
}

void WastedPanelCountdown::GameplayEvents_LevelGeneratedEvent() {
    Uncover();
}

void WastedPanelCountdown::Uncover() {
    PopUpTransition* transition = m_transition.Get();
    // Cleared before the fade-out, so a second Uncover finds nothing to fade.
    m_transition = nullptr;
    if (transition) transition->FadeOut({});
}
