/*
 * Records the calls made to the analytics service and sends nothing; progression events are logged
 * whether or not Initialize came first.
 */
#include "platform/analytics/AnalyticsServiceSdk.h"

namespace Platform {

void ScriptedAnalyticsServiceSdk::Initialize() {
    m_initialized = true;
    m_log.Record("Initialize");
}

void ScriptedAnalyticsServiceSdk::AddProgressionEvent(ProgressionStatus status,
                                                      const std::string& progression01,
                                                      const std::string& progression02,
                                                      const std::string& progression03,
                                                      std::optional<int> score) {
    // Any status other than Start or Complete is written as "Fail".
    const char* word = status == ProgressionStatus::Start      ? "Start"
                       : status == ProgressionStatus::Complete ? "Complete"
                                                               : "Fail";
    std::vector<std::string> args{word, progression01, progression02, progression03};
    // A missing score leaves four arguments, while a score of 0 adds a fifth, "0", so the log
    // tells them apart.
    if (score) args.push_back(std::to_string(*score));
    m_log.Record("AddProgressionEvent", std::move(args));
}

}  // namespace Platform
