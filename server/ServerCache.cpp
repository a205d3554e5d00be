/*
 * Caches server records and the answers to requests in memory and carries them across restarts in
 * snapshot files. InitialiseCache is the way in: it loads the existing snapshot when the
 * application version is unchanged, and otherwise cleans or patches it first. Records sit in
 * m_cachedObjects with m_objectIndex as a lookup beside it, and answers in m_requestCache;
 * GetCachedObjectHandler draws on both. Saving collects what is marked for disk on the calling
 * thread, and the file step then runs there or in the background, ordered by the numbers in
 * m_writeOrder. Loading tries the two gzip generations, then the older formats, then the packaged
 * data.
 */
#include "server/ServerCache.h"

#include "core/Debugger.h"
#include "core/Utils/Application.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Utils/WaitForThreadedTask.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "server/JSON.h"
#include "server/ServerObjectFactory.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace ZBServer {

namespace {

std::int64_t SystemEpochMills() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Log(const std::string& message) {
    ZBCore::Debugger::Log(message, SharedSystems::SERVER_CACHE);
}

void Warn(const std::string& message) {
    ZBCore::Debugger::Warning(message, SharedSystems::SERVER_CACHE);
}

// The error_code overload does not throw, so a path that cannot be examined counts as absent.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Generation 1 is the newest snapshot and 2 the one before it. The name is joined the same way as
// in GetFileToLoad, because GetStreamForGZip compares the two results.
std::string GZipName(int generation) {
    return std::string(ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP) +
           std::to_string(generation);
}

// A missing key and a value that is not a string both give nullopt, so callers handle the two
// alike.
std::optional<std::string> TextOf(const JsonTable& table, std::string_view key) {
    const JsonValue* value = table.Find(key);
    if (!value || !value->IsString()) return std::nullopt;
    return std::string(value->AsString());
}

}  // namespace

ServerCache::ServerCache() : ServerCache(nullptr, {}) {}

ServerCache::ServerCache(Clock deviceClock) : ServerCache(nullptr, std::move(deviceClock)) {}

// `server` may be null: the cache then uses its own time offset, saves no queue entries and drops
// saved requests with a warning. An empty clock is replaced by the system clock, so m_deviceClock
// can be called without a check.
ServerCache::ServerCache(IServerCacheOwner* server, Clock deviceClock)
    : m_server(server),
      m_deviceClock(deviceClock ? std::move(deviceClock) : Clock(SystemEpochMills)) {}

// ---- records --------------------------------------------------------------------------------

std::shared_ptr<CacheItem> ServerCache::NewItem(DocumentPtr document) const {
    auto item = std::make_shared<CacheItem>();
    item->objectData = std::move(document);
    item->createdTime = m_deviceClock();
    return item;
}

// Adds the item if the id is free; otherwise it returns the entry already held, with false, and
// leaves that entry untouched. Insertions and removals go through here, EraseObject and
// ClearObjects so that the map and its index stay in step.
std::pair<ServerCache::ObjectMap::iterator, bool> ServerCache::EmplaceObject(
    std::string_view id, std::shared_ptr<CacheItem> item) {
    if (auto found = m_objectIndex.find(id); found != m_objectIndex.end())
        return {found->second, false};
    // Snapshots and answers come in id order: the end is then the place, found at once.
    auto placed =
        m_cachedObjects.emplace_hint(m_cachedObjects.end(), std::string(id), std::move(item));
    // The index key is a view of the string stored in the map, not of the `id` argument, whose
    // characters may be gone once the caller returns.
    m_objectIndex.emplace(std::string_view(placed->first), placed);
    return {placed, true};
}

// Replaces whatever is held under the id without comparing versions, importance flag included.
// SetCacheItem is the variant that compares. The item is passed on as a copy because it is still
// needed when the id was taken.
void ServerCache::StoreObject(std::string_view id, std::shared_ptr<CacheItem> item) {
    auto [placed, inserted] = EmplaceObject(id, item);
    if (!inserted) placed->second = std::move(item);
}

ServerCache::ObjectMap::iterator ServerCache::EraseObject(ObjectMap::iterator it) {
    // The index entry must go first: its key views the string inside the map entry, which the next
    // line destroys.
    m_objectIndex.erase(std::string_view(it->first));
    return m_cachedObjects.erase(it);
}

void ServerCache::ClearObjects() {
    // Index before map, for the same reason as in EraseObject.
    m_objectIndex.clear();
    m_cachedObjects.clear();
}

// Gives null for an unknown id. An item that is found may still have no document, so callers check
// objectData as well.
std::shared_ptr<CacheItem> ServerCache::GetObject(std::string_view id) const {
    auto found = m_objectIndex.find(id);
    return found == m_objectIndex.end() ? nullptr : found->second->second;
}

// Returns the item made here. When SetCacheItem decides to keep the held document, that is a
// different item from the one in the cache.
std::shared_ptr<CacheItem> ServerCache::SetObject(const std::string& id, DocumentPtr document) {
    std::shared_ptr<CacheItem> item = NewItem(std::move(document));
    SetCacheItem(id, item);
    return item;
}

