/*
 * Keeps downloaded files in a local cache and a list of them that survives restarts. A request is
 * first answered from the map of known urls, checked against the file on the disk; otherwise a
 * routine downloads the body, has a worker write the file, and only then enters the url in the map
 * and the list. The order file, then list, means that an interruption between the two leaves an
 * unlisted file, not an entry made for a file never written. The map, the addresses under way and
 * the routine handles are shared without a lock, so only the path, the request and the result flag
 * go to the worker.
 */
#include "core/WebResources/WebResourcesManager.h"

#include "core/Utils/CoroutineHelper.h"
#include "core/Utils/Encryption.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/WaitForThreadedTask.h"
#include "core/json/JsonList.h"
#include "core/json/JsonSerializer.h"
#include "core/json/JsonTable.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace ZBCore::WebResources {

namespace fs = std::filesystem;

namespace {

constexpr const char* LOG = "web-resources";
constexpr const char* LIST_RESOURCES = "resources";

// Plain ranges rather than std::isalnum: the answer does not depend on the locale, and a negative
// char, as in UTF-8 text, is simply refused instead of being undefined behaviour.
bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The address without its query, for log lines (a query may carry a signature).
std::string_view WithoutQuery(std::string_view address) {
    // With no "?" or "#" the search gives npos, and substr then keeps the whole address:
    // "a/b.png?sig=1" becomes "a/b.png", while "a/b.png" stays as it is.
    return address.substr(0, address.find_first_of("?#"));
}

// A routine's request that it still waits for is cancelled when the routine goes.
struct CancelUnlessDone {
    // Shared with the routine's wait condition and the write worker, so the request outlives this
    // guard where one of them still holds it.
    std::shared_ptr<Platform::HttpRequest> request;
    ~CancelUnlessDone() {
        if (request && !request->isDone()) request->Cancel();
    }
};

}  // namespace

// The routines hold a bare pointer to this manager, so the running ones have to be stopped before
// its members go. At shutdown the routine runner may be gone first; then there is nothing to stop
// them with, and Instance is not asked for.
WebResourcesManager::~WebResourcesManager() {
    ForgetRoutines();
    if (!Utils::CoroutineHelper::Exist()) return;
    for (const auto& handle : m_routines) {
        if (handle.IsRunning()) Utils::CoroutineHelper::Instance()->Stop(handle);
    }
}

fs::path WebResourcesManager::CACHED_DATA_LIST_PATH() {
    return Platform::Paths::PersistentDataPath() / CACHED_DATA_LIST_NAME;
}

fs::path WebResourcesManager::CACHED_RESOURCES_PATH() {
    return Platform::Paths::PersistentDataPath() / CACHED_RESOURCES_NAME;
}

// The length is tested before the characters, and the empty text has to be refused by itself,
// because all_of is true for an empty range. Dots and slashes fail the test, which keeps a format
// from adding path segments to a file name.
bool WebResourcesManager::IsValidFormat(std::string_view format) {
    return !format.empty() && format.size() <= MAX_FORMAT_LENGTH &&
           std::all_of(format.begin(), format.end(), IsAsciiAlnum);
}

// "promo/clip.mp4?v=2" loses its query, then its folders, and gives "mp4"; "a.tar.gz" gives "gz".
// The folders are cut off before the dot is looked for, so "v1.2/page" gives "bin" and not
// "2/page". A name ending in a dot has an empty extension and also gives "bin".
std::string WebResourcesManager::FormatOf(std::string_view url) {
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    if (const auto slash = path.rfind('/'); slash != std::string_view::npos)
        path = path.substr(slash + 1);
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return DEFAULT_FORMAT;
    const std::string_view extension = path.substr(dot + 1);
    return IsValidFormat(extension) ? std::string(extension) : std::string(DEFAULT_FORMAT);
}

