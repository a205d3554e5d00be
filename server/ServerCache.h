#pragma once

#include "server/IServerCache.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer {

// The backend object cache: records by object id, in memory. (Stored answers and the cache
// files build on this.)
class ServerCache : public IServerCache {
public:
    using Clock = std::function<std::int64_t()>;  // device epoch ms

    ServerCache();
    explicit ServerCache(Clock deviceClock);

    std::shared_ptr<CacheItem> GetObject(std::string_view id) const override;
    std::shared_ptr<CacheItem> SetObject(
        const std::string& id, std::shared_ptr<Requests::ServerObjectDocument> document) override;
    void SetCacheItem(const std::string& id, std::shared_ptr<CacheItem> item) override;
    void SetCacheItemImportant(std::string_view id, bool important) override;
    std::vector<std::shared_ptr<Requests::ServerObjectDocument>> SearchCache(
        const CacheSearchCriteria& criteria) override;
    std::int64_t GetServerAdjustedEpochTimeMills() const override;

    // The item when it was stored or refreshed less than `timeoutMs` ago.
    std::shared_ptr<CacheItem> GetObjectWithinTimeout(std::string_view id,
                                                      std::int64_t timeoutMs) const;
    bool RemoveObject(std::string_view id);
    // Drops every record that is neither important nor tied to a queued request.
    void Clear();
    std::size_t Size() const { return m_cachedObjects.size(); }

    std::int64_t GetDeviceEpochTimeMills() const { return m_deviceClock(); }
    void SetServerTimeOffset(std::int64_t offsetMs) { m_serverTimeOffset = offsetMs; }

private:
    std::map<std::string, std::shared_ptr<CacheItem>, std::less<>> m_cachedObjects;
    Clock m_deviceClock;
    std::int64_t m_serverTimeOffset = 0;
};

}  // namespace ZBServer