void ServerCache::SetCacheItem(const std::string& id, std::shared_ptr<CacheItem> item) {
    if (!item) return;
    auto [found, inserted] = EmplaceObject(id, item);
    if (inserted) return;
    std::shared_ptr<CacheItem>& held = found->second;
    if (held == item) return;
    // An item without a document does not count as newer, so it cannot push out a held record.
    const bool newer = item->objectData ? item->objectData->IsNewer(held->objectData.get()) : false;
    if (newer) {
        // Importance belongs to the cache entry rather than to the arriving document; without this
        // line a refreshed record would lose the flag that makes Clear keep it.
        item->isImportant = held->isImportant;
        held = std::move(item);
    } else {
        // The held document stays but its age restarts, so GetObjectWithinTimeout counts from this
        // latest arrival.
        held->createdTime = item->createdTime;
    }
}

void ServerCache::SetCacheItemImportant(std::string_view id, bool important) {
    if (auto item = GetObject(id)) item->isImportant = important;
}

std::vector<ServerCache::DocumentPtr> ServerCache::SearchCache(
    const CacheSearchCriteria& criteria) {
    std::vector<DocumentPtr> matches;
    for (auto& [id, item] : m_cachedObjects) {
        if (item->objectData && criteria.Matches(*item->objectData)) {
            matches.push_back(item->objectData);
        }
    }
    return matches;
}

std::int64_t ServerCache::GetServerAdjustedEpochTimeMills() const {
    // The owner's offset takes precedence; m_serverTimeOffset counts only when there is no owner.
    return m_deviceClock() + (m_server ? m_server->GetUTCOffset() : m_serverTimeOffset);
}

std::shared_ptr<CacheItem> ServerCache::GetObjectWithinTimeout(std::string_view id,
                                                               std::int64_t timeoutMs) const {
    auto item = GetObject(id);
    // Both times come from the device clock, so the server offset plays no part. The limit is
    // exclusive: with createdTime 1000 and a time-out of 500, the item is returned at 1499 and no
    // longer at 1500.
    if (item && m_deviceClock() - item->createdTime < timeoutMs) return item;
    return nullptr;
}

bool ServerCache::RemoveObject(std::string_view id) {
    auto found = m_objectIndex.find(id);
    if (found == m_objectIndex.end()) return false;
    EraseObject(found->second);
    return true;
}

bool ServerCache::RemoveServerObject(const Document& document) {
    const std::optional<std::string> id = document.GetObjectID();
    return id && RemoveObject(*id);
}

// Unlike GetObject, this runs Populate on the record before handing it out, and gives null when
// the item has no document.
ServerCache::DocumentPtr ServerCache::GetObjectFromCache(std::string_view id) const {
    std::shared_ptr<CacheItem> item = GetObject(id);
    if (!item || !item->objectData) return nullptr;
    item->objectData->Populate();
    return item->objectData;
}

// ---- answers --------------------------------------------------------------------------------

void ServerCache::AddRequest(const std::string& key, HandlerPtr answer) {
    if (!answer) return;
    // An answer already stored under this key is replaced.
    m_requestCache[key] = std::move(answer);
}

ServerCache::HandlerPtr ServerCache::GetRequest(std::string_view key) const {
    auto found = m_requestCache.find(key);
    return found == m_requestCache.end() ? nullptr : found->second;
}

// Builds an answer from the records the request names by id, or returns null so that the caller
// tries its next source.
ServerCache::HandlerPtr ServerCache::CheckForCachedObjects(const std::string& key,
                                                           const Request& request) {
    if (request.cacheObjectIDs.empty()) return nullptr;
    // All or nothing: one absent record ends the attempt. The loop below relies on this pass and
    // dereferences each item unchecked.
    for (const std::string& id : request.cacheObjectIDs) {
        auto item = GetObject(id);
        if (!item || !item->objectData) return nullptr;  // HasAllCacheObjects
    }
    std::vector<DocumentPtr> hits;
    std::vector<DocumentPtr> helpers;
    // The answer is as old as its oldest part, and no newer than now. With now at 5000, records
    // updated at 3000 and 4000 and a dependency at 2500, creationTime ends at 2500.
    std::int64_t creationTime = GetServerAdjustedEpochTimeMills();
    for (const std::string& id : request.cacheObjectIDs) {
        DocumentPtr record = GetObject(id)->objectData;
        const std::optional<std::vector<std::string>> dependencies = record->GetCacheDependecies();
        if (dependencies) {
            for (const std::string& dependency : *dependencies) {
                auto item = GetObject(dependency);
                if (!item || !item->objectData) {
                    // A missing dependency voids the whole answer when the request insists on
                    // dependencies; otherwise it is left out of the helpers.
                    if (request.requireCacheDependencies) return nullptr;
                    continue;
                }
                item->objectData->Populate();
                creationTime = std::min(creationTime, item->objectData->updatedOn);
                helpers.push_back(item->objectData);
            }
        }
        creationTime = std::min(creationTime, record->updatedOn);
        hits.push_back(std::move(record));
    }
    auto answer = std::make_shared<ResponseObjectHandler>(hits, helpers, *this, creationTime);
    // Stored under the request's key, replacing an earlier answer there, so GetRequest finds it
    // from now on.
    m_requestCache[key] = answer;
    return answer;
}

