#pragma once

#include "server/BaseOptions.h"
#include "server/Requests/RequestQueueing.h"

#include <string>

namespace ZBServer::Requests {

// The remote settings document: a GET cached on disk, which the cache may answer from the held
// "settings" record when it is fresh enough.
class GameSettingsRequest {
public:
    static constexpr const char* ENDPOINT = "games-settings";
    static constexpr const char* CACHE_OBJECT_ID = "settings";

    static std::string RequestGameSettings(const BaseOptions& options, ErrorCallback errorCallback,
                                           FinishedCallback successCallback,
                                           CacheCallback cacheCallback);
};

}  // namespace ZBServer::Requests
