/*
 * Keeps the level and stage counters in memory and writes each change through to Zembra's integer
 * store, from which Init reads them back, with 0 as the default. Starting, failing and completing
 * a stage all end in Report, which is static and takes level and stage as arguments, so it can
 * describe a position the counters have already left. The override calls only set and save a
 * counter: they raise no event and send no report.
 */
#include "gameplay/economy/GameProgressManager.h"

#include "core/Analytics/GameLevelProgressSchema.h"
#include "core/Zembra.h"
#include "gameplay/economy/SaturatingMath.h"
#include "core/Ziroduzi/AnalyticsAccess.h"

#include <memory>

namespace ZBGameplay {

using ZBAnalytics::Analytics::GameLevelProgressSchema;

void GameProgressManager::Init() {
    m_currentLevel = Zembra::GetInt(KEY_LEVEL, 0);
    m_currentStage = Zembra::GetInt(KEY_STAGE, 0);
}

std::int32_t GameProgressManager::CurrentLevel() {
    const GameProgressManager* instance = Instance();
    return instance ? instance->m_currentLevel : 0;
}

std::int32_t GameProgressManager::CurrentStage() {
    const GameProgressManager* instance = Instance();
    return instance ? instance->m_currentStage : 0;
}

void GameProgressManager::StartStage() {
    Report(m_currentLevel, m_currentStage, State::START, 0);
}

void GameProgressManager::FailStage(std::int32_t score) {
    Report(m_currentLevel, m_currentStage, State::FAIL, score);
}

bool GameProgressManager::CompleteStage(std::int32_t levelSize, std::int32_t score) {
    // Copies of the position before the move: the counters change below, and the report needs the
    // old values.
    const std::int32_t level = m_currentLevel;
    const std::int32_t stage = m_currentStage;
    // A stage count that never completes (level size 0) stops at the top of the range.
    m_currentStage = SaturatingMath::Add(stage, 1);
    Zembra::SetInt(KEY_STAGE, m_currentStage);
    bool completed = false;
    // At level 2, stage 2 with a level size of 3, the stage becomes 3 and completes the level: the
    // counters go to level 3, stage 0, while the report names level 2, stage 2. Testing for at
    // least the size also completes a level whose stage was overridden past its end.
    if (levelSize > 0 && m_currentStage >= levelSize) {
        m_currentStage = 0;
        Zembra::SetInt(KEY_STAGE, m_currentStage);
        m_currentLevel = SaturatingMath::Add(level, 1);
        Zembra::SetInt(KEY_LEVEL, m_currentLevel);
        // Raised once both counters are set and saved, so a listener that asks for CurrentLevel or
        // CurrentStage gets the new position.
        SendLevelCompleted();
        completed = true;
    }
    // The report names the stage just finished, in its own level.
    Report(level, stage, State::COMPLETE, score);
    return completed;
}

void GameProgressManager::OverrideStage(std::int32_t stage) {
    m_currentStage = stage;
    Zembra::SetInt(KEY_STAGE, m_currentStage);
}

void GameProgressManager::OverrideLevel(std::int32_t level) {
    m_currentLevel = level;
    Zembra::SetInt(KEY_LEVEL, m_currentLevel);
}

void GameProgressManager::Report(std::int32_t level, std::int32_t stage, State state,
                                 std::int32_t score) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;  // no analytics service: nothing to tell
    using Handler = ZBCore::Services::IAnalyticsHandler;
    using RecordState = GameLevelProgressSchema::ProgressState;
    // The two analytics calls use separate enums, so the state is mapped twice. FAIL is the
    // fallback in both mappings: a value added to State would be reported as a failure until both
    // name it.
    const Handler::ProgressState legacy = state == State::START      ? Handler::START
                                          : state == State::COMPLETE ? Handler::COMPLETE
                                                                     : Handler::FAIL;
    const RecordState typed = state == State::START      ? RecordState::START
                              : state == State::COMPLETE ? RecordState::COMPLETE
                                                         : RecordState::FAIL;
    analytics->SendProgressionEvent(level, stage, Handler::LEVEL_PROGRESS, legacy, score);
    // The typed record is built without the score; only the progression event above carries it.
    analytics->AddEvent(std::make_shared<GameLevelProgressSchema>(level, stage, typed));
}

}  // namespace ZBGameplay
