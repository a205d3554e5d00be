#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of one level stage started, completed or failed: the level,
// the stage and the state's name in lower case.
class GameLevelProgressSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_level_progress";
    // Its parameters.
    static constexpr const char* LEVEL_VALUE = "game_level_value";
    static constexpr const char* STAGE_VALUE = "game_stage_value";
    static constexpr const char* STAGE_CONTEXT = "game_stage_context";

    enum class ProgressState : int { START = 0, COMPLETE = 1, FAIL = 2 };

    GameLevelProgressSchema(int level, int stage, ProgressState progressState)
        : ClosedSchema(EVENT_NAME), m_level(level), m_stage(stage), m_state(progressState) {}

    int Level() const { return m_level; }
    int Stage() const { return m_stage; }
    ProgressState State() const { return m_state; }
    // "start", "complete" or "fail" ("" for a state that is none of them).
    std::string StageContext() const { return StateName(m_state); }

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
    int m_level;
    int m_stage;
    ProgressState m_state;
};

}  // namespace ZBAnalytics::Analytics