// Looks the answer up by key alone and has it update itself from the cache before it is returned.
// Its age is not checked here.
ServerCache::HandlerPtr ServerCache::CheckForCachedRequest(const std::string& key) {
    HandlerPtr answer = GetRequest(key);
    if (answer) answer->UpdateFromCacheFallback();
    return answer;
}

// Tries three sources in turn: the records the request names, an answer already stored under the
// key, and last a search of all records if the request carries one. Null means that none of them
// had anything.
ServerCache::HandlerPtr ServerCache::GetCachedObjectHandler(const std::string& key,
                                                            const Request& request) {
    HandlerPtr answer = CheckForCachedObjects(key, request);
    if (!answer) answer = CheckForCachedRequest(key);
    const CacheSearchCriteria* hitSearch =
        request.hitCacheSearch ? &*request.hitCacheSearch : nullptr;
    if (answer) {
        // An answer found above is extended by the search only when the criteria ask for it;
        // otherwise it is returned as it is.
        if (hitSearch && hitSearch->includeInServerResponse) {
            answer->SearchCache(hitSearch, request.helperCacheSearch);
        }
        return answer;
    }
    if (!hitSearch) return nullptr;

    std::vector<DocumentPtr> hits = SearchCache(*hitSearch);
    // Helpers alone do not make an answer, so the helper searches are skipped when there is no
    // hit.
    if (hits.empty()) return nullptr;
    std::vector<DocumentPtr> helpers;
    for (const CacheSearchCriteria& criteria : request.helperCacheSearch) {
        std::vector<DocumentPtr> found = SearchCache(criteria);
        helpers.insert(helpers.end(), found.begin(), found.end());
    }
    std::int64_t creationTime = GetServerAdjustedEpochTimeMills();
    for (const std::vector<DocumentPtr>* records : {&hits, &helpers}) {
        // The same rule as in CheckForCachedObjects: the oldest record, hit or helper, sets the
        // age of the answer.
        for (const DocumentPtr& record : *records)
            creationTime = std::min(creationTime, record->updatedOn);
    }
    answer = std::make_shared<ResponseObjectHandler>(hits, helpers, *this, creationTime);
    AddRequest(key, answer);
    return answer;
}

ServerCache::HandlerPtr ServerCache::CreateObjectHandler(
    JsonTable resources, const std::string& key, const Request& request,
    std::optional<std::string> dependantObjectID) {
    auto answer = std::make_shared<ResponseObjectHandler>(std::move(resources), *this);
    // The flag is only ever switched on here; a request that does not ask for disk leaves the
    // handler's own setting alone.
    if (request.cacheToDisk) answer->SetWriteToDisk(true);
    // The cache and the caller share one handler, so the id set on the next line also reaches the
    // stored answer.
    AddRequest(key, answer);
    if (dependantObjectID) answer->SetDeletedDependantObjectID(std::move(dependantObjectID));
    return answer;
}

// Drops what can be fetched again and keeps what is still needed: important items, records tied to
// a queue item, answers marked for disk, and answers whose queue entry has a dependent object.
// NukeLocalCache is the variant without exceptions.
void ServerCache::Clear() {
    // Collected before the loops, so that the queue is walked once instead of once for each
    // answer.
    std::set<std::string, std::less<>> tiedKeys;
    if (m_server) {
        m_server->ForEachQueueItem([&](const IServerCacheOwner::QueueEntry& entry) {
            if (entry.dependantObject) tiedKeys.insert(entry.cacheKey);
        });
    }
    for (auto it = m_cachedObjects.begin(); it != m_cachedObjects.end();) {
        const CacheItem& item = *it->second;
        const bool tied = item.objectData && item.objectData->GetQueueItemDependancy() != nullptr;
        // EraseObject returns the following entry, so the walk goes on safely after a removal and
        // the index is updated with it.
        it = item.isImportant || tied ? std::next(it) : EraseObject(it);
    }
    for (auto it = m_requestCache.begin(); it != m_requestCache.end();) {
        const ResponseObjectHandler& answer = *it->second;
        const bool keep =
            answer.IsImportant() || answer.ShouldWriteToDisk() || tiedKeys.count(it->first) != 0;
        it = keep ? std::next(it) : m_requestCache.erase(it);
    }
}

// Empties both maps, important entries included, and deletes the snapshot files. The owner's queue
// is not touched, and SAVE_FILE is not among the names deleted.
void ServerCache::NukeLocalCache() {
    ClearObjects();
    m_requestCache.clear();
    const fs::path folder = Platform::Paths::PersistentDataPath();
    for (const std::string& name : {std::string(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP), GZipName(1),
                                    GZipName(2), std::string(SAVE_CACHE_SERIALIZED)}) {
        std::error_code ec;
        // For a file that does not exist, remove returns false with no error set; the second test
        // keeps that from being reported as a failure.
        if (fs::remove(folder / name, ec) || !ec) continue;
        Warn(fmt::format("Cache: could not delete {}: {}", name, ec.message()));
    }
}

