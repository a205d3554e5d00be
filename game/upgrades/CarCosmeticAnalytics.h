#pragma once

#include "game/analytics/GameRecords.h"
#include "platform/engine/Component.h"

#include <cstdint>

// The record of the car the player starts a level with ("generic_event_3"):
// the level, and per upgrade category (string parameters 0 to 4, in
// category order) the id of the equipped upgrade, "" for the stock part.
// Opened and closed at once on each game start.
//
// The upgrade manager adds one to its object. Life cycle, as
// Engine::Component: subscribes to GameStarted when created, unsubscribes
// when destroyed. Main thread only.
class CarCosmeticAnalytics final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "CarCosmeticAnalytics";
    static constexpr const char* EVENT_NAME = "generic_event_3";
    static void RegisterType();

    static constexpr int LEVEL_PARAM = 0;  // int

    void OnCreate() override;
    void OnDestroy() override;

    void GameStarted();

    std::int32_t key() const { return m_record.key(); }

private:
    GameRecords::KeyedRecord m_record{EVENT_NAME, LEVEL_PARAM};
};
