/*
 * Turns the game's level progress into progression events of the analytics service SDK, which the
 * constructor initialises before any can be sent.
 */
#include "services/analytics/GAProvider.h"

#include "platform/analytics/AnalyticsSdks.h"

namespace ZBAnalytics::Analytics {

using Sdk = Platform::IAnalyticsServiceSdk;

GAProvider::GAProvider() : Provider(NAME) {
    Platform::AnalyticsSdks::AnalyticsService().Initialize();
}

void GAProvider::SendProgressionEvent(int levelNumber, int stageNumber, ProgressPhase phase,
                                      ProgressState state, int score) {
    // Any state other than START or COMPLETE is reported as Fail.
    const Sdk::ProgressionStatus status =
        state == ProgressState::START      ? Sdk::ProgressionStatus::Start
        : state == ProgressState::COMPLETE ? Sdk::ProgressionStatus::Complete
                                           : Sdk::ProgressionStatus::Fail;
    const char* third =
        phase == ProgressPhase::FIGHT_WITH_BOSS ? "Fight_With_Boss" : "Level_Progress";
    // -1 means "no score": the SDK's form without one.
    Platform::AnalyticsSdks::AnalyticsService().AddProgressionEvent(
        status, "Level_" + std::to_string(levelNumber), "Stage_" + std::to_string(stageNumber),
        third, score == -1 ? std::nullopt : std::optional<int>(score));
}

}  // namespace ZBAnalytics::Analytics