void ServerCache::PrintImportantItems() const {
    for ([[maybe_unused]] const auto& [id, item] : m_cachedObjects) {
    }
}

// ---- start-up -------------------------------------------------------------------------------

bool ServerCache::InitialiseCache(std::string_view storedVersion, bool requestsFrozen,
                                  const std::vector<std::string>& keptTypes,
                                  std::string_view applicationVersion) {
    // Writes of processes killed half-way leave their temporary files here.
    Platform::AtomicFile::RemoveStaleTemporaries(Platform::Paths::PersistentDataPath());
    const std::string version = applicationVersion.empty()
                                    ? ZBCore::Utils::Application::GetApplicationVersion()
                                    : std::string(applicationVersion);
    // Same version: the cache is loaded as it stands, and false tells the caller that no cleaning
    // took place.
    if (!storedVersion.empty() && storedVersion == version) {
        LoadCache();
        return false;
    }
    // An empty stored version is what marks a new install; any other difference counts as a change
    // of version.
    const bool newInstall = storedVersion.empty();
    if (newInstall) {
        Platform::Prefs::SetString(INSTALLED_ON_VERSION_KEY, version);
    } else if (!Platform::Prefs::HasKey(INSTALLED_ON_VERSION_KEY)) {
        // An installation that has no such record yet gets the version it is coming from, not the
        // new one. Once the key exists, a version change leaves it alone.
        Platform::Prefs::SetString(INSTALLED_ON_VERSION_KEY, storedVersion);
    }
    std::vector<std::string> diffVersions;
    // Diffs are read only for the frozen case, since CleanAndLoadCache applies them in that branch
    // alone.
    if (!newInstall && requestsFrozen) diffVersions = ReadDiffVersions(storedVersion);
    Log(fmt::format("Cache: application version {} after {}; cleaning the cache", version,
                    newInstall ? std::string("a new install") : std::string(storedVersion)));
    CleanAndLoadCache(keptTypes, diffVersions, requestsFrozen);
    return true;
}

// Reads the packaged list, one version per line, and keeps those that the stored version precedes.
// File order is preserved and matters, because CleanAndLoadCache applies the diffs in that order.
// A missing list gives an empty result.
std::vector<std::string> ServerCache::ReadDiffVersions(std::string_view storedVersion) {
    std::vector<std::string> versions;
    const std::optional<std::string> text = Platform::Resources::LoadText(DIFF_VERSIONS);
    if (!text) return versions;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline gives npos: substr then takes all that is left, and the
        // emptied rest ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Stripping '\r' lets a list with Windows line ends work; the blank characters would
        // otherwise become part of the version and of the diff's file name.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty()) continue;
        if (ZBCore::Utils::Application::PrecedesVersion(storedVersion, line)) {
            versions.emplace_back(line);
        }
    }
    return versions;
}

void ServerCache::CleanAndLoadCache(const std::vector<std::string>& keptTypes,
                                    const std::vector<std::string>& diffVersions,
                                    bool requestsFrozen) {
    // With requests frozen the old cache is kept and brought up to date by the packaged diffs,
    // rather than being thrown away.
    if (requestsFrozen) {
        LoadCache();
        for (const std::string& version : diffVersions)
            LoadAndApplyDiff(version);
        WriteOutSerializeCache(false);
        return;
    }

    // From the old snapshot: records of the kept types, and the requests still to be delivered
    // (consent and analytics uploads), which the new version must send all the same.
    const fs::path folder = Platform::Paths::PersistentDataPath();
    std::vector<std::pair<std::string, DocumentPtr>> kept;
    std::vector<Request> undelivered;
    const auto collect = [&](std::optional<CacheSerializer> old) {
        if (!old) return;
        for (auto& entry : old->cacheObjects) {
            const DocumentPtr& record = entry.second;
            const bool keep = record->objectType &&
                              std::find(keptTypes.begin(), keptTypes.end(), *record->objectType) !=
                                  keptTypes.end();
            if (!keep) continue;
            // An id already collected is overwritten, so the file read last wins. Requests are
            // simply appended from both files.
            auto held = std::find_if(kept.begin(), kept.end(),
                                     [&](const auto& other) { return other.first == entry.first; });
            if (held != kept.end()) {
                held->second = record;
            } else {
                kept.emplace_back(entry.first, record);
            }
        }
        for (auto& [name, request] : old->localCache)
            undelivered.push_back(std::move(request));
    };
    // The bzip file is read before the gzip ones, so a record present in both ends up as the gzip
    // version.
    if (Exists(folder / SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP)) {
        collect(GetStreamForBZip(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP));
    }
    if (Exists(folder / GZipName(1)) || Exists(folder / GZipName(2))) {
        collect(GetStreamForGZip(SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP));
    }
    // Must follow the collecting above, because it deletes the files that were just read. With
    // them gone, LoadCache falls through to the packaged data.
    NukeLocalCache();
    LoadCache();
    // After loading, so that a kept record replaces a packaged one with the same id.
    SaveObjectsKeptFromCache(kept);
    for (Request& request : undelivered)
        QueueSavedRequest(std::move(request));
    // Written on this thread, so the attempt to save is over before start-up goes on.
    WriteOutSerializeCache(false);
}

