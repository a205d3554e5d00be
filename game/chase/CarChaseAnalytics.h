#pragma once

#include "game/analytics/GameRecords.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

// The record of one chase ("generic_event_0"): the level, how long the chase
// ran in whole seconds and how it ended ("success", "skipped", "fail" or
// "fail_skipped", from whether the player crashed and whether the chase was
// skipped). Opened when the game starts or a crashed chase has reloaded;
// closed when the chase ends, is skipped or is about to be restarted.
//
// The chase scene's root adds one when the scene is created, so each loaded
// chase has a fresh one. A record is opened only while the game is in its
// chase (the saved "IN_DRIVING_SCENE"): resuming into a police scene starts a
// game with no chase to close it. Each open is closed once: a skipped chase
// that still reaches its end closes nothing more, since joining a closed key
// would make a new record.
//
// Life cycle, as Engine::Component: subscribes to the hub when created and
// unsubscribes when destroyed. Main thread only.
class CarChaseAnalytics final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CarChaseAnalytics";
    static constexpr const char* EVENT_NAME = "generic_event_0";
    static void RegisterType();

    // The record's parameters.
    static constexpr int LEVEL_PARAM = 0;    // int
    static constexpr int SECONDS_PARAM = 1;  // int
    static constexpr int OUTCOME_PARAM = 0;  // string

    // The outcome for those flags.
    static const char* Outcome(bool crashed, bool skipped);

    void OnCreate() override;
    void OnDestroy() override;

    void StartCarChase();
    void RestartedCarChase();
    void SkippedCarChase();
    void PlayerCrashed();
    void ChaseEnded();

    bool skipped() const { return m_skipped; }
    bool crashed() const { return m_crashed; }
    // A record is open under key().
    bool recordOpen() const { return m_record.open(); }
    std::int32_t key() const { return m_record.key(); }

private:
    void CarChaseEnded();

    float m_startTime = 0.0f;
    bool m_skipped = false;
    bool m_crashed = false;
    GameRecords::KeyedRecord m_record{EVENT_NAME, LEVEL_PARAM};
};
