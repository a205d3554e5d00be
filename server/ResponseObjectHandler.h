#pragma once

#include "core/json/JsonValue.h"
#include "server/CacheItem.h"
#include "server/CacheSearchCriteria.h"
#include "server/IServerCache.h"
#include "server/OrderedIdSet.h"
#include "server/ServerObjectDocument.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ZBServer {

// The result of one backend request, from the backend or put together from the cache: the
// records it returned ("hits", in result order) and those that came along ("helper objects"),
// with typed getters. Records live in the memory cache; the handler also keeps the cache item
// it saw for each id, so a stored result can still hand its records out after the cache dropped
// or replaced them.
class ResponseObjectHandler {
public:
    using Document = Requests::ServerObjectDocument;
    using DocumentPtr = std::shared_ptr<Document>;

    static constexpr std::string_view HITS = "hits";
    static constexpr std::string_view ORDER = "order";
    static constexpr std::string_view HELPER_OBJECTS = "helper_objects";
    static constexpr std::string_view CREATION_KEY = "creation_key";
    static constexpr std::string_view EXTRA_DATA = "extra_data";
    static constexpr std::string_view OBJECT_ID = "object_id";
    // The settings document arrives under this helper key without type and id.
    static constexpr std::string_view SETTINGS_KEY = "settings";
    static constexpr std::string_view SETTINGS_OBJECT_TYPE = "game";
    // Keys of the stored (legacy table) form.
    static constexpr std::string_view CREATION_TIME = "creation_time";
    static constexpr std::string_view HIT_IDS = "hit_ids";
    static constexpr std::string_view HELPER_OBJECT_IDS = "helper_object_ids";

    static constexpr std::array<std::string_view, 2> s_mandatoryServerProperties = {HITS, ORDER};
    static constexpr std::array<std::string_view, 5> s_standardServerProperties = {
        HITS, ORDER, HELPER_OBJECTS, CREATION_KEY, EXTRA_DATA};

    // An empty result, filled afterwards by LoadFromHashtable.
    explicit ResponseObjectHandler(IServerCache& cache);
    // From the "resources" table of a backend reply; the records go into the cache.
    ResponseObjectHandler(JsonTable resourceData, IServerCache& cache);
    // From records already cached.
    ResponseObjectHandler(const std::vector<DocumentPtr>& hits,
                          const std::vector<DocumentPtr>& helperObjects, IServerCache& cache);
    ResponseObjectHandler(const std::vector<DocumentPtr>& hits,
                          const std::vector<DocumentPtr>& helperObjects, IServerCache& cache,
                          std::int64_t createdOnTime);

    // ---- hits
    const std::vector<std::string>& GetOrder() const { return m_order; }
    int GetNumHits() const { return static_cast<int>(m_order.size()); }
    int GetNumHitIDs() const { return static_cast<int>(m_hitObjectIDs.Size()); }
    // The first id of the order.
    std::optional<std::string> GetObjectId() const;
    DocumentPtr GetHit(std::string_view key);
    DocumentPtr GetHitFromIndex(int idx);
    template <class T>
    std::shared_ptr<T> GetHit(std::string_view key) {
        return std::dynamic_pointer_cast<T>(GetHit(key));
    }
    template <class T>
    std::shared_ptr<T> GetHitFromIndex(int idx) {
        return std::dynamic_pointer_cast<T>(GetHitFromIndex(idx));
    }