void ServerCache::LoadAndApplyDiff(const std::string& version) {
    const std::optional<std::string> text =
        Platform::Resources::LoadText(std::string(DIFFS_FOLDER) + version);
    // A version without a diff, or with an empty one, is skipped without a warning.
    if (!text || text->empty()) return;
    bool success = false;
    const JsonValue diff = JSON::JsonDecode(*text, success);
    const JsonTable* table = diff.AsTable();
    if (!success || !table) {
        Warn(fmt::format("Cache: diff {} is not a JSON object; not applied", version));
        return;
    }
    const JsonTable* objects = table->GetTable(CACHED_OBJECTS);
    if (!objects) return;
    for (const auto& [id, value] : *objects) {
        const JsonTable* entry = value.AsTable();
        if (id.empty() || !entry) continue;
        if (auto item = GetObject(id); item && item->objectData) {
            // The held document is changed in place, so its cache item keeps its creation time and
            // importance.
            item->objectData->ParseResponse(*entry, true);
            continue;
        }
        const std::optional<std::string> type = TextOf(*entry, Document::OBJECT_TYPE);
        std::unique_ptr<Document> record =
            type ? ServerObjectFactory::CreateInstance(*type) : nullptr;
        // An entry that names no type, or one the factory cannot create, is skipped and the rest
        // of the diff still applies.
        if (!record) continue;
        record->ParseResponse(*entry, true);
        // Without this mark BuildSnapshot would leave the new record out, and it would be gone
        // after the next restart.
        record->SetWriteToDisk();
        StoreObject(id, NewItem(DocumentPtr(std::move(record))));
    }
}

// Stores the records under their old ids as fresh items, so their age starts again and they
// replace what LoadCache brought in.
void ServerCache::SaveObjectsKeptFromCache(std::vector<std::pair<std::string, DocumentPtr>>& kept) {
    for (auto& [id, record] : kept) {
        record->SetWriteToDisk();
        StoreObject(id, NewItem(record));
    }
}

// ---- writing --------------------------------------------------------------------------------

CacheSerializer ServerCache::BuildSnapshot() {
    CacheSerializer snapshot;
    // Only requests still to be delivered: one that was answered must not be sent again after a
    // restart (the queue keeps finished entries until a quiet tick).
    if (m_server) {
        int n = 0;
        m_server->ForEachQueueItem([&](const IServerCacheOwner::QueueEntry& entry) {
            if (!entry.request.retryRequestFromDisk || !IsActive(entry.status)) return;
            // The number advances only for entries that are saved, so the names run on without
            // gaps: "_0", "_1" and so forth.
            snapshot.localCache.emplace_back(std::string(SAVED_REQUEST) + "_" + std::to_string(n++),
                                             entry.request);
        });
    }
    for (auto& [key, answer] : m_requestCache) {
        if (!answer->ShouldWriteToDisk()) continue;
        answer->PrepareForSerialize();
        answer->StuffCache();
        snapshot.cacheRequests.emplace_back(key, answer);
    }
    for (auto& [id, item] : m_cachedObjects) {
        const DocumentPtr& record = item->objectData;
        if (!record || !record->ShouldWriteToDisk()) continue;
        const Document& document = *record;
        // The lookup goes by the object's runtime class, not by its objectType text; a class
        // unknown to the factory is left out of the snapshot.
        if (!ServerObjectFactory::GetObjectType(std::type_index(typeid(document)))) continue;
        snapshot.cacheObjects.emplace_back(id, record);
    }
    return snapshot;
}

// Owner-only: whoever can change the file can make the client send signed calls.
bool ServerCache::WriteSnapshotFile(const fs::path& folder, const std::vector<std::uint8_t>& graph,
                                    WriteOrder& order, std::uint64_t number, bool rotate) {
    // Held for the whole write, so two snapshots cannot be rotating the same files at once.
    std::lock_guard hold(order.lock);
    // Numbers are given out when a snapshot is taken, but background writes may finish in another
    // order. If 5 and 6 are issued and 6 is written first, `written` is 6 and the late 5 is
    // skipped. That counts as success, since newer data is already on disk.
    if (number <= order.written) {
        Platform::Log::Info("cache", "snapshot {} not written: the newer snapshot {} is on disk",
                            number, order.written);
        return true;
    }
    try {
        std::optional<std::vector<std::uint8_t>> file = CacheSerializer::Compress(graph);
        if (!file) throw std::runtime_error("the snapshot could not be compressed");
        constexpr auto OWNER_ONLY = Platform::AtomicFile::Mode::OwnerOnly;
        const bool written =
            rotate ? Platform::AtomicFile::WriteKeepingPrevious(
                         folder / GZipName(1), folder / GZipName(2), *file, OWNER_ONLY)
                   : Platform::AtomicFile::Write(folder / GZipName(1),
                                                 std::span<const std::uint8_t>(*file), OWNER_ONLY);
        if (!written) throw std::runtime_error("the file could not be written");
        // Set after the file is in place, so a failed write leaves the mark where it was.
        order.written = number;
        return true;
    } catch (const std::exception& e) {
        Platform::Log::Error("cache", "Failed to serialize. Reason: {}", e.what());
        return false;
    }
}

