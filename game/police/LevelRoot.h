#pragma once

#include "game/police/Stage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>

class KeldorAnalytics;
class TimelinesController;

// The root of a police scene, placed once in each: it turns every choice
// (the hub's decision event) into stage counting, level progress, stage
// analytics and the next timeline to play. Instance is the live police
// scene's root, null during the chase.
class LevelRoot final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "LevelRoot";
    static void RegisterType();

    static LevelRoot* Instance() { return s_instance; }

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

    // The last stage was passed, or the taser hit: the "story_mode_finished"
    // interstitial, then the level-complete screen. Once a scene: later calls
    // do nothing.
    void CompleteLevel();
    // Takes the scene's one level completion: true the first time only. The
    // taser's hit and the cop's ticket may both end the same scene.
    bool ClaimLevelCompletion();
    bool levelCompleted() const { return m_levelCompleted; }
    // The fail panel's restart: closes the open stage record as failed and
    // reloads the police scene.
    void FailLevel();
    // The fail panel's continue: the same stage again, its record marked.
    void ContinueLevel();

    void GameplayEvents_DecisionInputEvent(Stage::StagePassStates state);

    TimelinesController* timelineController() const;
    KeldorAnalytics* keldorAnalytics() const;
    std::int32_t currentStage() const { return m_currentStage; }

private:
    // One log line when the level has no decisions or the scene fewer stages than them.
    void ReportStageShortfall() const;
    // The current level's decisions; the scene's own stages when no level is held.
    std::int32_t StageCount() const;

    static inline LevelRoot* s_instance = nullptr;

    Engine::Ref<TimelinesController> m_timelineController;
    Engine::Ref<KeldorAnalytics> m_keldorAnalytics;
    std::int32_t m_currentStage = 0;
    bool m_levelCompleted = false;
};
