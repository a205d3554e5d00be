#pragma once

#include "game/analytics/GameRecords.h"
#include "platform/engine/Component.h"

#include <cstdint>

// The record of each police stage ("generic_event_1"): the level, the stage,
// the whole seconds the stage took, whether the taser was offered and used,
// how the stage ended and whether the player continued after a fail. One
// record is open at a time, opened when the scene has loaded, on each pass
// and on each continue; each choice closes it.
//
// LevelRoot adds one to its own object when it is created. Only an open
// record is ever ended: joining a closed key would make a stray new record
// (a restart after a fail choice, whose record that choice already closed).
//
// Life cycle, as Engine::Component: subscribes to the hub when created and
// unsubscribes when destroyed. Main thread only.
class KeldorAnalytics final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "KeldorAnalytics";
    static constexpr const char* EVENT_NAME = "generic_event_1";
    static void RegisterType();

    // The record's parameters.
    static constexpr int LEVEL_PARAM = 0;     // int
    static constexpr int STAGE_PARAM = 1;     // int
    static constexpr int SECONDS_PARAM = 2;   // int
    static constexpr int OFFERED_PARAM = 0;   // string: "taser" or "no_option"
    static constexpr int USED_PARAM = 1;      // string: "taser_used" or "no_taser"
    static constexpr int OUTCOME_PARAM = 2;   // string: "fail" or "success"
    static constexpr int CONTINUE_PARAM = 3;  // string: "no" or "continue"

    void OnCreate() override;
    void OnDestroy() override;

    // The police scene has loaded: stage 0's record.
    void StartKeldor();
    void NewStage(std::int32_t stage);
    // Marks the open record as played again after a fail.
    void SetContinueUsed();
    // Ends the open record; nothing when none is open.
    void StageEnd(bool failed, std::int32_t stage, bool tasered);

    bool recordOpen() const { return m_record.open(); }
    std::int32_t key() const { return m_record.key(); }

private:
    float m_startTime = 0.0f;
    GameRecords::KeyedRecord m_record{EVENT_NAME, LEVEL_PARAM};
};
