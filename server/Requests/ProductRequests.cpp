/*
 * Builds the catalogue GET with MakeRequest, marks it for the disk cache with the given search
 * criteria, and hands it with its callbacks to AddRequest.
 */
#include "server/Requests/ProductRequests.h"

namespace ZBServer::Requests {

std::string ProductRequests::GetProducts(const GetProductsOptions& options,
                                         std::optional<CacheSearchCriteria> cacheSearchHit,
                                         std::vector<CacheSearchCriteria> cacheSearchHelper,
                                         ErrorCallback errorCallback,
                                         FinishedCallback successCallback,
                                         CacheCallback cacheCallback) {
    auto request = MakeRequest("GET", ENDPOINT, options);
    // The cache settings must go on before AddRequest, which takes the request by move and leaves
    // the local pointer empty.
    request->cacheToDisk = true;
    request->hitCacheSearch = std::move(cacheSearchHit);
    request->helperCacheSearch = std::move(cacheSearchHelper);
    return AddRequest(std::move(request), options, std::move(errorCallback),
                      std::move(successCallback), std::move(cacheCallback));
}

}  // namespace ZBServer::Requests
