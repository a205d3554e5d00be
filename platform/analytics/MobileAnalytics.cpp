/*
 * Plays out the dependency check by frame count: the request stores the callback and a due frame,
 * and Poll delivers the scripted status once that frame is reached. DefaultInstance answers false
 * until a check has delivered Available.
 */
#include "platform/analytics/MobileAnalytics.h"

#include "platform/engine/Time.h"

namespace Platform {

const char* DependencyStatusName(IMobileAnalytics::DependencyStatus status) {
    switch (status) {
        case IMobileAnalytics::DependencyStatus::Available:
            return "Available";
        case IMobileAnalytics::DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case IMobileAnalytics::DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case IMobileAnalytics::DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators.
    return "UnavailableOther";
}

void ScriptedMobileAnalytics::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> done) {
    m_log.Record("CheckAndFixDependenciesAsync");
    m_done = std::move(done);
    // With a delay of 1, a check made in frame 10 is due in frame 11. Zero or a negative delay is
    // due now, and the callback then runs before this method returns.
    m_dueFrame = Engine::Time::frameCount() + std::max(m_afterFrames, 0);
    if (m_afterFrames <= 0) Poll(*m_dueFrame);
}

void ScriptedMobileAnalytics::Poll(std::int64_t frame) {
    if (!m_dueFrame || frame < *m_dueFrame) return;
    m_dueFrame.reset();
    // Set before the callback, which may ask for DefaultInstance straight away.
    m_available = m_status == DependencyStatus::Available;
    if (auto done = std::move(m_done)) done(m_status);
}

bool ScriptedMobileAnalytics::DefaultInstance() {
    m_log.Record("DefaultInstance");
    return m_available;
}

void ScriptedMobileAnalytics::LogEvent(const std::string& name) {
    m_log.Record("LogEvent", {name});
}

}  // namespace Platform
