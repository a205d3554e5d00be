/*
 * Declares the single static call that queues the level-list request, and the endpoint it goes to.
 */
#pragma once

#include "server/BaseOptions.h"
#include "server/CacheSearchCriteria.h"
#include "server/Requests/RequestQueueing.h"

#include <optional>
#include <string>
#include <vector>

namespace GameRequests {

// The game's level list and its play order: a GET cached on disk.
class LevelRequest {
public:
    static constexpr const char* ENDPOINT = "dunmar/levels";

    // The error callback comes before the two that deliver data. The criteria and callbacks are
    // taken by value and moved on into the queue, so temporaries are fine.
    static std::string GetLevels(const ZBServer::BaseOptions& options,
                                 std::optional<ZBServer::CacheSearchCriteria> cacheSearch,
                                 std::vector<ZBServer::CacheSearchCriteria> helperCacheSearch,
                                 ZBServer::Requests::ErrorCallback errorCallback,
                                 ZBServer::Requests::FinishedCallback successCallback,
                                 ZBServer::Requests::CacheCallback cacheCallback);
};

}  // namespace GameRequests
