#pragma once

#include "server/CacheItem.h"
#include "server/CacheSearchCriteria.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer {

// The memory side of the backend object cache, as results (ResponseObjectHandler) use it.
class IServerCache {
public:
    virtual ~IServerCache() = default;

    // The item held under `id`, or null.
    virtual std::shared_ptr<CacheItem> GetObject(std::string_view id) const = 0;
    // Stores the document as a new item (current time) under the replace rule of SetCacheItem
    // and returns that new item, whether or not the cache kept it.
    virtual std::shared_ptr<CacheItem> SetObject(
        const std::string& id, std::shared_ptr<Requests::ServerObjectDocument> document) = 0;
    // Adds when absent. When present: a newer document (IsNewer) replaces the held item,
    // taking its importance; otherwise the held item stays and only its time is refreshed.
    virtual void SetCacheItem(const std::string& id, std::shared_ptr<CacheItem> item) = 0;
    virtual void SetCacheItemImportant(std::string_view id, bool important) = 0;
    // Matching documents in the cache's iteration order.
    virtual std::vector<std::shared_ptr<Requests::ServerObjectDocument>> SearchCache(
        const CacheSearchCriteria& criteria) = 0;
    // Device epoch ms plus the backend's time offset.
    virtual std::int64_t GetServerAdjustedEpochTimeMills() const = 0;
};

}  // namespace ZBServer
