#pragma once

#include "server/BaseOptions.h"
#include "server/CacheSearchCriteria.h"
#include "server/Requests/RequestQueueing.h"

#include <optional>
#include <string>
#include <vector>

namespace ZBServer::Requests {

// The product catalogue fetch: a GET cached on disk. Products come as the hits, categories
// and special offers as helper objects.
class ProductRequests {
public:
    static constexpr const char* ENDPOINT = "products";

    // Adds nothing to the common arguments.
    class GetProductsOptions : public BaseOptions {};

    // The queue key.
    static std::string GetProducts(const GetProductsOptions& options,
                                   std::optional<CacheSearchCriteria> cacheSearchHit,
                                   std::vector<CacheSearchCriteria> cacheSearchHelper,
                                   ErrorCallback errorCallback, FinishedCallback successCallback,
                                   CacheCallback cacheCallback);
};

}  // namespace ZBServer::Requests
