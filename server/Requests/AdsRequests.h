#pragma once

#include "server/BaseOptions.h"
#include "server/Requests/RequestQueueing.h"

#include <cstdint>
#include <string>

namespace ZBServer::Requests {

// One shown ad's impression-level revenue data, uploaded as the mediation SDK gave it.
class AdsRequests {
public:
    static constexpr const char* MOPUB_IMPRESSIONS = "mopub-impressions";

    class MopubILDROptions : public BaseOptions {
    public:
        // The base arguments, then "vendor_id", "ildr_response" (the SDK's text, unchanged),
        // "device_time_ms" and "client_unique_id".
        void UpdateArgs(JsonTable& args) const override;

        std::string m_vendorID;
        std::string m_impressionData;
        std::int64_t m_deviceTime = 0;
        std::string m_adUniqueID;
    };

    // POST "mopub-impressions"; no cache answer.
    static std::string MopubILRD(const MopubILDROptions& options, ErrorCallback errorCallback,
                                 FinishedCallback successCallback);
};

}  // namespace ZBServer::Requests
