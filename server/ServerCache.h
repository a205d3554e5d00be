#pragma once

#include "server/CacheSerializer.h"
#include "server/IServerCache.h"
#include "server/IServerCacheOwner.h"
#include "server/Request.h"
#include "server/ResponseObjectHandler.h"

#include "platform/engine/Routine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ZBServer {

// The backend object cache: every record the client has seen (by object id) and every answer it
// has given (by request key), so that requests can be answered without the network and records
// survive restarts. It writes both as one snapshot file in two generations in the persistent data
// folder, reads older file forms and the packaged snapshot as fallbacks, and on a change of
// application version keeps only chosen record types (or, while requests are frozen, patches the
// cache from packaged per-version diffs).
//
// Files (persistent data folder):
//   "rovik_cache.dat.gz1"  newest snapshot (CacheSerializer's file form), written every time
//   "rovik_cache.dat.gz2"  the one before it
//   "rovik_cache.dat.bz"   older name of the same form (gzip despite the name); read, never written
//   "rovik_cache.dat"      older uncompressed snapshot (the graph alone); read, never written
//   "rovik_cache.txt"      legacy JSON cache; read only
// Packaged: "Configs/rovik_cache_serialized" (file form), "Configs/rovik_cache" (legacy JSON),
// "Configs/Diffs/DiffVersions" (one version a line) and "Configs/Diffs/" + version (JSON diff).
//
// Main thread only, except the file step of a threaded write, which holds m_writeOrder's lock.
class ServerCache : public IServerCache {
public:
    using Clock = std::function<std::int64_t()>;  // device epoch ms
    using Document = Requests::ServerObjectDocument;
    using DocumentPtr = std::shared_ptr<Document>;
    using HandlerPtr = std::shared_ptr<ResponseObjectHandler>;

    static constexpr const char* SAVE_FILE = "rovik_cache.txt";
    static constexpr const char* SAVE_CACHE_SERIALIZED = "rovik_cache.dat";
    static constexpr const char* SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP = "rovik_cache.dat.bz";
    // A generation digit (1 or 2) is appended.
    static constexpr const char* SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP = "rovik_cache.dat.gz";
    static constexpr const char* SAVE_BAKED_CACHE_SERIALIZED = "rovik_cache_serialized.bytes";
    static constexpr const char* SAVE_BAKED_CACHE_SERIALIZED_RESOURCES = "rovik_cache_serialized";
    static constexpr int CACHE_VERSION_JSON = 0;
    static constexpr int CACHE_VERSION_SERIALIZED = 1;
    static constexpr const char* SAVED_REQUEST = "saved_request";
    static constexpr const char* FILE_TO_LOAD = "FILE_TO_LOAD";
    // Keys of a request in the legacy JSON cache.
    static constexpr const char* METHOD = "method";
    static constexpr const char* ACTION = "action";
    static constexpr const char* ENDPOINT = "endpoint";
    static constexpr const char* REQUEST_HASH = "request_hash";
    static constexpr const char* UTC_OFFSET = "utc_offset";
    static constexpr const char* URI_OBJECT = "uri_object";
    static constexpr const char* CREATED = "created";
    static constexpr const char* DATA_OBJECT = "data_object";
    static constexpr const char* REQUEST_DATA = "request_data";
    // Tables of the legacy JSON cache and of a diff.
    static constexpr const char* CACHED_OBJECTS = "cached_objects";
    static constexpr const char* CACHED_QUEUE = "cached_queue";
    static constexpr const char* CACHED_REQUESTS = "cached_requests";
    // Packaged resources.
    static constexpr const char* PACKAGED_SNAPSHOT = "Configs/rovik_cache_serialized";
    static constexpr const char* PACKAGED_JSON = "Configs/rovik_cache";
    static constexpr const char* DIFF_VERSIONS = "Configs/Diffs/DiffVersions";
    static constexpr const char* DIFFS_FOLDER = "Configs/Diffs/";
    // Preference: the application version the game was first installed on.
    static constexpr const char* INSTALLED_ON_VERSION_KEY = "installed_on_version_key";

    ServerCache();
    explicit ServerCache(Clock deviceClock);
    // `server` (the owning client) must outlive the cache; may be null (no queue).
    explicit ServerCache(IServerCacheOwner* server, Clock deviceClock = {});
    ServerCache(const ServerCache&) = delete;
    ServerCache& operator=(const ServerCache&) = delete;

    void SetServer(IServerCacheOwner* server) { m_server = server; }

