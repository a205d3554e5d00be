/*
 * Switches a level's panels between the chase and the police scene, mostly in answer to gameplay
 * events, some of which its own buttons send. Two members tie the handlers together: m_transition,
 * the fade now held, and m_drivePanelAfterDispatch, which marks an accelerate panel still waiting
 * for the dispatch message. LoadKeldorCop starts a fade, PoliceSceneWhenBlack asks for the scene
 * once it is black, and the scene-loaded handler swaps the HUD and lifts the cover. A restart of
 * the chase uses the same kind of fade, lifted by the restarted event instead.
 */
#include "game/screens/GameScreen.h"

#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "game/flow/AdLocations.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/tools/DebugSettingsManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "settings/GameSettings.h"

using ZBGameplay::GameProgressManager;

namespace {

// An unassigned or vanished object is skipped, so callers can switch a panel without checking that
// the template has it.
void SetShown(const Engine::Ref<Engine::GameObject>& object, bool shown) {
    if (Engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Switches the whole object the component sits on, not just the component, so both kinds of
// reference behave alike for the callers.
template <class T>
void SetShown(const Engine::Ref<T>& component, bool shown) {
    if (T* c = component.Get()) c->gameObject().SetActive(shown);
}

}  // namespace

void GameScreen::RegisterType() {
    Engine::ComponentRegistry::Register<GameScreen>(TYPE_NAME)
        .Field("m_levelCompleteSequence", &GameScreen::m_levelCompleteSequence)
        .Field("m_copCarDrivePanel", &GameScreen::m_copCarDrivePanel)
        .Field("m_crimeSceneReachedPanel", &GameScreen::m_crimeSceneReachedPanel)
        .Field("m_wastedCarPanel", &GameScreen::m_wastedCarPanel)
        .Field("m_accelerateBtn", &GameScreen::m_accelerateBtn)
        .Field("m_taserReticule", &GameScreen::m_taserReticule)
        .Field("m_coinsUI", &GameScreen::m_coinsUI)
        .Field("m_buttonBackgrounds", &GameScreen::m_buttonBackgrounds)
        .Field("m_buttonLightening", &GameScreen::m_buttonLightening)
        .Field("m_choicePanel", &GameScreen::m_choicePanel)
        .Field("m_helicopterBtn", &GameScreen::m_helicopterBtn)
        .Field("m_topBarUI", &GameScreen::m_topBarUI)
        .Field("m_levelProgressUI", &GameScreen::m_levelProgressUI)
        .Field("m_dispatchPanel", &GameScreen::m_dispatchPanel)
        .Method("Button_SkipDrivingMinigame", &GameScreen::Button_SkipDrivingMinigame)
        .Method("Button_RestartDrivingMinigame", &GameScreen::Button_RestartDrivingMinigame)
        .Method("Button_ContinueDrivingMinigame", &GameScreen::Button_ContinueDrivingMinigame)
        .Method("Taser", &GameScreen::Taser);
}

void GameScreen::OnCreate() {
    m_animator = GetComponent<Engine::Animator>();
    // Puts the panels into the chase's starting state, whatever state the template was saved in.
    SetShown(m_crimeSceneReachedPanel, false);
    SetShown(m_wastedCarPanel, false);
    SetShown(m_levelCompleteSequence, false);
    SetShown(m_taserReticule, false);
    SetShown(m_topBarUI, false);
    SetShown(m_copCarDrivePanel, true);
    // The colours are taken before anything is lightened. A missing image still gets an entry
    // (white), so that index n means the same button in both lists.
    m_buttonDefaultColours.clear();
    for (const auto& background : m_buttonBackgrounds) {
        const Engine::UI::Image* image = background.Get();
        m_buttonDefaultColours.push_back(image ? image->color() : Engine::Color::white());
    }

    const auto settings = Zembra::GetGameSettings();
    const auto* gameplay = settings ? settings->gameplaySettings.get() : nullptr;
    if (!gameplay) {
        LoadKeldorCop();
    } else if (gameplay->skipDrivingGame &&
               Zembra::GetBool(BucketGameplay::IN_DRIVING_SCENE, false)) {
        HideUIForSkipDriving();
        StartRoutine(AutoDriveThenLoad(GameplayConfig::Current().SkipDrivingAutoDriveDuration));
    }
    // A chase begins: its accelerate panel waits until the dispatch message, read on the start
    // screen, has played out, so the panel's hint never stands over the message.
    const Engine::GameObject* drive = m_copCarDrivePanel.Get();
    const DispatchPanel* dispatch = m_dispatchPanel.Get();
    // The activeSelf test also covers the branches above: both hide the drive panel, so a skipped
    // chase or a direct load never waits for the dispatch message.
    if (drive && drive->activeSelf() && dispatch && dispatch->displayed() &&
        !(LevelManager::Exist() && LevelManager::Instance()->PoliceSceneLoadingOrLoaded())) {
        // The flag has to be set after this call, because SetDrivePanelShown clears it.
        SetDrivePanelShown(false);
        m_drivePanelAfterDispatch = true;
    }

    // The hub is handed a bare this pointer, so each subscription here needs its matching
    // Unsubscribe in OnDestroy, with the same method.
    GameplayEvents::TaserHitTargetEvent.Subscribe(this,
                                                  &GameScreen::GameplayEvents_TaserHitTargetEvent);
    GameplayEvents::RestartedDrivingMinigameEvent.Subscribe(
        this, &GameScreen::GameplayEvents_RestartedDrivingMinigameEvent);
    GameplayEvents::PlayerReachedEndOfLevelEvent.Subscribe(
        this, &GameScreen::GameplayEvents_PlayerReachedEndOfLevelEvent);
    GameplayEvents::RestartingDrivingMinigameEvent.Subscribe(
        this, &GameScreen::GameplayEvents_RestartingDrivingMinigameEvent);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(
        this, &GameScreen::GameplayEvents_StartedSkipDrivingMinigameEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(
        this, &GameScreen::GameplayEvents_KeldorCopSceneLoadedEvent);
    GameplayEvents::TaserActivatedEvent.Subscribe(this,
                                                  &GameScreen::GameplayEvents_TaserActivatedEvent);
    GameplayEvents::LevelComplete.Subscribe(this, &GameScreen::GameplayEvents_LevelComplete);
    GameplayEvents::PlayerCrashedEvent.Subscribe(this,
                                                 &GameScreen::GameplayEvents_PlayerCrashedEvent);
}

void GameScreen::OnDestroy() {
    GameplayEvents::TaserHitTargetEvent.Unsubscribe(
        this, &GameScreen::GameplayEvents_TaserHitTargetEvent);
    GameplayEvents::RestartedDrivingMinigameEvent.Unsubscribe(
        this, &GameScreen::GameplayEvents_RestartedDrivingMinigameEvent);
    GameplayEvents::PlayerReachedEndOfLevelEvent.Unsubscribe(
        this, &GameScreen::GameplayEvents_PlayerReachedEndOfLevelEvent);
    GameplayEvents::RestartingDrivingMinigameEvent.Unsubscribe(
        this, &GameScreen::GameplayEvents_RestartingDrivingMinigameEvent);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(
        this, &GameScreen::GameplayEvents_StartedSkipDrivingMinigameEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Unsubscribe(
        this, &GameScreen::GameplayEvents_KeldorCopSceneLoadedEvent);
    GameplayEvents::TaserActivatedEvent.Unsubscribe(
        this, &GameScreen::GameplayEvents_TaserActivatedEvent);
    GameplayEvents::LevelComplete.Unsubscribe(this, &GameScreen::GameplayEvents_LevelComplete);
    GameplayEvents::PlayerCrashedEvent.Unsubscribe(this,
                                                   &GameScreen::GameplayEvents_PlayerCrashedEvent);
    // The black cover never outlives the screen that holds it.
    UncoverHeld();
}

void GameScreen::OnFirstFrame() {
    // Comes before the early return below, so that the accelerate panel held back in OnCreate
    // still appears when there is no level data.
    if (m_drivePanelAfterDispatch) PlayDispatchOutThenDrivePanel();
    const LevelManager* levels = LevelManager::Exist() ? LevelManager::Instance() : nullptr;
    const LevelData* data = levels ? levels->currentLevelData() : nullptr;
    if (!data) return;
    if (ChoicePanel* choices = m_choicePanel.Get()) {
        // Setup hands over the level before the first stage is shown. The scene-loaded handler
        // later switches the panel's object on.
        choices->Setup(*data);
        choices->ShowFirstStage();
    }
    if (DispatchPanel* dispatch = m_dispatchPanel.Get()) dispatch->Setup(*data);
}

void GameScreen::PlayDispatchOutThenDrivePanel() {
    DispatchPanel* dispatch = m_dispatchPanel.Get();
    // With no dispatch panel there is nothing to wait for, so the accelerate panel shows at once.
    if (!dispatch) return SetDrivePanelShown(true);
    dispatch->TryPlayOutro();
    StartRoutine(ShowDrivePanelAfter(dispatch->OutroLength()));
}

// Any explicit switch of the panel also cancels a delayed show. If the player crashes while the
// dispatch message plays out, the crash handler hides the panel through here, the flag drops, and
// ShowDrivePanelAfter does nothing when its wait ends. Calling SetShown directly would lose that.
void GameScreen::SetDrivePanelShown(bool shown) {
    m_drivePanelAfterDispatch = false;
    SetShown(m_copCarDrivePanel, shown);
}

Engine::Routine GameScreen::ShowDrivePanelAfter(float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    if (m_drivePanelAfterDispatch) SetDrivePanelShown(true);
}

// Lets the chase stay in view for the given seconds before the fade to the police scene starts.
Engine::Routine GameScreen::AutoDriveThenLoad(float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    LoadKeldorCop();
}

Engine::Routine GameScreen::ShowWastedPanelAfter(float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    SetShown(m_wastedCarPanel, true);
}

void GameScreen::LoadKeldorCop() {
    SetDrivePanelShown(false);
    // Only one fade is held at a time. Overwriting m_transition with the old one still up would
    // lose the reference needed to lift it.
    CheckTransition();
    auto* transition =
        ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME);
    // This copy lets the callback tell its own fade from a newer one that may have replaced it in
    // m_transition by then.
    const Engine::Ref<PopUpTransition> held(transition);
    m_transition = held;
    if (!transition) {
        PoliceSceneWhenBlack(held);  // no fade to be had: load at once
        return;
    }
    // The callback runs later, so it looks the screen up through a reference instead of capturing
    // this, and does nothing if the screen is gone.
    const Engine::Ref<GameScreen> self(this);
    transition->FadeIn([self, held] {
        if (GameScreen* screen = self.Get()) screen->PoliceSceneWhenBlack(held);
    });
}

void GameScreen::PoliceSceneWhenBlack(const Engine::Ref<PopUpTransition>& held) {
    LevelManager* levels = LevelManager::Instance();
    // Without a level manager no scene will load and no loaded event will come to lift the cover,
    // so it is lifted here.
    if (!levels) return UncoverHeld();
    // The game manager may have asked for the police scene already (resuming
    // into it): a second load would unload it under the first. When it is
    // there and its event came before this screen heard it, the cover must
    // still go.
    if (levels->PoliceSceneLoadingOrLoaded()) {
        // The handler is called by hand only while this fade is still the held one. If the event
        // was already handled, UncoverHeld has cleared m_transition and the HUD swap is not
        // repeated. A scene that is still loading needs nothing here, since its event will follow.
        if (levels->PoliceSceneLoaded() && m_transition == held)
            GameplayEvents_KeldorCopSceneLoadedEvent();
        return;
    }
    // From here the cover stays up until the scene-loaded event reaches this screen or the screen
    // is destroyed.
    levels->LoadKeldorCopScene();
}

// The member is cleared before the fade-out starts, so a second call finds nothing and does
// nothing. That lets several handlers and OnDestroy call it without knowing whether a fade is
// held.
void GameScreen::UncoverHeld() {
    PopUpTransition* transition = m_transition.Get();
    m_transition = nullptr;
    if (transition) transition->FadeOut({});
}

// Removes the cover without fading it out, because both callers in this class put a new one in its
// place straight away.
void GameScreen::CheckTransition() {
    PopUpTransition* transition = m_transition.Get();
    m_transition = nullptr;
    if (transition) Engine::GameObject::Destroy(&transition->gameObject());
}

void GameScreen::HideUIForSkipDriving() {
    SetShown(m_crimeSceneReachedPanel, false);
    SetShown(m_taserReticule, false);
    SetShown(m_levelProgressUI, false);
    SetShown(m_coinsUI, false);
    // Leaves the drive panel inactive, which is how the later check in OnCreate knows not to wait
    // for the dispatch message.
    SetDrivePanelShown(false);
}

void GameScreen::LightUpButtonBackground(int buttonNumber, bool active) {
    // Both lists are checked because the template fills the backgrounds while OnCreate fills the
    // colours. A call before OnCreate finds no colours and returns.
    if (buttonNumber < 0 || buttonNumber >= static_cast<int>(m_buttonBackgrounds.size()) ||
        buttonNumber >= static_cast<int>(m_buttonDefaultColours.size()))
        return;
    Engine::UI::Image* image = m_buttonBackgrounds[static_cast<std::size_t>(buttonNumber)].Get();
    if (!image) return;
    const Engine::Color base = m_buttonDefaultColours[static_cast<std::size_t>(buttonNumber)];
    // Works from the stored colour, not the current one, so repeated calls don't whiten the image
    // further. With the default lightening of 0.5 a channel of 0.4 becomes 0.4 + 0.6 * 0.5 = 0.7,
    // and goes back to 0.4 when inactive.
    image->SetColor(active ? Engine::Color::Lerp(base, Engine::Color::white(), m_buttonLightening)
                           : base);
}

// Changes no panel itself. It sends the skip event, directly when ads are switched off and
// otherwise from the reward callback, and this screen's own handler then clears the HUD.
void GameScreen::Button_SkipDrivingMinigame() {
    if (!Zembra::CheckCanPlay()) return;
    if (!DebugSettingsManager::AdsEnabled()) {
        GameplayEvents::SendStartedSkipDrivingMinigameEvent();
        return;
    }
    // Only a finished video skips.
    Zembra::ShowRewardAd(AdLocations::Reward::SKIP_DRIVING_MINIGAME,
                         [] { GameplayEvents::SendStartedSkipDrivingMinigameEvent(); });
}

// Restarts the chase once the screen is black, or at once when no fade can be shown. The cover is
// held in m_transition until the restarted event lifts it.
void GameScreen::Button_RestartDrivingMinigame() {
    CheckTransition();
    auto* transition =
        ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME);
    m_transition = transition;
    // Captures nothing from the screen, so it can still run after the screen is gone. The manager
    // is looked up at that moment for the same reason.
    auto restart = [] {
        if (GameManager::Exist()) GameManager::Instance()->RestartDrivingMinigame();
    };
    if (!transition) return restart();
    transition->FadeIn(restart);
}

void GameScreen::GameplayEvents_PlayerReachedEndOfLevelEvent() {
    SetShown(m_crimeSceneReachedPanel, true);
}

// The sequence stays visible over the chase while the fade closes, and the scene-loaded handler
// hides it behind the cover.
void GameScreen::GameplayEvents_LevelComplete() {
    SetShown(m_levelCompleteSequence, true);
    LoadKeldorCop();
}

void GameScreen::GameplayEvents_KeldorCopSceneLoadedEvent() {
    // The chase's end banners cover the chase while it fades out, not the story.
    SetShown(m_crimeSceneReachedPanel, false);
    SetShown(m_levelCompleteSequence, false);
    SetShown(m_choicePanel, true);
    SetShown(m_taserReticule, false);
    SetShown(m_topBarUI, true);
    SetShown(m_levelProgressUI, false);
    SetShown(m_coinsUI, false);
    // Also cancels a delayed show, so the accelerate panel cannot appear over the police scene.
    SetDrivePanelShown(false);
    SetShown(m_dispatchPanel, false);
    if (TopBarUI* bar = m_topBarUI.Get()) bar->GeneratePips();
    // Comes last, so that the panels are swapped and the pips made before the cover starts to
    // lift.
    UncoverHeld();
}

void GameScreen::GameplayEvents_PlayerCrashedEvent() {
    if (GameProgressManager* progress = GameProgressManager::Instance()) progress->FailStage(-1);
    SetDrivePanelShown(false);
    // The crash itself stays in view for 1.5 seconds before the panel appears.
    StartRoutine(ShowWastedPanelAfter(SHOW_WASTED_PANEL_DELAY));
}

// Puts back the chase's HUD, with the accelerate panel shown at once since a restart has no
// dispatch message to wait for. The cover is left to the restarted event.
void GameScreen::GameplayEvents_RestartingDrivingMinigameEvent() {
    SetShown(m_accelerateBtn, true);
    SetShown(m_wastedCarPanel, false);
    SetDrivePanelShown(true);
}

void GameScreen::GameplayEvents_RestartedDrivingMinigameEvent() {
    if (GameProgressManager* progress = GameProgressManager::Instance()) progress->StartStage();
    UncoverHeld();
}

// Only clears the HUD, including the crash panel in case the skip was chosen after a crash. It
// does not load the police scene.
void GameScreen::GameplayEvents_StartedSkipDrivingMinigameEvent() {
    SetShown(m_wastedCarPanel, false);
    SetDrivePanelShown(false);
    SetShown(m_levelProgressUI, false);
}

// The reticule stays up until the taser hits its target or the police scene's loaded handler hides
// it.
void GameScreen::GameplayEvents_TaserActivatedEvent() {
    SetShown(m_taserReticule, true);
}

void GameScreen::GameplayEvents_TaserHitTargetEvent() {
    SetShown(m_taserReticule, false);
}
