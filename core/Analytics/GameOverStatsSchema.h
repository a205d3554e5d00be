/*
 * Collects the figures of one stage play piece by piece. A constructor opens the record, with or
 * without the level and stage, and the setters then add one parameter each to the inherited table
 * as the play goes on. The outcome goes in as a word taken from OutcomeName. Instances share a
 * fixed join-key name, through which OpenSchema finds the identifier it adds in
 * ApplySpecialParams.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>

namespace ZBAnalytics::Analytics {

// The open record of one play of a level's stage, from its start until its outcome is known: the
// level and stage, then what the player met, used and earned on the way. No caller in this game.
class GameOverStatsSchema final : public OpenSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "game_over_stats";

    // A new state also needs a case in OutcomeName, or it is written as an empty string.
    enum class CompletedStatus : int { SUCCESS = 0, FAILED = 1, RETRY = 2, SKIPPED = 3 };

    // Leaves both ids and both numbers of the level and stage unwritten; the class has no named
    // setters for them, so use the other constructor when they are known.
    GameOverStatsSchema() : OpenSchema(EVENT_NAME) {}
    GameOverStatsSchema(const std::string& levelID, int levelNumber, const std::string& stageID,
                        int stageNumber)
        : OpenSchema(EVENT_NAME) {
        SetDictValue<P::GameLevelID>(levelID);
        SetDictValue<P::GameStageID>(stageID);
        SetDictValue<P::GameLevelValue>(static_cast<std::int32_t>(levelNumber));
        SetDictValue<P::GameStageValue>(static_cast<std::int32_t>(stageNumber));
    }

    // Writes the word, not the number: RETRY goes out as "retry", not 2.
    void SetGameStageOutcome(CompletedStatus status) {
        SetDictValue<P::GameStageOutcome>(OutcomeName(status));
    }
    static const char* OutcomeName(CompletedStatus status) {
        switch (status) {
            case CompletedStatus::SUCCESS:
                return "success";
            case CompletedStatus::FAILED:
                return "failed";
            case CompletedStatus::RETRY:
                return "retry";
            case CompletedStatus::SKIPPED:
                return "skipped";
        }
        // Reached only by a value outside the four enumerators, such as 7 cast to the enum.
        return "";
    }

    // The setters from here on pass their argument on unchecked, so a health of -1 is handed over
    // as it is.
    void SetGameStageItem(const std::string& v) { SetDictValue<P::GameStageItem>(v); }
    void SetGameLevelContext(const std::string& v) { SetDictValue<P::GameLevelContext>(v); }
    void SetGameStageContext(const std::string& v) { SetDictValue<P::GameStageContext>(v); }
    void SetGameStageEnvObjectID(const std::string& v) { SetDictValue<P::GameStageEnvObjectID>(v); }
    void SetGameStageEnvObjectType(const std::string& v) {
        SetDictValue<P::GameStageEnvObjectType>(v);
    }
    void SetGameStagePlayerObjectID(const std::string& v) {
        SetDictValue<P::GameStagePlayerObjectID>(v);
    }
    void SetGameStagePlayerObjectType(const std::string& v) {
        SetDictValue<P::GameStagePlayerObjectType>(v);
    }
    void SetGameStagePlayerObjectHealth(std::int32_t v) {
        SetDictValue<P::GameStagePlayerObjectHealth>(v);
    }
    void SetGameStageRewardUsed(bool v) { SetDictValue<P::GameStageRewardUsed>(v); }
    void SetGameStageDuration(std::int64_t v) { SetDictValue<P::GameStageDuration>(v); }
    void SetGameStageProgression(float v) { SetDictValue<P::GameStageProgression>(v); }
    void SetGameStageRewardID(const std::string& v) { SetDictValue<P::GameStageRewardID>(v); }
    void SetGameStageRewardType(const std::string& v) { SetDictValue<P::GameStageRewardType>(v); }
    void SetGameStageCount(std::int32_t v) { SetDictValue<P::GameStageCount>(v); }
    void SetGameStageScore(std::int32_t v) { SetDictValue<P::GameStageScore>(v); }
    void SetGameStageDistance(float v) { SetDictValue<P::GameStageDistance>(v); }
    void SetGameStagePlayerObjectCount(std::int32_t v) {
        SetDictValue<P::GameStagePlayerObjectCount>(v);
    }
    void SetGameLevelType(const std::string& v) { SetDictValue<P::GameLevelType>(v); }
    void SetGameStageEnvObjectCount(std::int32_t v) { SetDictValue<P::GameStageEnvObjectCount>(v); }
    void SetGameStagePosition(std::int32_t v) { SetDictValue<P::GameStagePosition>(v); }
    void SetGameStageType(const std::string& v) { SetDictValue<P::GameStageType>(v); }

    // Damage and health of the environment object can be read back as well, which lets a caller
    // keep a running total: read 30, add 12, set 42. The setters take the new total, not the
    // increment.
    std::int32_t GameStageEnvObjectDamage() const {
        return GetDictValue<P::GameStageEnvObjectDamage, std::int32_t>();
    }
    void SetGameStageEnvObjectDamage(std::int32_t v) {
        SetDictValue<P::GameStageEnvObjectDamage>(v);
    }
    std::int32_t GameStageEnvObjectHealth() const {
        return GetDictValue<P::GameStageEnvObjectHealth, std::int32_t>();
    }
    void SetGameStageEnvObjectHealth(std::int32_t v) {
        SetDictValue<P::GameStageEnvObjectHealth>(v);
    }

    // Never empty, so SetAsNewInstance and ApplySpecialParams both get past their empty-key
    // checks. Two open records of this class share one identifier.
    std::string GetUniqueKeyForJoin() const override {
        return "ZBAnalytics.Analytics.GameOverStatsSchema";
    }
};

}  // namespace ZBAnalytics::Analytics
