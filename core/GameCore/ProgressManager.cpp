/*
 * Keeps a level and a stage number in memory, writes each change through to the core access, and
 * reports stage starts, failures and completions to analytics. Completing a stage moves the
 * counters first, then raises the level event if the level ended, and reports last. Without the
 * core access the counters start at 0 and advance in memory only.
 */
#include "core/GameCore/ProgressManager.h"

#include "core/Analytics/GameLevelProgressSchema.h"
#include "core/GameCore/GameCoreEvents.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"

namespace ZBGameCore {

ProgressManager::ProgressManager() {
    if (auto* core = ZBCore::Ziroduzi::Core()) {
        m_currentLevel = core->GetInt(KEY_LEVEL, 0);
        m_currentStage = core->GetInt(KEY_STAGE, 0);
    }
}

void ProgressManager::OverrideLevel(int level) {
    m_currentLevel = level;
    if (auto* core = ZBCore::Ziroduzi::Core()) core->SetInt(KEY_LEVEL, level);
}

void ProgressManager::OverrideStage(int stage) {
    m_currentStage = stage;
    if (auto* core = ZBCore::Ziroduzi::Core()) core->SetInt(KEY_STAGE, stage);
}

void ProgressManager::StartStage(int stageNumber) {
    // A negative stage number means the current stage, so 0 is a real stage; -1 goes out as the
    // score because a start has none.
    Report(m_currentLevel, stageNumber >= 0 ? stageNumber : m_currentStage, State::START, -1);
}

void ProgressManager::FailStage(int score, int stageNumber) {
    Report(m_currentLevel, stageNumber >= 0 ? stageNumber : m_currentStage, State::FAIL, score);
}

bool ProgressManager::CompleteStage(int levelSize, int score, int stageNumber) {
    // Both numbers are taken before the counters move, so the report names the stage just played,
    // not the next one.
    const int level = m_currentLevel;
    const int reportedStage = stageNumber >= 0 ? stageNumber : m_currentStage;
    OverrideStage(m_currentStage + 1);
    bool completed = false;
    // A levelSize below 1 never ends the level; the stage just goes on counting.
    if (levelSize >= 1 && m_currentStage + 1 >= levelSize) {
        OverrideStage(0);
        OverrideLevel(m_currentLevel + 1);
        // Listeners run before the completion is reported, and already read the new level with
        // stage 0.
        Events::GameCoreEvents::SendLevelCompletedEvent();
        completed = true;
    }
    Report(level, reportedStage, State::COMPLETE, score);
    return completed;
}

void ProgressManager::Report(int level, int stage, State state, int score) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;
    using Handler = ZBCore::Services::IAnalyticsHandler;
    const auto progressState = state == State::START      ? Handler::START
                               : state == State::COMPLETE ? Handler::COMPLETE
                                                          : Handler::FAIL;
    analytics->SendProgressionEvent(level, stage, Handler::LEVEL_PROGRESS, progressState, score);
    using Schema = ZBAnalytics::Analytics::GameLevelProgressSchema;
    const auto schemaState = state == State::START      ? Schema::ProgressState::START
                             : state == State::COMPLETE ? Schema::ProgressState::COMPLETE
                                                        : Schema::ProgressState::FAIL;
    analytics->AddEvent(std::make_shared<Schema>(level, stage, schemaState));
}

}  // namespace ZBGameCore
