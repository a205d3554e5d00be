#pragma once

#include "game/analytics/GameRecords.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

// The record of one progress-reward outcome ("generic_event_4"): the level
// when the level-complete screen shows, and, once the pop-up has finished,
// the saved progress of the cosmetic that now comes next and the result's
// name. With no cosmetic left to earn the record is left open and never sent.
//
// The level-complete screen adds one to its own object. Life cycle, as
// Engine::Component: opens its record before its first frame. Main thread only.
class ProgressRewardAnalytics final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ProgressRewardAnalytics";
    static constexpr const char* EVENT_NAME = "generic_event_4";
    static void RegisterType();

    // The record's parameters.
    static constexpr int LEVEL_PARAM = 0;     // int
    static constexpr int PROGRESS_PARAM = 1;  // int
    static constexpr int RESULT_PARAM = 0;    // string

    void OnFirstFrame() override;

    // The result's name (ToString of a ProgressRewardManager::Result).
    void ProgressFinished(const std::string& result);

    bool recordOpen() const { return m_record.open(); }
    std::int32_t key() const { return m_record.key(); }

private:
    GameRecords::KeyedRecord m_record{EVENT_NAME, LEVEL_PARAM};
};
