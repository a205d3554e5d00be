#pragma once

#include "game/police/Stage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {
class TimelinePlayer;
}

// Plays a police scene's stage timelines (one Stage per decision, in
// decision order) and announces, through the hub, when the story waits for
// the next choice. Only LevelRoot hands it choices.
class TimelinesController final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "TimelinesController";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    void PlayNextTimeline(Stage::StagePassStates state, std::int32_t currentStage);
    // Plays from the start; with a callback, waits the timeline's duration in
    // scaled seconds, stops whichever timeline is current then (when `stop`)
    // and runs the callback.
    void PlayTimeline(Engine::TimelinePlayer* timeline,
                      std::function<void()> onFinishedCallback = {}, bool stop = true);
    // Raises the taser event, then switches the stage timelines off.
    void UseTaser();
    // Switches off the objects of every stage's fail, pass, idle and taser
    // timelines (the taser-end ones stay on).
    void DisableTimelines();

    void GameplayEvents_ContinueStoryEvent();

    // The current stage's taser-end timeline, or null.
    Engine::TimelinePlayer* currentStageTazerEndTimeline() const;
    Engine::TimelinePlayer* currentTimeline() const;
    const std::vector<Stage>& stagesList() const { return m_stagesList; }
    std::int32_t curStage() const { return m_curStage; }

private:
    void OnNextStageTimelineFinishedCallback();
    // One log line naming every stage's missing pass, fail or (stage 0) idle timeline.
    void ReportMissingTimelines() const;
    // The stage of that index; null (logged) past the list.
    const Stage* StageAt(std::int32_t stage) const;

    std::vector<Stage> m_stagesList;
    Engine::Ref<Engine::TimelinePlayer> m_currentTimeline;
    Engine::Ref<Engine::TimelinePlayer> m_previousPassTimeline;
    std::int32_t m_curStage = 0;
};
