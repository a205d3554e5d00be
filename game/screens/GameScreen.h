#pragma once

#include "core/UI/Screen.h"
#include "game/flow/PopUpTransition.h"
#include "game/police/ChoicePanel.h"
#include "game/police/DispatchPanel.h"
#include "game/screens/LevelProgressUI.h"
#include "game/screens/TopBarUI.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"

#include <vector>

// The screen of a level in play: the chase's HUD (progress bar, coins, the
// accelerate panel, the skip button), the crash panel with its restart, the
// crime-scene-reached panel and the level-complete sequence at the end of
// the chase, then the police scene's HUD (top bar, taser reticule, the
// choice and dispatch panels, the place of the shoot panel). The police scene is
// loaded behind a fade the screen holds; the fade is uncovered when the
// scene is there, or when the screen goes.
//
// Life cycle: OnCreate sets the panels, may load the police scene (no
// gameplay settings) or start the chase's self-drive when the chase is
// skipped, and subscribes to nine hub events; OnFirstFrame sets the choice
// and dispatch panels up for the current level and, when a chase begins,
// plays the dispatch message out (it was read on the start screen) before
// the accelerate panel shows; OnDestroy unsubscribes them
// and uncovers a fade it still holds. Main thread only.
class GameScreen final : public ZBCore::UI::Screen {
public:
    static constexpr const char* TYPE_NAME = "GameScreen";
    static constexpr float SHOW_WASTED_PANEL_DELAY = 1.5f;  // seconds, scaled time
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    // Buttons of the template.
    void Button_SkipDrivingMinigame();
    void Button_RestartDrivingMinigame();
    void Button_ContinueDrivingMinigame() {}
    void Taser() {}

    // Hides the accelerate panel and loads the police scene behind a fade.
    void LoadKeldorCop();
    // Background n in its own colour, or lightened towards white when active.
    void LightUpButtonBackground(int buttonNumber, bool active);
    void HideUIForSkipDriving();
    // Destroys at once a transition still held.
    void CheckTransition();

    PopUpTransition* transition() const { return m_transition.Get(); }
    ChoicePanel* choicePanel() const { return m_choicePanel.Get(); }
    DispatchPanel* dispatchPanel() const { return m_dispatchPanel.Get(); }

    void GameplayEvents_TaserHitTargetEvent();
    void GameplayEvents_RestartedDrivingMinigameEvent();
    void GameplayEvents_PlayerReachedEndOfLevelEvent();
    void GameplayEvents_RestartingDrivingMinigameEvent();
    void GameplayEvents_StartedSkipDrivingMinigameEvent();
    void GameplayEvents_KeldorCopSceneLoadedEvent();
    void GameplayEvents_TaserActivatedEvent();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_PlayerCrashedEvent();

private:
    // The step of LoadKeldorCop once the screen is black.
    void PoliceSceneWhenBlack(const Engine::Ref<PopUpTransition>& held);
    // Fades the held transition back in and lets it go.
    void UncoverHeld();
    Engine::Routine AutoDriveThenLoad(float seconds);
    Engine::Routine ShowWastedPanelAfter(float seconds);
    // The accelerate panel once the dispatch message has played out, unless the chase's
    // HUD changed meanwhile.
    Engine::Routine ShowDrivePanelAfter(float seconds);
    void SetDrivePanelShown(bool shown);
    void PlayDispatchOutThenDrivePanel();

    Engine::Ref<Engine::GameObject> m_levelCompleteSequence;
    Engine::Ref<Engine::GameObject> m_copCarDrivePanel;
    Engine::Ref<Engine::GameObject> m_crimeSceneReachedPanel;
    Engine::Ref<Engine::GameObject> m_wastedCarPanel;
    Engine::Ref<Engine::GameObject> m_accelerateBtn;
    Engine::Ref<Engine::GameObject> m_taserReticule;
    Engine::Ref<Engine::GameObject> m_coinsUI;
    std::vector<Engine::Ref<Engine::UI::Image>> m_buttonBackgrounds;
    float m_buttonLightening = 0.5f;
    std::vector<Engine::Color> m_buttonDefaultColours;
    Engine::Ref<ChoicePanel> m_choicePanel;
    Engine::Ref<Engine::GameObject> m_helicopterBtn;
    Engine::Ref<TopBarUI> m_topBarUI;
    Engine::Ref<LevelProgressUI> m_levelProgressUI;
    Engine::Ref<DispatchPanel> m_dispatchPanel;
    Engine::Ref<Engine::Animator> m_animator;
    Engine::Ref<PopUpTransition> m_transition;
    bool m_sirenActive = false;
    bool m_drivePanelAfterDispatch = false;
};
