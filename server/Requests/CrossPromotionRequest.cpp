/*
 * Builds the GET for the promotion list and queues it, using the same options for both steps.
 */
#include "server/Requests/CrossPromotionRequest.h"

namespace ZBServer::Requests {

std::string CrossPromotionRequest::RequestCrossPromotion(const BaseOptions& options,
                                                         ErrorCallback errorCallback,
                                                         FinishedCallback successCallback,
                                                         CacheCallback cacheCallback) {
    auto request = MakeRequest("GET", ENDPOINT, options);
    request->cacheToDisk = true;
    // The request is moved away here, so its fields must be set before this call.
    return AddRequest(std::move(request), options, std::move(errorCallback),
                      std::move(successCallback), std::move(cacheCallback));
}

}  // namespace ZBServer::Requests
