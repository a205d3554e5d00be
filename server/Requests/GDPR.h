#pragma once

#include "server/BaseOptions.h"
#include "server/Requests/GDPRConsentRecord.h"
#include "server/Requests/RequestQueueing.h"

#include <memory>
#include <string>
#include <vector>

namespace ZBServer::Requests {

// The player's consent answers, as the client sends them.
class GDPR {
public:
    static constexpr const char* ENDPOINT = "gdpr";
    static constexpr const char* ACTION = "consent";

    class GDPROptions : public BaseOptions {
    public:
        // The base arguments, then "consent_list": each element with its uploadable keys.
        void UpdateArgs(JsonTable& args) const override;

        std::vector<std::shared_ptr<GDPRConsentRecord::Element>> m_consentList;
    };

    // PUT "gdpr/consent"; kept for sending after a restart until delivered, and sent while
    // other requests are frozen.
    static std::string Update(const GDPROptions& options, ErrorCallback errorCallback,
                              FinishedCallback successCallback, CacheCallback cacheCallback);
};

}  // namespace ZBServer::Requests
