#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of one level stage started, completed or failed: the level,
// the stage and the state's name in lower case.
class GameLevelProgressSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "game_level_progress";
    // Its parameters.
    static constexpr const char* LEVEL_VALUE = "game_level_value";
    static constexpr const char* STAGE_VALUE = "game_stage_value";
    static constexpr const char* STAGE_CONTEXT = "game_stage_context";

    enum class ProgressState : int { START = 0, COMPLETE = 1, FAIL = 2 };

    GameLevelProgressSchema(int level, int stage, ProgressState progressState)
        : ClosedSchema(EVENT_NAME), m_state(progressState) {
        SetDictValue<P::GameLevelValue>(static_cast<std::int32_t>(level));
        SetDictValue<P::GameStageValue>(static_cast<std::int32_t>(stage));
        SetDictValue<P::GameStageContext>(StateName(progressState));
    }

    int Level() const { return GetDictValue<P::GameLevelValue, std::int32_t>(); }
    int Stage() const { return GetDictValue<P::GameStageValue, std::int32_t>(); }
    ProgressState State() const { return m_state; }
    // "start", "complete" or "fail" ("" for a state that is none of them).
    std::string StageContext() const { return GetDictValue<P::GameStageContext, std::string>(); }

    static const char* StateName(ProgressState state) {
        switch (state) {
            case ProgressState::START:
                return "start";
            case ProgressState::COMPLETE:
                return "complete";
            case ProgressState::FAIL:
                return "fail";
        }
        return "";
    }

private:
    ProgressState m_state;
};

}  // namespace ZBAnalytics::Analytics
