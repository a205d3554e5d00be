#pragma once

#include "server/BaseOptions.h"
#include "server/Requests/RequestQueueing.h"

#include <string>

namespace ZBServer::Requests {

// The promotional creatives and their campaign structure: a GET that is never kept on disk.
// The creatives come as the hits, the XPromoStruct as a helper object.
class XPromoRequest {
public:
    static constexpr const char* ENDPOINT = "xpromo/query";

    class XPromoOptions : public BaseOptions {
    public:
        explicit XPromoOptions(std::string zembraSDKVersion = {})
            : m_zembraSDKVersion(std::move(zembraSDKVersion)) {}

        // The common arguments, then "zembra_sdk_version".
        void UpdateArgs(JsonTable& args) const override;

        std::string m_zembraSDKVersion;
    };

    // The queue key.
    static std::string RequestXPromo(const XPromoOptions& xPromoOptions,
                                     ErrorCallback errorCallback, FinishedCallback successCallback,
                                     CacheCallback cacheCallback);
};

}  // namespace ZBServer::Requests
