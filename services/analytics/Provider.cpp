/*
 * Puts one name filter in front of the event hooks: each public call asks CanSendEvent and, if the
 * name passes, forwards its arguments unchanged to the matching Internal method.
 */
#include "services/analytics/Provider.h"

#include <algorithm>

namespace ZBAnalytics::Analytics {

bool Provider::CanSendEvent(const std::string& name) const {
    const auto holds = [&name](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // The black list wins when a name is on both. A white list that is set but empty blocks every
    // name, unlike one that is not set.
    return (!m_whiteList || holds(*m_whiteList)) && (!m_blackList || !holds(*m_blackList));
}

void Provider::LogAdEvent(const std::string& name) {
    if (CanSendEvent(name)) LogAdEventInternal(name);
}

void Provider::LogEvent(const std::string& name, const JsonTable* parameters) {
    if (CanSendEvent(name)) LogEventInternal(name, parameters);
}

void Provider::LogErrorEvent(const std::string& name, const std::string& description) {
    if (CanSendEvent(name)) LogErrorEventInternal(name, description);
}

void Provider::StartTimedEvent(const std::string& name, const JsonTable* parameters) {
    if (CanSendEvent(name)) StartTimedEventInternal(name, parameters);
}

void Provider::StopTimedEvent(const std::string& name) {
    if (CanSendEvent(name)) StopTimedEventInternal(name);
}

}  // namespace ZBAnalytics::Analytics