// Depends on nothing but its arguments and the data folder, so the same url and format lead to the
// same file in a later run. That is why the list stores the format and not a path.
std::optional<std::string> WebResourcesManager::ComposeResourcePath(std::string_view url,
                                                                    std::string_view format) {
    if (!IsValidFormat(format)) {
        Platform::Log::Warning(LOG, "'{}' is not a resource format; no file for it", format);
        return std::nullopt;
    }
    // Both sides of the comparison below are normalised as text, without touching the disk; a "."
    // or ".." left in only one of them would make equal folders look different.
    const fs::path folder = CACHED_RESOURCES_PATH().lexically_normal();
    const fs::path path =
        (folder / (Utils::Encryption::CalculateMD5Hash(url) + "." + std::string(format)))
            .lexically_normal();
    if (path.parent_path() != folder) {
        Platform::Log::Error(LOG, "resource path {} leaves the cache folder; refused",
                             path.string());
        return std::nullopt;
    }
    return path.string();
}

// Looks only at the map and not at the disk, so a path returned here does not prove that the file
// exists; IsResourceCached makes that check.
std::optional<std::string> WebResourcesManager::GetResourcePath(const std::string& url) const {
    const auto it = m_cachedResources.find(url);
    if (it == m_cachedResources.end()) return std::nullopt;
    return ComposeResourcePath(it->second.url, it->second.format);
}

// Besides answering, this repairs the list: an entry whose file is gone, or whose path cannot be
// composed, is erased and the list rewritten. It can therefore change the map, and iterators to
// that entry do not survive the call.
bool WebResourcesManager::IsResourceCached(const std::string& url, bool updateTimeStamp) {
    const auto it = m_cachedResources.find(url);
    if (it == m_cachedResources.end()) return false;
    std::error_code ec;
    // The error_code overload does not throw; a file whose state cannot be read counts as missing.
    // GetResourcePath is const, so the iterator is still valid afterwards.
    if (const auto path = GetResourcePath(url); path && fs::is_regular_file(*path, ec)) {
        if (updateTimeStamp) {
            it->second.timeStamp = Utils::TimeUtils::GetEpochTimeSeconds();
            SaveListToDisk();
        }
        return true;
    }
    m_cachedResources.erase(it);
    SaveListToDisk();
    return false;
}

// The look-up leaves the time stamp alone, so fetching the path does not put off the expiry;
// CacheResource does that.
std::optional<std::string> WebResourcesManager::GetCachedResource(const std::string& url) {
    if (!IsResourceCached(url, false)) return std::nullopt;
    const auto path = GetResourcePath(url);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
    return path;
}

// The order of the checks matters: the cache is asked before the host, so what is already stored
// is served without one. Each early exit reports to the delegate, if there is one, before this
// call returns, so a caller must be ready for the answer inside the call.
void WebResourcesManager::CacheResource(const std::string& url, const std::string& resourceId,
                                        IDelegate* del) {
    if (url.empty()) {
        if (del) del->GetWebResourceCacheFinished(resourceId, false);
        return;
    }
    if (IsResourceCached(url, true)) {
        if (del) del->GetWebResourceCacheFinished(resourceId, true);
        return;
    }
    if (m_baseAddress.empty()) {
        // Offline: no host to ask, and a bare url must never be looked up as a name.
        if (!m_saidNoHost) {
            Platform::Log::Info(LOG, "no content host: {} and later downloads are not made",
                                WithoutQuery(url));
            m_saidNoHost = true;
        }
        if (del) del->GetWebResourceCacheFinished(resourceId, false);
        return;
    }
    Utils::CoroutineHelper* runner = Utils::CoroutineHelper::Instance();
    if (!runner) {  // quitting
        if (del) del->GetWebResourceCacheFinished(resourceId, false);
        return;
    }
    // Finished handles are dropped before a new one is added; otherwise the vector would grow with
    // each download for the manager's whole life.
    ForgetRoutines();
    m_routines.push_back(runner->Run(DownloadResource(this, url, FormatOf(url), resourceId, del)));
}

