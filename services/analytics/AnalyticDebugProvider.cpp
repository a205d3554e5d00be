/*
 * Stamps each logged name with the real time since start-up and lists the recent ones on request.
 */
#include "services/analytics/AnalyticDebugProvider.h"

#include "platform/engine/Time.h"

namespace ZBAnalytics::Analytics {

void AnalyticDebugProvider::Add(const std::string& name) {
    m_events.push_back({name, Engine::Time::realtimeSinceStartup()});
}

// An event logged at 5 s is listed until just before 15 s; at exactly VISIBLE_TIME it drops out.
// Names logged twice appear twice.
std::vector<std::string> AnalyticDebugProvider::VisibleNames() const {
    const float now = Engine::Time::realtimeSinceStartup();
    std::vector<std::string> names;
    for (const AnalyticEvent& e : m_events)
        if (now - e.timeStamp < VISIBLE_TIME) names.push_back(e.eventName);
    return names;
}

}  // namespace ZBAnalytics::Analytics
