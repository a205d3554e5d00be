#include "server/ServerCache.h"

#include <chrono>

namespace ZBServer {

namespace {

std::int64_t SystemEpochMills() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

ServerCache::ServerCache() : m_deviceClock(SystemEpochMills) {}

ServerCache::ServerCache(Clock deviceClock)
    : m_deviceClock(deviceClock ? std::move(deviceClock) : Clock(SystemEpochMills)) {}

std::shared_ptr<CacheItem> ServerCache::GetObject(std::string_view id) const {
    auto found = m_cachedObjects.find(id);
    return found == m_cachedObjects.end() ? nullptr : found->second;
}

std::shared_ptr<CacheItem> ServerCache::SetObject(
    const std::string& id, std::shared_ptr<Requests::ServerObjectDocument> document) {
    auto item = std::make_shared<CacheItem>();
    item->objectData = std::move(document);
    item->createdTime = m_deviceClock();
    SetCacheItem(id, item);
    return item;
}

void ServerCache::SetCacheItem(const std::string& id, std::shared_ptr<CacheItem> item) {
    if (!item) return;
    auto found = m_cachedObjects.find(id);
    if (found == m_cachedObjects.end()) {
        m_cachedObjects.emplace(id, std::move(item));
        return;
    }
    std::shared_ptr<CacheItem>& held = found->second;
    if (held == item) return;
    const bool newer = item->objectData ? item->objectData->IsNewer(held->objectData.get()) : false;
    if (newer) {
        item->isImportant = held->isImportant;
        held = std::move(item);
    } else {
        held->createdTime = item->createdTime;
    }
}

void ServerCache::SetCacheItemImportant(std::string_view id, bool important) {
    if (auto item = GetObject(id)) item->isImportant = important;
}

std::vector<std::shared_ptr<Requests::ServerObjectDocument>> ServerCache::SearchCache(
    const CacheSearchCriteria& criteria) {
    std::vector<std::shared_ptr<Requests::ServerObjectDocument>> matches;
    for (auto& [id, item] : m_cachedObjects) {
        if (item->objectData && criteria.Matches(*item->objectData)) {
            matches.push_back(item->objectData);
        }
    }
    return matches;
}

std::int64_t ServerCache::GetServerAdjustedEpochTimeMills() const {
    return m_deviceClock() + m_serverTimeOffset;
}

std::shared_ptr<CacheItem> ServerCache::GetObjectWithinTimeout(std::string_view id,
                                                               std::int64_t timeoutMs) const {
    auto item = GetObject(id);
    if (item && m_deviceClock() - item->createdTime < timeoutMs) return item;
    return nullptr;
}

bool ServerCache::RemoveObject(std::string_view id) {
    auto found = m_cachedObjects.find(id);
    if (found == m_cachedObjects.end()) return false;
    m_cachedObjects.erase(found);
    return true;
}

void ServerCache::Clear() {
    for (auto it = m_cachedObjects.begin(); it != m_cachedObjects.end();) {
        const CacheItem& item = *it->second;
        const bool tied = item.objectData && item.objectData->GetQueueItemDependancy() != nullptr;
        if (item.isImportant || tied) {
            ++it;
        } else {
            it = m_cachedObjects.erase(it);
        }
    }
}

}  // namespace ZBServer