    // ---- helper objects (searches by class look at what the cache holds now)
    DocumentPtr GetHelperObject(std::string_view key);
    template <class T>
    std::shared_ptr<T> GetHelperObject(std::string_view key) {
        return std::dynamic_pointer_cast<T>(GetHelperObject(key));
    }
    // The first helper, in id order, whose class is T or derives from T.
    template <class T>
    std::shared_ptr<T> GetHelperObject() {
        for (const std::string& id : m_helperObjectIDs) {
            if (HeldAs<T>(id)) return GetHelperObject<T>(id);
        }
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetHelperObjects() {
        std::vector<std::shared_ptr<T>> found;
        for (const std::string& id : m_helperObjectIDs) {
            if (!HeldAs<T>(id)) continue;
            if (auto record = GetHelperObject<T>(id)) found.push_back(std::move(record));
        }
        return found;
    }
    // Helpers whose class is exactly T (a subclass does not count).
    template <class T>
    std::map<std::string, std::shared_ptr<T>> GetHelperObjectsDictionary() {
        std::map<std::string, std::shared_ptr<T>> found;
        for (const std::string& id : m_helperObjectIDs) {
            auto item = m_cache->GetObject(id);
            const Document* held = item ? item->objectData.get() : nullptr;
            if (!held || typeid(*held) != typeid(T)) continue;
            if (auto record = GetHelperObject<T>(id)) found.emplace(id, std::move(record));
        }
        return found;
    }
    // The record of the fallback entry for a hit or helper id.
    DocumentPtr GetCacheFallbackObject(std::string_view key) const;

    // ---- other
    const std::optional<std::string>& GetCreationKey() const { return m_creationKey; }
    std::int64_t GetCreationTime() const { return m_creationTime; }
    void SetCreationTime(std::int64_t creationTime) { m_creationTime = creationTime; }
    // For reading a stored result back.
    void SetCreationKey(std::optional<std::string> creationKey) {
        m_creationKey = std::move(creationKey);
    }
    void SetOrder(std::vector<std::string> order) { m_order = std::move(order); }
    void SetWriteToDisk(bool writeToDisk);
    bool ShouldWriteToDisk() const { return m_writeToDisk; }
    void SetImportant(bool isImportant);
    bool IsImportant() const { return m_important; }
    // True while the queue hands a fresh cached answer to `finished` callbacks in place of a
    // backend answer (nothing was sent).
    bool IsFromCache() const { return m_fromCache; }
    void SetFromCache(bool fromCache) { m_fromCache = fromCache; }
    // The body of an answer from an address of the caller's own (`urlOverride`), as received:
    // such an answer has no records, and only its caller knows what the body means.
    const std::string& GetRawText() const { return m_rawText; }
    void SetRawText(std::string text) { m_rawText = std::move(text); }
    void SetObjectsAsImportant(bool important);
    const std::optional<std::string>& DeletedDependantObjectID() const {
        return m_deletedDependantObjectID;
    }
    void SetDeletedDependantObjectID(std::optional<std::string> id) {
        m_deletedDependantObjectID = std::move(id);
    }
    const OrderedIdSet& GetHitObjectIDs() const { return m_hitObjectIDs; }
    const OrderedIdSet& GetHelperObjectIDs() const { return m_helperObjectIDs; }

    // Merges matching cached records into the result: new hits go before the current order.
    void SearchCache(const CacheSearchCriteria* hitCacheSearch,
                     std::span<const CacheSearchCriteria> helperCacheSearch);
    // Drops from the order the temporary documents that have left the cache.
    void CheckForRemovedObjects();
    // Drops hits whose document is marked deleted.
    void RemoveDeletedHits();

    // ---- cache upkeep and the stored form
    void UpdateFromCacheFallback();
    void StuffCache();
    void PrepareForSerialize();
    void HandlePostDeserialize(IServerCache& serverCache);
    const std::optional<std::vector<std::string>>& SerializableHitObjectIDs() const {
        return m_serializableHitObjectIDs;
    }
    const std::optional<std::vector<std::string>>& SerializableHelperObjectIDs() const {
        return m_serializableHelperObjectIDs;
    }
    void SetSerializableIDs(std::vector<std::string> hitIDs, std::vector<std::string> helperIDs);
    JsonTable GenerateHashTable();
    void LoadFromHashtable(const JsonTable& table);

    std::string ToString() const;

private:
    void ParseResponseData(JsonTable resourceData);
    static bool IsStandard(const JsonTable& reply);
    static void FixNonStandardObject(JsonTable& reply);
    void ParseHits(JsonTable& reply);
    void ParseHelperObjects(JsonTable& reply);
    void ParseExtraData(const JsonTable& reply);
    void BuildFromCache(const std::vector<DocumentPtr>& hits,
                        const std::vector<DocumentPtr>& helperObjects);
    // A populated record of the table's registered "object_type", or null.
    static DocumentPtr BuildRecord(JsonTable&& table, std::string_view id);
    DocumentPtr Lookup(const OrderedIdSet& ids, std::string_view key);
    // The cache's item for `id`, else the fallback's, its record populated; null without a record.
    std::shared_ptr<CacheItem> ResolveItem(const std::string& id);
    template <class T>
    bool HeldAs(const std::string& id) const {
        auto item = m_cache->GetObject(id);
        return item && item->objectData && dynamic_cast<T*>(item->objectData.get()) != nullptr;
    }

    std::int64_t m_creationTime = 0;
    std::optional<std::string> m_creationKey;
    std::vector<std::string> m_order;
    OrderedIdSet m_hitObjectIDs;
    OrderedIdSet m_helperObjectIDs;
    // An entry may hold no item (a helper id the cache did not have when read back).
    std::unordered_map<std::string, std::shared_ptr<CacheItem>> m_cacheFallback;
    IServerCache* m_cache;
    std::optional<std::string> m_deletedDependantObjectID;
    bool m_writeToDisk = false;
    bool m_important = false;
    bool m_fromCache = false;
    std::string m_rawText;
    std::optional<std::vector<std::string>> m_serializableHitObjectIDs;
    std::optional<std::vector<std::string>> m_serializableHelperObjectIDs;
};

}  // namespace ZBServer