// Saves the cache now or in the background. With `threaded`, true means the write was handed over,
// not that it succeeded; without it, or when no runner exists, the result is that of the write
// itself and a failure is reported to the owner.
bool ServerCache::WriteOutSerializeCache(bool threaded) {
    CacheSerializer snapshot = BuildSnapshot();
    // Whatever happens below, gz1 is then the newest readable generation.
    m_fileToLoad = 1;
    const fs::path folder = Platform::Paths::PersistentDataPath();
    if (threaded) {
        ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
        if (runner) {
            // Serialize and the number are evaluated here, on the calling thread. The background
            // step receives plain bytes and does not read the live cache, which may change
            // meanwhile.
            runner->Run(EnumProcesFileCacheWrite(folder, snapshot.Serialize(), m_writeOrder,
                                                 ++m_writeOrder->issued, !m_newestUnreadable));
            m_newestUnreadable = false;
            return true;
        }
        // Quitting: no routine runs any more, so the file step runs here.
    }
    if (ProcessFileCacheWrite(folder, snapshot)) return true;
    const std::string vendorId = m_server ? m_server->GetVendorId() : std::string();
    const std::string playerId = m_server ? m_server->GetPlayerId() : std::string();
    const std::string line =
        "WriteOutSerializeCache failed, vendorID: " + vendorId + ", playerID: " + playerId;
    ZBCore::Debugger::Error(line, SharedSystems::SERVER_CACHE);
    if (m_server) m_server->ReportCacheWriteFailure(line, "WriteOutSerializeCache");
    return false;
}

bool ServerCache::ProcessFileCacheWrite(const fs::path& folder, const CacheSerializer& snapshot) {
    // Takes a number as the background path does, so an earlier background write that is still
    // pending finds itself outdated and is skipped.
    const bool written = WriteSnapshotFile(folder, snapshot.Serialize(), *m_writeOrder,
                                           ++m_writeOrder->issued, !m_newestUnreadable);
    // Cleared only after a successful write: while the unreadable file is still in place, the next
    // attempt must not rotate it over the good one either.
    if (written) m_newestUnreadable = false;
    return written;
}

// Runs the file step on another thread and resumes when it is done. The arguments are taken by
// value because the routine outlives the call that started it; the shared `order` keeps the lock
// and the counter alive for as long as the write needs them.
Engine::Routine ServerCache::EnumProcesFileCacheWrite(fs::path folder,
                                                      std::vector<std::uint8_t> graph,
                                                      std::shared_ptr<WriteOrder> order,
                                                      std::uint64_t number, bool rotate) {
    // Shared between the routine and the worker's lambda; it is read only after the wait, when the
    // worker has finished with it.
    auto succeeded = std::make_shared<bool>(false);
    ZBCore::Utils::WaitForThreadedTask write(
        [folder = std::move(folder), graph = std::move(graph), order, number, succeeded, rotate] {
            *succeeded = WriteSnapshotFile(folder, graph, *order, number, rotate);
        });
    co_await write;
    if (*succeeded) SaveSuccess();
}

// ---- reading --------------------------------------------------------------------------------

std::string ServerCache::GetFileToLoad(const std::string& name) {
    // A stored choice works once: 1 or 2 selects that generation, -1 means no choice, and another
    // value such as 3 is reported and ignored.
    const std::int32_t chosen = Platform::Prefs::GetInt(FILE_TO_LOAD, -1);
    if (chosen != -1) {
        if (chosen == 1 || chosen == 2) {
            m_fileToLoad = chosen;
        } else {
            Warn(fmt::format("Cache: {} names generation {}; ignored", FILE_TO_LOAD, chosen));
        }
        // Without this reset the second attempt in GetStreamForGZip would be sent back to the
        // generation that had just failed.
        Platform::Prefs::SetInt(FILE_TO_LOAD, -1);
    }
    return name + std::to_string(m_fileToLoad);
}

void ServerCache::FailedLoad() {
    // Switches to the other generation: 1 becomes 2, and 2 becomes 1.
    m_fileToLoad = m_fileToLoad == 1 ? 2 : 1;
}

std::optional<CacheSerializer> ServerCache::ReadSnapshotFile(const fs::path& path,
                                                             bool compressed) {
    // A missing file is normal and gives nullopt without a warning; the failures further down are
    // each logged with their path.
    if (!Exists(path)) return std::nullopt;
    // Ties the cap on reading a file to the serializer's own limit, so changing one without the
    // other stops the build.
    static_assert(Platform::FileCaps::BACKEND_CACHE.maxBytes ==
                  CacheSerializer::MAX_SNAPSHOT_BYTES);
    std::optional<std::vector<std::uint8_t>> bytes =
        Platform::AtomicFile::ReadBytes(path, Platform::FileCaps::BACKEND_CACHE);
    if (!bytes) {
        Warn(fmt::format("Cache: {} is unreadable or over its cap; not read", path.string()));
        return std::nullopt;
    }
    std::string error;
    if (compressed) {
        bytes = CacheSerializer::Decompress(*bytes, &error);
        if (!bytes) {
            Warn(fmt::format("Cache: {} is damaged: {}", path.string(), error));
            return std::nullopt;
        }
    }
    std::optional<CacheSerializer> snapshot = CacheSerializer::Deserialize(*bytes, *this, &error);
    if (!snapshot) Warn(fmt::format("Cache: {} is damaged: {}", path.string(), error));
    return snapshot;
}

