/*
 * Steps a police scene through its stages by playing one timeline at a time and acting when its
 * duration has passed. PlayNextTimeline picks the timeline for a choice, and PlayTimeline starts
 * it and queues a delayed callback that leads on to an idle timeline, the level's completion or
 * taser mode. The steps share the current timeline, which is replaced at each play, and the stage
 * index, which may equal the number of stages once the last one is passed.
 * TimelineFinishedPlayingEvent tells listeners that the next choice may be offered.
 */
#include "game/police/TimelinesController.h"

#include "game/flow/GameplayEvents.h"
#include "game/police/LevelRoot.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

#include <fmt/format.h>

#include <string>

namespace {

// Takes null, since a stage may lack some of its timelines.
void SwitchOff(Engine::TimelinePlayer* timeline) {
    if (timeline) timeline->gameObject().SetActive(false);
}

}  // namespace

void TimelinesController::RegisterType() {
    Engine::ComponentRegistry::Register<TimelinesController>(TYPE_NAME).Field(
        "m_stagesList", &TimelinesController::m_stagesList);
}

void TimelinesController::OnCreate() {
    GameplayEvents::ContinueStoryEvent.Subscribe(
        this, &TimelinesController::GameplayEvents_ContinueStoryEvent);
}

void TimelinesController::OnFirstFrame() {
    if (m_stagesList.empty()) {
        Platform::Log::Warning("police", "TimelinesController '{}': no stages", name());
        return;
    }
    ReportMissingTimelines();
    Engine::TimelinePlayer* idle = m_stagesList.front().idleTimeline();
    m_currentTimeline = idle;
    m_previousPassTimeline = idle;
    // The first choice is offered when the opening idle has run its length. Without an idle
    // timeline the wait is zero, and the event still goes out.
    PlayTimeline(
        idle, [] { GameplayEvents::SendTimelineFinishedPlayingEvent(); }, true);
}

void TimelinesController::OnDestroy() {
    GameplayEvents::ContinueStoryEvent.Unsubscribe(
        this, &TimelinesController::GameplayEvents_ContinueStoryEvent);
}

void TimelinesController::ReportMissingTimelines() const {
    // Told once at the load: in play a missing one only skips ahead.
    std::string missing;
    for (std::size_t i = 0; i < m_stagesList.size(); ++i) {
        const Stage& stage = m_stagesList[i];
        auto note = [&](const char* what) {
            missing += fmt::format("{}stage {} {}", missing.empty() ? "" : ", ", i, what);
        };
        // Only stage 0's idle timeline is required, because it opens the scene;
        // OnNextStageTimelineFinishedCallback passes over a later one that is absent.
        if (i == 0 && !stage.idleTimeline()) note("idle");
        if (!stage.passTimeline()) note("pass");
        if (!stage.failTimeline()) note("fail");
    }
    if (!missing.empty())
        Platform::Log::Error("police", "TimelinesController '{}': required timelines missing: {}",
                             name(), missing);
}

const Stage* TimelinesController::StageAt(std::int32_t stage) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (stage < 0 || static_cast<std::size_t>(stage) >= m_stagesList.size()) {
        Platform::Log::Warning("police", "TimelinesController '{}': no stage {} of {}", name(),
                               stage, m_stagesList.size());
        return nullptr;
    }
    return &m_stagesList[static_cast<std::size_t>(stage)];
}

