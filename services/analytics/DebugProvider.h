#pragma once

#include "core/json/JsonValue.h"
#include "services/analytics/BaseProvider.h"

#include <cstddef>
#include <deque>
#include <functional>

namespace ZBAnalytics::Analytics {

// Keeps a copy of the latest exported records for debugging tools and tells a listener of
// each. Only the last MAX_EVENTS are kept, so a long run does not grow without end.
class DebugProvider final : public BaseProvider {
public:
    static constexpr std::size_t MAX_EVENTS = 1000;
    using Listener = std::function<void(const JsonTable&)>;

    void LogEventInternal(BaseSchema& record) override;

    const std::deque<JsonTable>& EventList() const { return m_eventList; }

    // The listener of every record kept (none by default); process-wide.
    static void SetDebugAnalyticSent(Listener listener) {
        s_debugAnalyticSent = std::move(listener);
    }
    static void Reset() { s_debugAnalyticSent = nullptr; }

private:
    std::deque<JsonTable> m_eventList;
    static inline Listener s_debugAnalyticSent;
};

}  // namespace ZBAnalytics::Analytics
