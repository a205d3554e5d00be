/*
 * Builds the game settings GET, marks it for the disk cache and queues it.
 */
#include "server/Requests/GameSettingsRequest.h"

namespace ZBServer::Requests {

std::string GameSettingsRequest::RequestGameSettings(const BaseOptions& options,
                                                     ErrorCallback errorCallback,
                                                     FinishedCallback successCallback,
                                                     CacheCallback cacheCallback) {
    auto request = MakeRequest("GET", ENDPOINT, options);
    request->cacheToDisk = true;
    // Names one fixed cache object by id, where Economy sets searches by type. Like the other
    // settings, it must be in place before AddRequest takes the request.
    request->cacheObjectIDs = {CACHE_OBJECT_ID};
    return AddRequest(std::move(request), options, std::move(errorCallback),
                      std::move(successCallback), std::move(cacheCallback));
}

}  // namespace ZBServer::Requests