// The strings are taken by value because the routine's frame must own them across the waits;
// references to the caller's strings could dangle by then. The manager and the delegate are plain
// pointers and have to outlive the routine.
Engine::Routine WebResourcesManager::DownloadResource(WebResourcesManager* self, std::string url,
                                                      std::string format, std::string resourceId,
                                                      IDelegate* del) {
    // Kept as a local, so a base address changed during the download does not stop the entry below
    // from being found and removed at the end.
    const std::string address = self->m_baseAddress + url;
    auto& downloading = self->m_downloadingResources;
    // A second request for the same address leaves here before adding anything, so it must not
    // remove the entry, which belongs to the first one.
    if (std::find(downloading.begin(), downloading.end(), address) != downloading.end()) {
        if (del) del->GetWebResourceCacheFinished(resourceId, false);
        co_return;
    }
    downloading.push_back(address);
    const CancelUnlessDone guard{std::make_shared<Platform::HttpRequest>("GET", address)};
    Platform::HttpClient::Send(guard.request);
    auto finished = Engine::WaitUntil{[request = guard.request] { return request->isDone(); }};
    co_await finished;

    const Platform::HttpRequest& request = *guard.request;
    bool succeeded = false;
    // A transport error is looked at first, as there is no useful status then. Of the statuses,
    // 200 to 299 pass; a 304 or a 404 is not stored.
    if (!request.error().empty()) {
        Platform::Log::Warning(LOG, "download of {} failed: {}", WithoutQuery(address),
                               request.error());
    } else if (request.responseCode() < 200 || request.responseCode() > 299) {
        Platform::Log::Warning(LOG, "download of {} answered HTTP {}; not cached",
                               WithoutQuery(address), request.responseCode());
    } else if (const std::optional<std::string> path = self->PrepareStore(url, format)) {
        // Written on a worker of its own: files whose downloads end together are written side
        // by side, their syncs to the disk together, and a frame that waits for them waits
        // for the slowest, not for the sum.
        auto written = std::make_shared<bool>(false);
        // The worker gets its own copy of the path and shares ownership of the request and the
        // flag, so the body it reads through the span stays alive even if the routine is stopped
        // meanwhile.
        Utils::WaitForThreadedTask write([path = *path, done = guard.request, written] {
            *written =
                Platform::AtomicFile::Write(path, std::span<const std::uint8_t>(done->body()));
        });
        co_await write;
        // A failed write ends the test before Register, so no entry is made for it.
        succeeded = *written && self->Register(url, format);
    }
    // Removed before the delegate is told, so that a delegate which asks for the same url again
    // from its callback is not turned away as a duplicate.
    if (const auto it = std::find(downloading.begin(), downloading.end(), address);
        it != downloading.end())
        downloading.erase(it);
    if (del) del->GetWebResourceCacheFinished(resourceId, succeeded);
}

std::optional<std::string> WebResourcesManager::PrepareStore(const std::string& url,
                                                             const std::string& format) {
    const auto path = ComposeResourcePath(url, format);
    if (!path) return std::nullopt;
    // Owner-only: the page the web view shows and the file given to the video decoder must not
    // be another local user's to swap.
    if (!Platform::Paths::CreateFolders(fs::path(*path).parent_path())) return std::nullopt;
    return path;
}

// An existing entry for the url is replaced, with a new time stamp. If the list cannot be saved
// the entry is taken out again and the download counts as failed, although its file stays on the
// disk.
bool WebResourcesManager::Register(const std::string& url, const std::string& format) {
    m_cachedResources[url] = CacheData{url, Utils::TimeUtils::GetEpochTimeSeconds(), format};
    if (!SaveListToDisk()) {
        // The list on the disk does not name it: neither does the map.
        m_cachedResources.erase(url);
        return false;
    }
    return true;
}

// Only the entry goes; the file is not deleted. The list is rewritten even when the url was not in
// it.
void WebResourcesManager::RemoveUrlFromCachedList(const std::string& url) {
    m_cachedResources.erase(url);
    SaveListToDisk();
}

