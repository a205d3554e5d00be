/*
 * Carries out the fail panel's two choices once a fade has darkened the screen. A button sets the
 * input latch and hands CoverThen the step to run in the dark, which goes through an ad when ads
 * are on. The continue paths then uncover the screen themselves, while a restart keeps the cover.
 * The latch and the held transition are the state these steps share, so each way out has to leave
 * both right for the next showing.
 */
#include "game/police/WastedStoryPanel.h"

#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "game/flow/AdLocations.h"
#include "game/flow/GameplayEvents.h"
#include "game/police/LevelRoot.h"
#include "game/police/TimelinesController.h"
#include "game/tools/DebugSettingsManager.h"
#include "gameplay/flow/InterstitialManager.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

void WastedStoryPanel::RegisterType() {
    Engine::ComponentRegistry::Register<WastedStoryPanel>(TYPE_NAME)
        .Method("Button_RestartLevel", &WastedStoryPanel::Button_RestartLevel)
        .Method("Button_Continue", &WastedStoryPanel::Button_Continue);
}

void WastedStoryPanel::OnCreate() {
    GameplayEvents::ContinueKLDEvent.Subscribe(this,
                                               &WastedStoryPanel::GameplayEvents_ContinueKLDEvent);
}

void WastedStoryPanel::OnDestroy() {
    GameplayEvents::ContinueKLDEvent.Unsubscribe(
        this, &WastedStoryPanel::GameplayEvents_ContinueKLDEvent);
    // The black cover never outlives the panel that holds it.
    Uncover();
}

void WastedStoryPanel::Button_RestartLevel() {
    if (m_givenInput) return;
    // Set before the fade starts, so a second press of either button while it runs is ignored.
    m_givenInput = true;
    CoverThen(&WastedStoryPanel::RestartWhenDark);
}

void WastedStoryPanel::Button_Continue() {
    if (m_givenInput) return;
    m_givenInput = true;
    GameplayEvents::SendContinueStoryEvent();  // the fail timeline holds while the video runs
    CoverThen(&WastedStoryPanel::ContinueWhenDark);
}

void WastedStoryPanel::CoverThen(void (WastedStoryPanel::*whenDark)()) {
    // An old cover is destroyed outright, as the new one takes its place; fading it out would
    // leave two on screen.
    if (PopUpTransition* held = m_transition.Get())
        Engine::GameObject::Destroy(&held->gameObject());
    auto* transition =
        ZBCore::UI::PopUpBase::ShowPopup<PopUpTransition>(PopUpTransition::PREFAB_NAME);
    m_transition = transition;
    if (!transition) return (this->*whenDark)();  // no fade to be had: act at once
    const Engine::Ref<WastedStoryPanel> self(this);
    transition->FadeIn([self, whenDark] {
        if (WastedStoryPanel* panel = self.Get()) (panel->*whenDark)();
    });
}

void WastedStoryPanel::RestartWhenDark() {
    if (!LevelRoot::Instance()) {
        Platform::Log::Warning("police", "WastedStoryPanel: restart with no police scene; ignored");
        // Nothing will restart, so the buttons are re-armed and the screen uncovered; otherwise
        // the player would be stuck in the dark.
        m_givenInput = false;
        return Uncover();
    }
    // From here on the cover is kept, and OnDestroy fades it out if it is still held then.
    if (!DebugSettingsManager::AdsEnabled()) return LevelRoot::Instance()->FailLevel();
    // The root current when the interstitial is over: the one that restarts.
    auto fail = [] {
        if (LevelRoot* root = LevelRoot::Instance()) root->FailLevel();
    };
    if (auto* interstitials = ZBGameplay::InterstitialManager::Instance()) {
        interstitials->TryShowAd(AdLocations::Int::STORY_MODE_STAGE_LOST, fail);
    } else {
        // With no interstitial manager the restart goes ahead without an ad.
        fail();
    }
}

void WastedStoryPanel::ContinueWhenDark() {
    if (!DebugSettingsManager::AdsEnabled()) {
        // With ads off the stage continues without a video. The latch stays set until
        // ContinueKLDEvent clears it.
        if (LevelRoot* root = LevelRoot::Instance()) root->ContinueLevel();
        return Uncover();
    }
    const Engine::Ref<WastedStoryPanel> self(this);
    Zembra::ShowRewardAd(
        AdLocations::Reward::LOSS_CONTINUE,
        [self] {
            if (WastedStoryPanel* panel = self.Get()) panel->ContinueAfterVideo();
        },
        [self] {
            if (WastedStoryPanel* panel = self.Get()) panel->ContinueVideoFailed();
        });
}

void WastedStoryPanel::ContinueAfterVideo() {
    if (StartRoutine(ContinueNextFrame())) return;
    // Switched off during the video: no routine runs here, so go on now.
    if (LevelRoot* root = LevelRoot::Instance()) root->ContinueLevel();
    Uncover();
}

Engine::Routine WastedStoryPanel::ContinueNextFrame() {
    // Lets one frame pass after the video's callback before the story moves on.
    co_await Engine::NextFrame{};
    if (LevelRoot* root = LevelRoot::Instance()) root->ContinueLevel();
    Uncover();
}

void WastedStoryPanel::ContinueVideoFailed() {
    // No reward: the player is back at the panel, the story where it froze.
    Uncover();
    if (LevelRoot* root = LevelRoot::Instance()) {
        TimelinesController* timelines = root->timelineController();
        // Undoes the pause that TimelinesController made on ContinueStoryEvent when the button was
        // pressed.
        if (Engine::TimelinePlayer* current = timelines ? timelines->currentTimeline() : nullptr)
            current->Resume();
    }
    m_givenInput = false;
}

void WastedStoryPanel::Uncover() {
    PopUpTransition* transition = m_transition.Get();
    // Forgotten before it fades, so OnDestroy does not fade the same cover twice.
    m_transition = nullptr;
    if (transition) transition->FadeOut({});
}

void WastedStoryPanel::GameplayEvents_ContinueKLDEvent() {
    gameObject().SetActive(false);
    m_givenInput = false;
}
