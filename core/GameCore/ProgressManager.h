#pragma once

namespace ZBGameCore {

// The game core's level and stage counter, saved through the core access
// ("progress_manager_level_index", "progress_manager_stage_index"), with
// progression reports to the analytics access.
class ProgressManager {
public:
    static constexpr const char* KEY_LEVEL = "progress_manager_level_index";
    static constexpr const char* KEY_STAGE = "progress_manager_stage_index";

    // Reads the saved level and stage.
    ProgressManager();

    int CurrentLevel() const { return m_currentLevel; }
    int CurrentStage() const { return m_currentStage; }

    void StartStage(int stageNumber = -1);
    // True when the stage completed the level (level + 1, stage back to 0).
    bool CompleteStage(int levelSize = 1, int score = -1, int stageNumber = -1);
    void FailStage(int score = -1, int stageNumber = -1);
    void OverrideLevel(int level);
    void OverrideStage(int stage);

private:
    enum class State { START, COMPLETE, FAIL };
    void Report(int level, int stage, State state, int score);

    int m_currentLevel = 0;
    int m_currentStage = 0;
};

}  // namespace ZBGameCore