    // ---- records in memory (IServerCache)
    std::shared_ptr<CacheItem> GetObject(std::string_view id) const override;
    std::shared_ptr<CacheItem> SetObject(const std::string& id, DocumentPtr document) override;
    void SetCacheItem(const std::string& id, std::shared_ptr<CacheItem> item) override;
    void SetCacheItemImportant(std::string_view id, bool important) override;
    // Documents of the criteria's class (or a subclass) whose table matches, in id order.
    std::vector<DocumentPtr> SearchCache(const CacheSearchCriteria& criteria) override;
    std::int64_t GetServerAdjustedEpochTimeMills() const override;

    // The item when it was stored or refreshed less than `timeoutMs` ago.
    std::shared_ptr<CacheItem> GetObjectWithinTimeout(std::string_view id,
                                                      std::int64_t timeoutMs) const;
    bool RemoveObject(std::string_view id);
    // Removes the document's id.
    bool RemoveServerObject(const Document& document);
    // The cached record, its raw table applied on first access; null when absent.
    DocumentPtr GetObjectFromCache(std::string_view id) const;
    // The same, null unless it is a T.
    template <class T>
    std::shared_ptr<T> GetObjectFromCache(std::string_view id) const {
        return std::dynamic_pointer_cast<T>(GetObjectFromCache(id));
    }
    // A new T stored now under a temporary id (its item's hash and the time), made a temporary
    // document by Initialise.
    template <class T>
    std::shared_ptr<T> CreateServerObject() {
        auto record = std::make_shared<T>();
        auto item = std::make_shared<CacheItem>();
        item->objectData = record;
        item->createdTime = m_deviceClock();
        const std::string id = std::to_string(std::hash<const CacheItem*>()(item.get())) +
                               std::to_string(item->createdTime);
        record->Initialise(id);
        SetCacheItem(id, std::move(item));
        return record;
    }

    // ---- answers in memory
    // Adds or replaces.
    void AddRequest(const std::string& key, HandlerPtr answer);
    HandlerPtr GetRequest(std::string_view key) const;
    // An answer for a request from what is cached (used when it is queued): by its record ids,
    // else the answer stored under its key, else by its hit search; merged with matching records
    // when its hit search asks for that. Null when the cache cannot answer.
    HandlerPtr GetCachedObjectHandler(const std::string& key, const Request& request);
    // The answer for a reply's "resources" (its records go into the cache), stored under the key;
    // for a disk-cached request it is marked for disk and its records important.
    // `dependantObjectID` is the record the queue entry depended on, which the client removed.
    HandlerPtr CreateObjectHandler(JsonTable resources, const std::string& key,
                                   const Request& request,
                                   std::optional<std::string> dependantObjectID = std::nullopt);

    // Keeps only important records and records tied to a queued request, and only answers that
    // are important, marked for disk, or stored under the key of such a tied request. Files are
    // untouched.
    void Clear();
    // Empties memory and deletes the cache files ("rovik_cache.txt" stays).
    void NukeLocalCache();
    // Walks the items; does nothing else.
    void PrintImportantItems() const;
    std::size_t Size() const { return m_cachedObjects.size(); }
    std::size_t RequestCount() const { return m_requestCache.size(); }

    std::int64_t GetDeviceEpochTimeMills() const { return m_deviceClock(); }
    // Used when there is no owning client.
    void SetServerTimeOffset(std::int64_t offsetMs) { m_serverTimeOffset = offsetMs; }

    // ---- start-up
    // Loads the cache, or cleans it when the application version changed. `storedVersion` is the
    // game edition version of the authentication details (empty on a new install). True when the
    // version changed: the caller then marks itself as running a new version, stores the
    // application version as the edition version and saves its authentication details.
    bool InitialiseCache(std::string_view storedVersion, bool requestsFrozen,
                         const std::vector<std::string>& keptTypes,
                         std::string_view applicationVersion = {});
    // The packaged diff versions later than `storedVersion`, in file order.
    static std::vector<std::string> ReadDiffVersions(std::string_view storedVersion);

