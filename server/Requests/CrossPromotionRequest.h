#pragma once

#include "server/BaseOptions.h"
#include "server/Requests/RequestQueueing.h"

#include <string>

namespace ZBServer::Requests {

// The location-based promotion list: a GET cached on disk with the common arguments. The ads
// come as the hits, their locations as helper objects.
class CrossPromotionRequest {
public:
    static constexpr const char* ENDPOINT = "cross-promotion";

    // The queue key.
    static std::string RequestCrossPromotion(const BaseOptions& options,
                                             ErrorCallback errorCallback,
                                             FinishedCallback successCallback,
                                             CacheCallback cacheCallback);
};

}  // namespace ZBServer::Requests
