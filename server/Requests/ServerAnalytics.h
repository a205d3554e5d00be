#pragma once

#include "server/BaseOptions.h"
#include "server/Requests/RequestQueueing.h"

#include <string>

namespace ZBServer::Requests {

// The named-event dispatcher's upload of collected events.
class ServerAnalytics {
public:
    static constexpr const char* ENDPOINT = "analytics_events";

    class AnalyticsOptions : public BaseOptions {
    public:
        AnalyticsOptions() = default;
        AnalyticsOptions(JsonList events, bool forceRecordAnalytics)
            : m_events(std::move(events)), m_forceRecordAnalytics(forceRecordAnalytics) {}

        // The base arguments, then "events" as given and, only when forced,
        // "force_record_analytics" true.
        void UpdateArgs(JsonTable& args) const override;

        JsonList m_events;
        bool m_forceRecordAnalytics = false;
    };

    // POST "analytics_events"; kept for sending after a restart until delivered, and sent
    // while other requests are frozen. No cache answer.
    static std::string Send(const AnalyticsOptions& requestOptions, ErrorCallback errorCallback,
                            FinishedCallback successCallback);
};

}  // namespace ZBServer::Requests
