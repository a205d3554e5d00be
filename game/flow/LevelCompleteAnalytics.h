#pragma once

#include "game/analytics/GameRecords.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

// The record of one play of a level ("generic_event_2"): the level and the
// equipped cosmetic from the game's start, the money earned and the seconds
// played when the level-complete screen shows, and the button that settled
// it ("COLLECT", "DOUBLE" or "TRIPLE"), which closes the record. Each game
// start opens a new record under a new key.
//
// Each open is closed once: calls with no open record (a second button, or a
// level completed with no game started) change nothing, since joining a
// closed key would make a new record.
//
// The game manager adds one to its own object when it starts and calls it.
// Life cycle, as Engine::Component: hears GameStarted from its creation to
// its destruction. Main thread only.
class LevelCompleteAnalytics final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "LevelCompleteAnalytics";
    static constexpr const char* EVENT_NAME = "generic_event_2";
    static void RegisterType();

    // The record's parameters.
    static constexpr int LEVEL_PARAM = 0;     // int
    static constexpr int MONEY_PARAM = 1;     // int
    static constexpr int SECONDS_PARAM = 2;   // int
    static constexpr int BUTTON_PARAM = 0;    // string
    static constexpr int COSMETIC_PARAM = 1;  // string

    void OnCreate() override;
    void OnDestroy() override;

    void GameStarted();
    // The unrounded earnings, when the level-complete screen is shown.
    void SetMoneyEarned(float money);
    // The settled button's name; closes the record.
    void LevelComplete(const std::string& button);

    bool recordOpen() const { return m_record.open(); }
    std::int32_t key() const { return m_record.key(); }

private:
    float m_startTime = 0.0f;
    GameRecords::KeyedRecord m_record{EVENT_NAME, LEVEL_PARAM};
};
