/*
 * Builds the GET for the level list and queues it, handing back the string that AddRequest
 * returns.
 */
#include "game/flow/LevelRequest.h"

namespace GameRequests {

std::string LevelRequest::GetLevels(const ZBServer::BaseOptions& options,
                                    std::optional<ZBServer::CacheSearchCriteria> cacheSearch,
                                    std::vector<ZBServer::CacheSearchCriteria> helperCacheSearch,
                                    ZBServer::Requests::ErrorCallback errorCallback,
                                    ZBServer::Requests::FinishedCallback successCallback,
                                    ZBServer::Requests::CacheCallback cacheCallback) {
    auto request = ZBServer::Requests::MakeRequest("GET", ENDPOINT, options);
    request->cacheToDisk = true;
    // LevelServer passes Level as the hit criteria and LevelOrder as the helper one, which matches
    // the GetHit and GetHelperObject calls that later read the answer; change them together.
    request->hitCacheSearch = std::move(cacheSearch);
    request->helperCacheSearch = std::move(helperCacheSearch);
    return ZBServer::Requests::AddRequest(std::move(request), options, std::move(errorCallback),
                                          std::move(successCallback), std::move(cacheCallback));
}

}  // namespace GameRequests
