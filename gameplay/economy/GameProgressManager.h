#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"

#include <cstdint>

namespace ZBGameplay {

// Where the player is: a level and a stage within it, both 0-based, saved on
// every change ("progress_manager_level", "progress_manager_stage"). The game
// starts, completes and fails stages; each of those is reported twice to
// analytics, first as a progression event of the named-event dispatcher, then
// as a typed "game_level_progress" record. Completing the last stage of a
// level moves to the next level and raises LevelCompleted.
//
// Life cycle: a scene singleton (MonoSingleton); Init reads the saved level
// and stage once, when the object is created. Main thread only.
class GameProgressManager final : public ZBCore::Utils::MonoSingleton<GameProgressManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.GameProgressManager";
    static void RegisterType();

    static constexpr const char* KEY_LEVEL = "progress_manager_level";
    static constexpr const char* KEY_STAGE = "progress_manager_stage";

    // A level has just been completed. Subscription is safe from any thread.
    static inline ZBCore::Events::HubEvent<> LevelCompleted;
    static void SendLevelCompleted() { LevelCompleted.Raise(); }

    // The singleton's level and stage (0 while the application quits).
    static std::int32_t CurrentLevel();
    static std::int32_t CurrentStage();

    // Reports a start of the current stage (score 0); changes nothing.
    void StartStage();
    // The stage goes one on; with `levelSize` above 0 and the stage reaching
    // it, the level is complete: the stage goes back to 0, the level one on,
    // both are saved and LevelCompleted is raised, all before the report of
    // the stage just finished (its level and stage as they were). True when
    // this call completed the level.
    bool CompleteStage(std::int32_t levelSize = 1, std::int32_t score = -1);
    // Reports a failure of the current stage; changes nothing.
    void FailStage(std::int32_t score = -1);
    void OverrideStage(std::int32_t stage);
    void OverrideLevel(std::int32_t level);

    std::int32_t level() const { return m_currentLevel; }
    std::int32_t stage() const { return m_currentStage; }

protected:
    void Init() override;

private:
    enum class State { START, COMPLETE, FAIL };
    static void Report(std::int32_t level, std::int32_t stage, State state, std::int32_t score);

    std::int32_t m_currentLevel = 0;
    std::int32_t m_currentStage = 0;
};

}  // namespace ZBGameplay