    // ---- files
    // Writes the snapshot: now (false when it failed, also reported to the crash reporter), or
    // with the file step on a worker thread (true once started).
    bool WriteOutSerializeCache(bool threaded);
    // The snapshot the next write would hold.
    CacheSerializer BuildSnapshot();
    // Writes the snapshot as "rovik_cache.dat.gz1" in `folder` (owner-only), the previous gz1
    // becoming gz2 once the new file is on disk; a gz1 that did not read is overwritten instead,
    // so the good gz2 it was loaded from stays.
    bool ProcessFileCacheWrite(const std::filesystem::path& folder,
                               const CacheSerializer& snapshot);
    // Writes leave on worker threads and may reach the disk in any order: each carries its
    // number, and one older than the snapshot already written is dropped, so a slow older
    // write never lands over a newer one.
    struct WriteOrder {
        std::mutex lock;
        std::uint64_t issued = 0;   // main thread
        std::uint64_t written = 0;  // under the lock
    };
    // The file step of write number `number`: compress, write, rotate (unless `rotate` is false:
    // gz1 is known damaged and would take a good gz2's place). True when it is on disk or a newer
    // one already is.
    static bool WriteSnapshotFile(const std::filesystem::path& folder,
                                  const std::vector<std::uint8_t>& graph, WriteOrder& order,
                                  std::uint64_t number, bool rotate);
    static Engine::Routine EnumProcesFileCacheWrite(std::filesystem::path folder,
                                                    std::vector<std::uint8_t> graph,
                                                    std::shared_ptr<WriteOrder> order,
                                                    std::uint64_t number, bool rotate = true);
    void LoadCache();
    // False when nothing could be loaded.
    bool LoadCacheSerialized();
    bool LoadCacheJSON();
    // `name` followed by the generation to read.
    std::string GetFileToLoad(const std::string& name);
    // The snapshot of the chosen gzip generation, else of the other one (each read, inflated and
    // decoded whole before it counts). Nothing after both failed.
    std::optional<CacheSerializer> GetStreamForGZip(const std::string& name);
    std::optional<CacheSerializer> GetStreamForBZip(const std::string& name);
    std::optional<CacheSerializer> GetStreamForBinary(const std::string& name);
    void ReadInCachedObjectsSerialized(std::vector<std::pair<std::string, DocumentPtr>>& objects);
    void ReadInLocalCacheSerialized(std::vector<std::pair<std::string, Request>>& requests);
    void ReadInCachedRequestsSerialized(std::vector<std::pair<std::string, HandlerPtr>>& answers);
    void ReadInCachedObjects(const JsonTable& objects);
    void ReadInLocalCache(const JsonTable& queue);
    void ReadInCachedRequests(const JsonTable& requests);
    void CleanAndLoadCache(const std::vector<std::string>& keptTypes,
                           const std::vector<std::string>& diffVersions, bool requestsFrozen);
    void LoadAndApplyDiff(const std::string& version);
    void SaveObjectsKeptFromCache(std::vector<std::pair<std::string, DocumentPtr>>& kept);

    // Callbacks of saved requests queued again, and of the file steps.
    static void CachedRequestSuccess(const HandlerPtr& answer);
    static void CachedRequestFailed(const JsonTable& error);
    static void SaveSuccess();
    static void LoadSuccess();
    // The next read starts at the other generation.
    void FailedLoad();
    int GetFileToLoadGeneration() const { return m_fileToLoad; }
    bool NewestGenerationUnreadable() const { return m_newestUnreadable; }

private:
    // Reads, inflates (unless `compressed` is false) and decodes one file.
    std::optional<CacheSerializer> ReadSnapshotFile(const std::filesystem::path& path,
                                                    bool compressed);
    std::shared_ptr<CacheItem> NewItem(DocumentPtr document) const;
    HandlerPtr CheckForCachedObjects(const std::string& key, const Request& request);
    HandlerPtr CheckForCachedRequest(const std::string& key);
    void QueueSavedRequest(Request request);

    using ObjectMap = std::map<std::string, std::shared_ptr<CacheItem>, std::less<>>;
    // Every change to m_cachedObjects goes through these, so the index stays in step.
    // Leaves a record already held under `id` in place.
    std::pair<ObjectMap::iterator, bool> EmplaceObject(std::string_view id,
                                                       std::shared_ptr<CacheItem> item);
    void StoreObject(std::string_view id, std::shared_ptr<CacheItem> item);
    ObjectMap::iterator EraseObject(ObjectMap::iterator it);
    void ClearObjects();

    // Ordered, for searches and snapshots in id order.
    ObjectMap m_cachedObjects;
    // The same records by hash, so a lookup costs the same however many are cached; keys view
    // the map's own keys.
    std::unordered_map<std::string_view, ObjectMap::iterator> m_objectIndex;
    std::map<std::string, HandlerPtr, std::less<>> m_requestCache;
    IServerCacheOwner* m_server = nullptr;
    // Shared with a threaded write's worker, which may outlive the cache.
    std::shared_ptr<WriteOrder> m_writeOrder = std::make_shared<WriteOrder>();
    int m_fileToLoad = 1;
    // gz1 was there and did not read: the next write must not move it over gz2.
    bool m_newestUnreadable = false;
    Clock m_deviceClock;
    std::int64_t m_serverTimeOffset = 0;
};

}  // namespace ZBServer
