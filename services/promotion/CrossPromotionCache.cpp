/*
 * Keeps downloaded promotion videos as files in the data folder, with a list in memory that is
 * mirrored to a JSON file. CacheVideo starts a routine that waits for the HTTP answer, and Store
 * then writes the video, adds its record and saves the list. Look-ups go through IsVideoCached,
 * which checks the record against the disk and drops it when the file has gone. Init should run
 * before the first CacheVideo, since loading replaces the records in memory. CleanOutDates is the
 * step that ages records out, and it runs only when called.
 */
#include "services/promotion/CrossPromotionCache.h"

#include "core/Utils/CoroutineHelper.h"
#include "core/Utils/Encryption.h"
#include "core/WebResources/WebResourcesManager.h"
#include "core/json/JsonList.h"
#include "core/json/JsonSerializer.h"
#include "core/json/JsonTable.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/video/VideoPlayer.h"
#include "settings/GameSettings.h"
#include "settings/SettingsSections.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace ZBCrossPromotion::CrossPromotion {

namespace fs = std::filesystem;

namespace {

constexpr const char* LOG = "cross-promotion";

using ZBCore::WebResources::WebResourcesManager;

bool IsValidFormat(std::string_view format) {
    return WebResourcesManager::IsValidFormat(format);
}

// The address without its query, for log lines (a query may carry a signature).
std::string_view WithoutQuery(std::string_view address) {
    return address.substr(0, address.find_first_of("?#"));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

fs::path DataFolder() {
    return Platform::Paths::PersistentDataPath().lexically_normal();
}

fs::path ListFile() {
    // The + 1 skips the constant's leading slash. Appending a path that starts with a slash would
    // replace the data folder instead of extending it.
    return DataFolder() / (CrossPromotionCache::LIST_PATH + 1);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A routine's request that it still waits for is cancelled when the routine goes.
struct CancelUnlessDone {
    std::shared_ptr<Platform::HttpRequest> request;
    ~CancelUnlessDone() {
        // Stopping a suspended routine destroys its locals, which brings a request still in flight
        // here. After a normal finish the request is done and nothing is cancelled.
        if (request && !request->isDone()) request->Cancel();
    }
};

}  // namespace

CrossPromotionCache::CrossPromotionCache(CrossPromotionInputs inputs)
    : m_inputs(CrossPromotionInputs::Completed(std::move(inputs))) {}

CrossPromotionCache::~CrossPromotionCache() {
    ForgetRoutines();
    if (!ZBCore::Utils::CoroutineHelper::Exist()) return;
    // Each download routine holds a raw pointer to this cache, so one left running would resume on
    // a destroyed object.
    for (const auto& handle : m_routines) {
        if (handle.IsRunning()) ZBCore::Utils::CoroutineHelper::Instance()->Stop(handle);
    }
}

std::string CrossPromotionCache::FormatOf(std::string_view url) {
    return WebResourcesManager::FormatOf(url);
}

bool CrossPromotionCache::IsFetchable(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

std::optional<std::string> CrossPromotionCache::ComposeVideoPath(std::string_view url,
                                                                 std::string_view format) {
    if (!IsValidFormat(format)) {
        Platform::Log::Warning(LOG, "'{}' is not a video extension; no file for it", format);
        return std::nullopt;
    }
    const fs::path folder = DataFolder();
    // VIDEO_PATH is a file name prefix, not a folder: an mp4 address gives crossPromoCachedVideo,
    // then the hash, then ".mp4", directly in the data folder. Equal addresses with equal formats
    // therefore share one file.
    const fs::path path =
        (folder / (std::string(VIDEO_PATH + 1) + ZBCore::Utils::Encryption::CalculateMD5Hash(url) +
                   "." + std::string(format)))
            .lexically_normal();
    // Normalising first resolves any ".." in the text, so comparing the parent folder catches a
    // name that would climb out or land in a subfolder.
    if (path.parent_path() != folder) {
        Platform::Log::Error(LOG, "video path {} leaves the data folder; refused", path.string());
        return std::nullopt;
    }
    return path.string();
}

std::optional<std::string> CrossPromotionCache::GetVideoPath(const std::string& url) const {
    for (const CPCacheData& data : m_knowUrls) {
        // Uses the format kept in the record, so a stored file is still found if FormatOf's rule
        // for the address changes later.
        if (data.URL == url) return ComposeVideoPath(data.URL, data.format);
    }
    return std::nullopt;
}

void CrossPromotionCache::LoadListFromDisk() {
    const fs::path listPath = ListFile();
    std::error_code ec;
    if (!fs::exists(listPath, ec)) return;
    // Records are gathered here and replace m_knowUrls only after the whole file has been read, so
    // a file that breaks off halfway never leaves a partial list.
    std::vector<CPCacheData> loaded;
    bool readable = false;
    if (const auto text =
            Platform::AtomicFile::Read(listPath, Platform::FileCaps::DOWNLOAD_CACHE_LIST)) {
        bool success = false;
        const JsonValue root = ZBCore::Utils::JsonSerializer::JsonDecode(*text, success);
        const JsonList* list = success ? root.AsList() : nullptr;
        // An empty JSON list counts as readable and gives an empty cache. A failed read, text that
        // does not decode and a root of another type all leave this false.
        readable = list != nullptr;
        for (std::size_t i = 0; readable && i < list->Size(); ++i) {
            const JsonTable* entry = (*list)[i].AsTable();
            const JsonValue* url = entry ? entry->Find("URL") : nullptr;
            const JsonValue* timeStamp = entry ? entry->Find("timeStamp") : nullptr;
            const JsonValue* format = entry ? entry->Find("format") : nullptr;
            if (!url || !url->IsString() || !timeStamp || !timeStamp->IsInteger() || !format ||
                !format->IsString()) {
                // A record of the wrong shape condemns the whole file, whereas a well-formed
                // record with an unusable address or extension is skipped on its own below.
                readable = false;
                break;
            }
            CPCacheData data{std::string(url->AsString()), timeStamp->GetLong(),
                             std::string(format->AsString())};
            // Checks only that a path can be built, not that the file exists; IsVideoCached finds
            // a missing file at the next look-up.
            if (!IsFetchable(data.URL) || !ComposeVideoPath(data.URL, data.format)) {
                Platform::Log::Warning(LOG, "the video list names {} as '{}'; record dropped",
                                       WithoutQuery(data.URL), data.format);
                continue;
            }
            loaded.push_back(std::move(data));
        }
    }
    if (!readable) {
        Platform::Log::Warning(LOG, "the video list {} is damaged; deleted, starting empty",
                               listPath.string());
        fs::remove(listPath, ec);
        m_knowUrls.clear();
        return;
    }
    m_knowUrls = std::move(loaded);
}

bool CrossPromotionCache::SaveListToDisk() {
    JsonList list;
    list.Reserve(m_knowUrls.size());
    for (const CPCacheData& data : m_knowUrls) {
        // The keys and value types must match what LoadListFromDisk demands. A renamed key would
        // make the next load treat the file as damaged and delete it.
        list.Add(
            JsonTable{{"URL", data.URL}, {"timeStamp", data.timeStamp}, {"format", data.format}});
    }
    const auto text = ZBCore::Utils::JsonSerializer::JsonEncode(JsonValue(std::move(list)));
    if (!text || !Platform::AtomicFile::Write(ListFile(), *text)) {
        Platform::Log::Error(LOG, "the video list could not be written");
        return false;
    }
    return true;
}

void CrossPromotionCache::CacheVideo(const std::string& url) {
    if (url.empty()) return;
    // Passing true renews the time of a cached video. If the record's file has vanished, this call
    // drops the record and returns false, so the video is downloaded again.
    if (IsVideoCached(url, true)) return;
    if (!IsFetchable(url)) {
        Platform::Log::Warning(LOG, "video address {} is not http or https; not fetched",
                               WithoutQuery(url));
        return;
    }
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    if (!runner) return;  // quitting
    Platform::VideoPlayer::ExpectMp4();
    // Finished handles are cleared before the new one is added, so the vector does not grow with
    // each download of the session.
    ForgetRoutines();
    m_routines.push_back(runner->Run(DownloadVideo(this, url, FormatOf(url))));
}

// The address and format are taken by value because the coroutine outlives the call that started
// it, and references to the caller's strings would dangle after the first wait.
Engine::Routine CrossPromotionCache::DownloadVideo(CrossPromotionCache* self, std::string url,
                                                   std::string format) {
    auto& downloading = self->m_downloadingVideos;
    // An address already in flight ends this second routine before it sends anything, so two
    // routines never write the same file.
    if (std::find(downloading.begin(), downloading.end(), url) != downloading.end()) co_return;
    downloading.push_back(url);
    const CancelUnlessDone guard{std::make_shared<Platform::HttpRequest>("GET", url)};
    guard.request->SetMaxBodyBytes(MAX_VIDEO_BYTES);
    Platform::HttpClient::Send(guard.request);
    // The condition holds its own share of the request, so it does not depend on the guard's
    // lifetime.
    auto finished = Engine::WaitUntil{[request = guard.request] { return request->isDone(); }};
    co_await finished;

    const Platform::HttpRequest& request = *guard.request;
    // The transport error is looked at first, since a response code means something only when an
    // answer arrived.
    if (!request.error().empty()) {
        Platform::Log::Warning(LOG, "download of {} failed: {}", WithoutQuery(url),
                               request.error());
    } else if (request.responseCode() < 200 || request.responseCode() > 299) {
        Platform::Log::Warning(LOG, "download of {} answered HTTP {}; not cached",
                               WithoutQuery(url), request.responseCode());
    } else {
        self->Store(url, format, request.body());
    }
    // Reached after success and failure alike, so an address whose download failed can be tried
    // again by a later CacheVideo.
    if (const auto it = std::find(downloading.begin(), downloading.end(), url);
        it != downloading.end())
        downloading.erase(it);
}

void CrossPromotionCache::Store(const std::string& url, const std::string& format,
                                const std::vector<std::uint8_t>& body) {
    const auto path = ComposeVideoPath(url, format);
    if (!path) return;
    // The file is written before the list changes, so a failed write adds no record and leaves an
    // existing one as it was.
    if (!Platform::AtomicFile::Write(*path, std::span<const std::uint8_t>(body))) return;
    // Removing the old record before adding the new one keeps one record for each address.
    std::erase_if(m_knowUrls, [&](const CPCacheData& data) { return data.URL == url; });
    m_knowUrls.push_back({url, m_inputs.epochSeconds(), format});
    // A failed save keeps the record in memory until the next one succeeds.
    SaveListToDisk();
}

// More than a query: a record whose file is missing is removed and the list saved, so later
// look-ups miss at once.
bool CrossPromotionCache::IsVideoCached(const std::string& url, bool updateTimeStamp) {
    const auto it = std::find_if(m_knowUrls.begin(), m_knowUrls.end(),
                                 [&](const CPCacheData& data) { return data.URL == url; });
    if (it == m_knowUrls.end()) return false;
    const auto path = ComposeVideoPath(it->URL, it->format);
    if (!path || !FileExists(*path)) {
        RemoveUrlFromCachedList(url);
        return false;
    }
    if (updateTimeStamp) {
        it->timeStamp = m_inputs.epochSeconds();
        // Saved at once, so the renewed time survives a restart and the next clean-up counts from
        // this use.
        SaveListToDisk();
    }
    return true;
}

std::optional<std::string> CrossPromotionCache::GetCachedVideo(const std::string& url) {
    // Passes false, so asking for the file to play does not extend its life; CacheVideo does that.
    if (!IsVideoCached(url, false)) return std::nullopt;
    auto path = GetVideoPath(url);
    if (!path || !FileExists(*path)) return std::nullopt;
    return path;
}

void CrossPromotionCache::RemoveUrlFromCachedList(const std::string& url) {
    std::erase_if(m_knowUrls, [&](const CPCacheData& data) { return data.URL == url; });
    SaveListToDisk();
}

void CrossPromotionCache::DeleteFromDisk(const std::string& url) {
    if (!IsVideoCached(url, false)) return;
    const auto path = GetVideoPath(url);
    std::error_code ec;
    if (path && FileExists(*path)) fs::remove(*path, ec);
}

void CrossPromotionCache::CalculateExpireDate() {
    const auto settings = m_inputs.settings();
    const auto* section = settings ? settings->crossPromotionSettings.get() : nullptr;
    const std::int64_t expireMillis = section ? section->videoCacheExpireTime : 0;
    // The setting is in milliseconds and the result in seconds, never below three days. A setting
    // of 604800000 gives 604800, while 3600000 (one hour) is under the 259200000 limit and gives
    // 259200. Missing settings count as 0 and also give the minimum.
    m_expireTimeSeconds = expireMillis < MIN_EXPIRE_TIME_SECONDS * 1000 ? MIN_EXPIRE_TIME_SECONDS
                                                                        : expireMillis / 1000;
}

void CrossPromotionCache::CleanOutDates() {
    CalculateExpireDate();
    const std::int64_t now = m_inputs.epochSeconds();
    bool removed = false;
    // Walks from the back, so erasing record i moves only records already visited. With three
    // records i takes 2, 1 and 0, and the test before the decrement ends the loop without
    // wrapping.
    for (std::size_t i = m_knowUrls.size(); i-- > 0;) {
        // An age equal to the limit is kept: with 259200, a record 259200 seconds old stays and
        // one of 259201 goes. A time stamp in the future gives a negative age and stays too.
        if (m_expireTimeSeconds >= now - m_knowUrls[i].timeStamp) continue;
        if (const auto path = ComposeVideoPath(m_knowUrls[i].URL, m_knowUrls[i].format)) {
            std::error_code ec;
            fs::remove(*path, ec);
        }
        m_knowUrls.erase(m_knowUrls.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    // One save after the loop covers all removals, and an unchanged list is not rewritten.
    if (removed) SaveListToDisk();
}

void CrossPromotionCache::ForgetRoutines() {
    std::erase_if(m_routines, [](const Engine::RoutineHandle& h) { return !h.IsRunning(); });
}

}  // namespace ZBCrossPromotion::CrossPromotion