// All or nothing: entries are collected in a separate map that replaces the current one only after
// the last has passed, so one bad entry rejects the whole list. A missing list file is the normal
// first run and leaves the map as it was.
void WebResourcesManager::LoadListFromDisk() {
    const fs::path listPath = CACHED_DATA_LIST_PATH();
    std::error_code ec;
    if (!fs::exists(listPath, ec)) return;
    std::map<std::string, CacheData> loaded;
    bool readable = false;
    if (const auto text =
            Platform::AtomicFile::Read(listPath, Platform::FileCaps::DOWNLOAD_CACHE_LIST)) {
        bool success = false;
        const JsonValue root = Utils::JsonSerializer::JsonDecode(*text, success);
        const JsonTable* table = success ? root.AsTable() : nullptr;
        const JsonList* list = table ? table->GetList(LIST_RESOURCES) : nullptr;
        // An empty list is readable; a missing one, or a root that is not a table, is damage.
        readable = list != nullptr;
        for (std::size_t i = 0; readable && i < list->Size(); ++i) {
            const JsonTable* entry = (*list)[i].AsTable();
            const JsonValue* url = entry ? entry->Find("url") : nullptr;
            const JsonValue* timeStamp = entry ? entry->Find("timeStamp") : nullptr;
            const JsonValue* format = entry ? entry->Find("format") : nullptr;
            // The format is checked again here because it comes from a file and will end a file
            // name.
            if (!url || !url->IsString() || !timeStamp || !timeStamp->IsInteger() || !format ||
                !format->IsString() || !IsValidFormat(format->AsString())) {
                readable = false;
                break;
            }
            std::string key(url->AsString());
            loaded[key] = CacheData{key, timeStamp->GetLong(), std::string(format->AsString())};
        }
    }
    if (!readable) {
        Platform::Log::Warning(LOG, "the resource list {} is damaged; deleted, starting empty",
                               listPath.string());
        fs::remove(listPath, ec);
        m_cachedResources.clear();
        return;
    }
    m_cachedResources = std::move(loaded);
}

// The map itself is not changed when writing fails. Among the callers here only Register acts on
// the result; for the others the map is then ahead of the file until the next successful save.
bool WebResourcesManager::SaveListToDisk() {
    JsonList list;
    list.Reserve(m_cachedResources.size());
    for (const auto& [url, data] : m_cachedResources) {
        list.Add(
            JsonTable{{"url", data.url}, {"timeStamp", data.timeStamp}, {"format", data.format}});
    }
    const auto text =
        Utils::JsonSerializer::JsonEncode(JsonTable{{LIST_RESOURCES, std::move(list)}});
    if (!text || !Platform::AtomicFile::Write(CACHED_DATA_LIST_PATH(), *text)) {
        Platform::Log::Error(LOG, "the resource list could not be written");
        return false;
    }
    return true;
}

// The age must exceed the limit: with the default of 259200 seconds (3 days) an entry exactly that
// old is kept and one of 259201 is dropped. A time stamp in the future gives a negative age and is
// kept.
void WebResourcesManager::RemoveExpiredResources() {
    const std::int64_t now = Utils::TimeUtils::GetEpochTimeSeconds();
    std::map<std::string, CacheData> kept;
    for (const auto& [url, data] : m_cachedResources) {
        if (now - data.timeStamp <= m_expireTimeSeconds) kept.emplace(url, data);
    }
    // The kept entries are a subset of the old ones, so a different size is enough to show that
    // something was dropped, and an unchanged list is not rewritten.
    const bool dropped = kept.size() != m_cachedResources.size();
    m_cachedResources = std::move(kept);
    if (dropped) SaveListToDisk();
}

// A file already missing makes the look-up drop the entry, and nothing is left to do. Errors of
// the removal are swallowed through ec.
void WebResourcesManager::DeleteFromDisk(const std::string& url) {
    if (!IsResourceCached(url, false)) return;
    const auto path = GetResourcePath(url);
    std::error_code ec;
    if (path && fs::is_regular_file(*path, ec)) fs::remove(*path, ec);
}

// Erases handles of finished routines only; a running one must stay, since the destructor stops it
// through its handle.
void WebResourcesManager::ForgetRoutines() {
    std::erase_if(m_routines, [](const Engine::RoutineHandle& h) { return !h.IsRunning(); });
}

}  // namespace ZBCore::WebResources