std::optional<CacheSerializer> ServerCache::GetStreamForGZip(const std::string& name) {
    const fs::path folder = Platform::Paths::PersistentDataPath();
    // Two attempts cover both generations, whichever comes first. If both fail, the two switches
    // cancel out and m_fileToLoad is back at its starting value, for example 1, 2, 1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string file = GetFileToLoad(name);
        std::optional<CacheSerializer> snapshot = ReadSnapshotFile(folder / file, true);
        if (snapshot) return snapshot;
        // An absent first generation is not a damaged one, hence the Exists test. The flag makes
        // the next save overwrite the bad file instead of moving it over the second generation.
        if (file == GZipName(1) && Exists(folder / file)) m_newestUnreadable = true;
        FailedLoad();
    }
    return std::nullopt;
}

std::optional<CacheSerializer> ServerCache::GetStreamForBZip(const std::string& name) {
    return ReadSnapshotFile(Platform::Paths::PersistentDataPath() / name, true);
}

std::optional<CacheSerializer> ServerCache::GetStreamForBinary(const std::string& name) {
    return ReadSnapshotFile(Platform::Paths::PersistentDataPath() / name, false);
}

void ServerCache::LoadCache() {
    const fs::path folder = Platform::Paths::PersistentDataPath();
    const bool anyFile = Exists(folder / SAVE_CACHE_SERIALIZED) ||
                         Exists(folder / SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP) ||
                         Exists(folder / GZipName(1)) || Exists(folder / GZipName(2));
    // The JSON form is the last resort, used when there is neither a snapshot file nor a packaged
    // snapshot.
    if (!anyFile && !Platform::Resources::Exists(PACKAGED_SNAPSHOT)) {
        LoadCacheJSON();
        return;
    }
    LoadCacheSerialized();
}

// Goes from the newest format to the oldest and takes the first file that decodes completely;
// nothing enters the cache before that. Returns false when the packaged snapshot is needed but
// cannot be used.
bool ServerCache::LoadCacheSerialized() {
    const fs::path folder = Platform::Paths::PersistentDataPath();
    std::optional<CacheSerializer> snapshot;
    bool hadFile = false;
    // Every file is tried, each read and decoded whole, before any is given up.
    if (Exists(folder / GZipName(1)) || Exists(folder / GZipName(2))) {
        hadFile = true;
        snapshot = GetStreamForGZip(SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP);
    }
    if (!snapshot && Exists(folder / SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP)) {
        hadFile = true;
        snapshot = GetStreamForBZip(SAVE_CACHE_SERIALIZED_COMPRESSED_BZIP);
    }
    if (!snapshot && Exists(folder / SAVE_CACHE_SERIALIZED)) {
        hadFile = true;
        snapshot = GetStreamForBinary(SAVE_CACHE_SERIALIZED);
    }
    // Files existed but none could be decoded. They are removed so that the next start does not
    // fail on them again.
    if (!snapshot && hadFile) {
        Warn(
            "Cache: no cache file could be read; they are deleted and the packaged snapshot "
            "is loaded");
        NukeLocalCache();
        if (!Platform::Resources::Exists(PACKAGED_SNAPSHOT)) return LoadCacheJSON();
    }
    // Reached both when there was no file at all and when the files on disk were unusable.
    if (!snapshot) {
        const std::optional<std::vector<std::uint8_t>> packaged =
            Platform::Resources::LoadBytes(PACKAGED_SNAPSHOT);
        if (!packaged) return false;
        std::string error;
        std::optional<std::vector<std::uint8_t>> graph =
            CacheSerializer::Decompress(*packaged, &error);
        if (graph) snapshot = CacheSerializer::Deserialize(*graph, *this, &error);
        if (!snapshot) {
            ZBCore::Debugger::Error(
                fmt::format("Cache: the packaged snapshot is damaged ({}); the cache stays empty",
                            error),
                SharedSystems::SERVER_CACHE);
            return false;
        }
    }
    // Records go in before answers, so HandlePostDeserialize is given a cache that already holds
    // them.
    ReadInCachedObjectsSerialized(snapshot->cacheObjects);
    ReadInLocalCacheSerialized(snapshot->localCache);
    ReadInCachedRequestsSerialized(snapshot->cacheRequests);
    LoadSuccess();
    return true;
}

void ServerCache::ReadInCachedObjectsSerialized(
    std::vector<std::pair<std::string, DocumentPtr>>& objects) {
    // Room for the whole snapshot at once, which avoids repeated rehashing while it is filled.
    m_objectIndex.reserve(m_objectIndex.size() + objects.size());
    for (auto& [id, record] : objects) {
        // Marked again after loading, as BuildSnapshot saves only records that carry the mark.
        record->SetWriteToDisk();
        StoreObject(id, NewItem(record));
    }
}

