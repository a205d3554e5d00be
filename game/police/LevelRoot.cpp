/*
 * Holds the police scene's current stage and turns each decision into progress, analytics and the
 * next timeline. A decision event first updates the progress manager and closes the stage's
 * record, then announces the change and finally plays the timeline that answers it. Only a pass
 * moves the stage number on; fail, taser and restart stay on the same stage. Ending the level goes
 * through ClaimLevelCompletion, which LevelRoot and Cop share, so the level is completed once.
 */
#include "game/police/LevelRoot.h"

#include "core/Zembra.h"
#include "game/flow/AdLocations.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "game/police/KeldorAnalytics.h"
#include "game/police/TimelinesController.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/flow/InterstitialManager.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "settings/GameSettings.h"

using ZBGameplay::GameProgressManager;

namespace {

// The chase is the level's first progress stage unless the settings skip it;
// a document without the gameplay section reads as the section's default (skipped).
int ChaseStages() {
    const auto settings = Zembra::GetGameSettings();
    // Returns the number of progress stages that come before the first decision, 0 or 1, which is
    // also the offset from a scene stage to a progress stage.
    if (!settings || !settings->gameplaySettings) return 0;
    return settings->gameplaySettings->skipDrivingGame ? 0 : 1;
}

GameProgressManager* Progress() {
    return GameProgressManager::Instance();
}

}  // namespace

void LevelRoot::RegisterType() {
    Engine::ComponentRegistry::Register<LevelRoot>(TYPE_NAME).Field(
        "m_timelineController", &LevelRoot::m_timelineController);
}

void LevelRoot::OnCreate() {
    // The most recently created root becomes the instance that Cop and ChoicePanel look up.
    s_instance = this;
    m_keldorAnalytics = gameObject().AddComponent<KeldorAnalytics>();
    GameplayEvents::DecisionInputEvent.Subscribe(this,
                                                 &LevelRoot::GameplayEvents_DecisionInputEvent);
}

void LevelRoot::OnFirstFrame() {
    ReportStageShortfall();
    if (GameProgressManager* progress = Progress()) progress->StartStage();
}

void LevelRoot::OnDestroy() {
    GameplayEvents::DecisionInputEvent.Unsubscribe(this,
                                                   &LevelRoot::GameplayEvents_DecisionInputEvent);
    // Cleared only if it still points here: when a newer root was created before this one is
    // destroyed, the newer one has to stay registered.
    if (s_instance == this) s_instance = nullptr;
}

// Only logs; the level still runs with whatever stages the scene has.
void LevelRoot::ReportStageShortfall() const {
    const LevelManager* levels = LevelManager::Exist() ? LevelManager::Instance() : nullptr;
    const LevelData* data = levels ? levels->currentLevelData() : nullptr;
    if (!data) return;
    const TimelinesController* controller = m_timelineController.Get();
    const std::size_t stages = controller ? controller->stagesList().size() : 0;
    const std::size_t decisions = data->decisionsList.size();
    if (decisions == 0) {
        Platform::Log::Error("police", "LevelRoot '{}': level '{}' has no decisions", name(),
                             data->clientID);
    } else if (stages < decisions) {
        // The story then completes the level after the scene's last stage.
        Platform::Log::Error("police",
                             "LevelRoot '{}': {} stages for the {} decisions of level '{}'; the "
                             "story ends after stage {}",
                             name(), stages, decisions, data->clientID, stages);
    }
}

TimelinesController* LevelRoot::timelineController() const {
    return m_timelineController.Get();
}

KeldorAnalytics* LevelRoot::keldorAnalytics() const {
    return m_keldorAnalytics.Get();
}

std::int32_t LevelRoot::StageCount() const {
    const LevelManager* levels = LevelManager::Exist() ? LevelManager::Instance() : nullptr;
    // The level's decisions win over the scene's stages whenever a level is held, even if the
    // scene has fewer.
    if (const LevelData* data = levels ? levels->currentLevelData() : nullptr)
        return static_cast<std::int32_t>(data->decisionsList.size());
    // No level is held (a scene opened on its own): the scene's own stages.
    const TimelinesController* controller = m_timelineController.Get();
    return controller ? static_cast<std::int32_t>(controller->stagesList().size()) : 0;
}

