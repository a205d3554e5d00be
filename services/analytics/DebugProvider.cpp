/*
 * Stores each record's exported table and shows it to the listener, if one is set.
 */
#include "services/analytics/DebugProvider.h"

#include "core/Analytics/BaseSchema.h"

namespace ZBAnalytics::Analytics {

void DebugProvider::LogEventInternal(BaseSchema& record) {
    m_eventList.push_back(record.GetDataHastable());
    // Drops the oldest first, so back() is still the new record.
    while (m_eventList.size() > MAX_EVENTS)
        m_eventList.pop_front();
    if (s_debugAnalyticSent) s_debugAnalyticSent(m_eventList.back());
}

}  // namespace ZBAnalytics::Analytics