void ServerCache::ReadInLocalCacheSerialized(
    std::vector<std::pair<std::string, Request>>& requests) {
    for (auto& [name, request] : requests)
        QueueSavedRequest(std::move(request));
}

void ServerCache::ReadInCachedRequestsSerialized(
    std::vector<std::pair<std::string, HandlerPtr>>& answers) {
    for (auto& [key, answer] : answers) {
        answer->HandlePostDeserialize(*this);
        // Set again so that the answer is part of the next snapshot too, and Clear keeps it.
        answer->SetWriteToDisk(true);
        m_requestCache[key] = answer;
    }
}

void ServerCache::QueueSavedRequest(Request request) {
    // Makes BuildSnapshot save the request again while it is still active, so it survives further
    // restarts. Requests from the JSON queue get the mark here as well.
    request.retryRequestFromDisk = true;
    if (!m_server) {
        Warn(fmt::format("Cache: no queue for the saved request to {}; dropped",
                         request.urlOverride.empty() ? request.endpoint : request.urlOverride));
        return;
    }
    m_server->QueueSavedRequest(std::move(request));
}

bool ServerCache::LoadCacheJSON() {
    std::optional<std::string> text = Platform::AtomicFile::Read(
        Platform::Paths::PersistentDataPath() / SAVE_FILE, Platform::FileCaps::BACKEND_CACHE);
    // The file on disk comes first; the packaged text is used when that file cannot be read.
    if (!text) text = Platform::Resources::LoadText(PACKAGED_JSON);
    if (!text) return false;
    bool success = false;
    const JsonValue value = JSON::JsonDecode(*text, success);
    const JsonTable* table = value.AsTable();
    if (!success || !table) {
        Warn("Cache: the legacy JSON cache is not a JSON object; not read");
        return false;
    }
    // Each section is optional. The result is true once the text is a JSON object, even if it
    // holds none of the three.
    if (const JsonTable* objects = table->GetTable(CACHED_OBJECTS)) ReadInCachedObjects(*objects);
    if (const JsonTable* queue = table->GetTable(CACHED_QUEUE)) ReadInLocalCache(*queue);
    if (const JsonTable* requests = table->GetTable(CACHED_REQUESTS)) {
        ReadInCachedRequests(*requests);
    }
    return true;
}

void ServerCache::ReadInCachedObjects(const JsonTable& objects) {
    for (const auto& [id, value] : objects) {
        const JsonTable* entry = value.AsTable();
        if (!entry) continue;
        const std::optional<std::string> type = TextOf(*entry, Document::OBJECT_TYPE);
        std::unique_ptr<Document> record =
            type ? ServerObjectFactory::CreateInstance(*type) : nullptr;
        if (!record) continue;
        record->ParseResponse(*entry, true);
        record->SetWriteToDisk();
        // The record already held wins here, whereas the snapshot loader replaces it through
        // StoreObject.
        if (GetObject(id)) continue;
        EmplaceObject(id, NewItem(DocumentPtr(std::move(record))));
    }
}

void ServerCache::ReadInLocalCache(const JsonTable& queue) {
    for (const auto& [name, value] : queue) {
        const JsonTable* entry = value.AsTable();
        if (!entry) continue;
        Request request;
        // Without a saved method the Request's default stays; the other missing texts become empty
        // strings.
        request.method = TextOf(*entry, METHOD).value_or(request.method);
        request.endpoint = TextOf(*entry, ENDPOINT).value_or("");
        request.uriObject = TextOf(*entry, URI_OBJECT).value_or("");
        request.action = TextOf(*entry, ACTION).value_or("");
        request.requestHash = TextOf(*entry, REQUEST_HASH).value_or("");
        if (const JsonTable* data = entry->GetTable(REQUEST_DATA)) {
            request.requestData.FromHashtable(*data);
        }
        // The offset is the current one; none is read from the saved entry.
        request.utcOffset = m_server ? m_server->GetUTCOffset() : m_serverTimeOffset;
        QueueSavedRequest(std::move(request));
    }
}

void ServerCache::ReadInCachedRequests(const JsonTable& requests) {
    for (const auto& [key, value] : requests) {
        const JsonTable* entry = value.AsTable();
        if (!entry) continue;
        auto answer = std::make_shared<ResponseObjectHandler>(*this);
        answer->LoadFromHashtable(*entry);
        answer->SetWriteToDisk(true);
        // The mark makes Clear keep the answer. The snapshot loader sets just the disk mark
        // itself.
        answer->SetImportant(true);
        m_requestCache[std::string(key)] = std::move(answer);
    }
}

// ---- callbacks ------------------------------------------------------------------------------

void ServerCache::CachedRequestSuccess(const HandlerPtr&) {}

void ServerCache::CachedRequestFailed(const JsonTable&) {}

void ServerCache::SaveSuccess() {}

void ServerCache::LoadSuccess() {}

}  // namespace ZBServer