// The first caller gets true and has to end the level; everyone after it must do nothing.
bool LevelRoot::ClaimLevelCompletion() {
    if (m_levelCompleted) return false;
    m_levelCompleted = true;
    return true;
}

void LevelRoot::CompleteLevel() {
    // Claimed before the interstitial starts, so a second request made while the ad is up can't
    // complete the level again.
    if (!ClaimLevelCompletion()) return;
    auto complete = [] {
        if (GameManager::Exist()) GameManager::Instance()->LevelComplete();
    };
    // The level ends in the callback handed to the ad manager, or at once when there is no such
    // manager.
    if (auto* interstitials = ZBGameplay::InterstitialManager::Instance())
        interstitials->TryShowAd(AdLocations::Int::STORY_MODE_FINISHED, complete);
    else
        complete();
}

void LevelRoot::FailLevel() {
    // Does nothing if the fail decision has already closed the record.
    if (KeldorAnalytics* records = m_keldorAnalytics.Get())
        records->StageEnd(true, m_currentStage, false);
    if (GameManager::Exist()) GameManager::Instance()->KeldorCopFailed();
}

void LevelRoot::ContinueLevel() {
    GameplayEvents::SendContinueKLDEvent();
    // The restart decision opens a new record marked "no", and only then can SetContinueUsed mark
    // it "continue". In the reverse order there would be no open record to mark. This relies on
    // the event's handlers running before the call returns.
    GameplayEvents::SendDecisionInputEvent(Stage::RESTART);
    if (KeldorAnalytics* records = m_keldorAnalytics.Get()) records->SetContinueUsed();
}

void LevelRoot::GameplayEvents_DecisionInputEvent(Stage::StagePassStates state) {
    KeldorAnalytics* records = m_keldorAnalytics.Get();
    switch (state) {
        case Stage::NEXT_STAGE: {
            const std::int32_t stages = StageCount();
            const std::int32_t chase = ChaseStages();
            // Counts the chase too: three decisions after a played chase make 4, and three with
            // the chase skipped make 3.
            const std::int32_t levelSize = stages + chase;
            // The last decision's progress stage is completed after the
            // level-complete screen. Writing the passed stage's own index
            // first keeps a replay after a fail from counting a stage twice.
            if (GameProgressManager::CurrentStage() < levelSize - 1) {
                if (GameProgressManager* progress = Progress()) {
                    // Shifts the scene's stage by the chase. In a level of 4 with a chase, passing
                    // scene stage 1 writes progress stage 2, completes it and starts the next.
                    // Once progress stands at 3, the last, this block is skipped.
                    progress->OverrideStage(m_currentStage + chase);
                    progress->CompleteStage(levelSize, -1);
                    progress->StartStage();
                }
            }
            // Closed before the stage number goes up, so the taser offer is looked up for the
            // stage just passed.
            if (records) records->StageEnd(false, m_currentStage, false);
            // Raised before the event goes out, so a listener that asks for currentStage already
            // gets the next stage. After the last pass the number equals the stage count.
            ++m_currentStage;
            GameplayEvents::SendStageNumberUpdatedEvent(Stage::NEXT_STAGE);
            // After the last stage there is no stage left to record.
            if (records && m_currentStage < stages) records->NewStage(m_currentStage);
            break;
        }
        case Stage::FAIL:
            if (GameProgressManager* progress = Progress()) progress->FailStage(-1);
            // The stage number stays, so a restart opens its new record for the same stage.
            if (records) records->StageEnd(true, m_currentStage, false);
            GameplayEvents::SendStageNumberUpdatedEvent(Stage::FAIL);
            break;
        case Stage::TASER:
            // Recorded as a success with the taser used. Neither the stage number nor the progress
            // manager moves here.
            if (records) records->StageEnd(false, m_currentStage, true);
            GameplayEvents::SendStageNumberUpdatedEvent(Stage::TASER);
            break;
        case Stage::RESTART:
            // Starts the progress stage again without overriding its index, as a restart replays
            // the stage that failed.
            if (GameProgressManager* progress = Progress()) progress->StartStage();
            if (records) records->NewStage(m_currentStage);
            break;
        default:
            break;
    }
    // Runs last and for every state. After a pass it gets the number of the next stage, otherwise
    // that of the stage where the choice was made.
    if (TimelinesController* controller = m_timelineController.Get())
        controller->PlayNextTimeline(state, m_currentStage);
}