void TimelinesController::PlayNextTimeline(Stage::StagePassStates state,
                                           std::int32_t currentStage) {
    // `currentStage` is the stage being entered, but the pass timeline belongs to the one being
    // left, so the old index is kept. Going from 0 to 1 plays stage 0's pass timeline, then stage
    // 1's idle.
    const std::int32_t previous = m_curStage;
    m_curStage = currentStage;
    if (Engine::TimelinePlayer* current = m_currentTimeline.Get()) current->Stop();

    // The delayed callbacks hold this reference instead of `this`, and check it before touching
    // the controller.
    const Engine::Ref<TimelinesController> self(this);
    switch (state) {
        case Stage::NEXT_STAGE: {
            const Stage* passed = StageAt(previous);
            if (!passed) return;
            // The last pass is left on its final frame.
            const bool stop = m_curStage != static_cast<std::int32_t>(m_stagesList.size());
            // With three stages, entering 1 or 2 stops the pass timeline at its end; entering 3
            // does not.
            PlayTimeline(
                passed->passTimeline(),
                [self] {
                    if (TimelinesController* controller = self.Get())
                        controller->OnNextStageTimelineFinishedCallback();
                },
                stop);
            break;
        }
        case Stage::FAIL:
            // The fail timeline's own content brings up the fail panel.
            if (const Stage* stage = StageAt(m_curStage)) PlayTimeline(stage->failTimeline());
            break;
        case Stage::TASER: {
            const Stage* stage = StageAt(m_curStage);
            // Taser mode waits for the stage's taser timeline when it has one, and starts at once
            // otherwise.
            if (Engine::TimelinePlayer* taser = stage ? stage->taserTimeline() : nullptr) {
                PlayTimeline(
                    taser,
                    [self] {
                        if (TimelinesController* controller = self.Get()) controller->UseTaser();
                    },
                    true);
            } else {
                UseTaser();
            }
            break;
        }
        case Stage::RESTART: {
            // Rewinds to the start of the stage's fail timeline and offers the
            // stage's choices again the next frame.
            const Stage* stage = StageAt(m_curStage);
            Engine::TimelinePlayer* fail = stage ? stage->failTimeline() : nullptr;
            m_currentTimeline = fail;
            // Play moves the timeline to its start, and the delayed Pause holds it there. The
            // event is sent even when there is no fail timeline, so the choices still come back.
            if (fail) fail->Play();
            StartRoutine(ZBGameplay::CoroutineUtils::Delay(0.0f, [self] {
                TimelinesController* controller = self.Get();
                if (!controller) return;
                if (Engine::TimelinePlayer* current = controller->m_currentTimeline.Get())
                    current->Pause();
                GameplayEvents::SendTimelineFinishedPlayingEvent();
            }));
            break;
        }
        default:
            break;
    }
}

void TimelinesController::PlayTimeline(Engine::TimelinePlayer* timeline,
                                       std::function<void()> onFinishedCallback, bool stop) {
    m_currentTimeline = timeline;
    double duration = 0.0;
    if (timeline) {
        timeline->Play();
        duration = timeline->duration();
    } else {
        // A stage without this timeline: the story goes on at once.
        Platform::Log::Warning("police", "TimelinesController '{}': a stage timeline is missing",
                               name());
    }
    // Without a callback nothing is scheduled, so `stop` has no effect and the timeline is left
    // playing.
    if (!onFinishedCallback) return;
    const Engine::Ref<TimelinesController> self(this);
    // A missing timeline leaves the duration at 0, so its callback still runs and the story does
    // not hang.
    StartRoutine(ZBGameplay::CoroutineUtils::Delay(
        static_cast<float>(duration), [self, stop, callback = std::move(onFinishedCallback)] {
            TimelinesController* controller = self.Get();
            if (!controller) return;
            // Whichever timeline is current now, not necessarily the one waited for.
            if (stop) {
                if (Engine::TimelinePlayer* current = controller->m_currentTimeline.Get())
                    current->Stop();
            }
            // Must come after the stop: the callback may start the next idle timeline, which a
            // later Stop would cut off.
            callback();
        }));
}

void TimelinesController::OnNextStageTimelineFinishedCallback() {
    // An index equal to the number of stages means the last stage was passed, so the level is
    // completed instead of another idle being played. The event follows in both cases.
    if (m_curStage < static_cast<std::int32_t>(m_stagesList.size())) {
        if (Engine::TimelinePlayer* idle =
                m_stagesList[static_cast<std::size_t>(m_curStage)].idleTimeline())
            PlayTimeline(idle);
    } else if (LevelRoot* root = LevelRoot::Instance()) {
        root->CompleteLevel();
    }
    GameplayEvents::SendTimelineFinishedPlayingEvent();
}

void TimelinesController::UseTaser() {
    // Keep this order: the event is sent while the stage timelines' objects are still switched on.
    GameplayEvents::SendTaserActivatedEvent();
    DisableTimelines();
}

void TimelinesController::DisableTimelines() {
    for (const Stage& stage : m_stagesList) {
        SwitchOff(stage.failTimeline());
        SwitchOff(stage.passTimeline());
        SwitchOff(stage.idleTimeline());
        SwitchOff(stage.taserTimeline());
    }
}

void TimelinesController::GameplayEvents_ContinueStoryEvent() {
    // Pause, not Stop, keeps the position, so WastedStoryPanel can resume the timeline from there
    // if the video fails.
    if (Engine::TimelinePlayer* current = m_currentTimeline.Get()) current->Pause();
}

Engine::TimelinePlayer* TimelinesController::currentStageTazerEndTimeline() const {
    // Tested here without StageAt's warning, since the index is past the list after the last pass.
    if (m_curStage < 0 || static_cast<std::size_t>(m_curStage) >= m_stagesList.size())
        return nullptr;
    return m_stagesList[static_cast<std::size_t>(m_curStage)].taserEndTimeline();
}

Engine::TimelinePlayer* TimelinesController::currentTimeline() const {
    return m_currentTimeline.Get();
}
