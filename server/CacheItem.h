#pragma once

#include "server/ServerObjectDocument.h"

#include <cstdint>
#include <memory>

namespace ZBServer {

// One record held by the memory cache. Items are shared: a result keeps the item it saw as its
// fallback even after the cache replaced or dropped it.
struct CacheItem {
    std::shared_ptr<Requests::ServerObjectDocument> objectData;
    bool isImportant = false;      // survives a cache clear
    std::int64_t createdTime = 0;  // device epoch ms when stored or last refreshed
};

}  // namespace ZBServer
