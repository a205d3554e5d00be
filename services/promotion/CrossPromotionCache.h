#pragma once

#include "core/WebResources/WebResourcesManager.h"
#include "platform/engine/Routine.h"
#include "services/promotion/CrossPromotionTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCrossPromotion::CrossPromotion {

// One cached promotion video: its address, when it was stored or last asked for (epoch
// seconds), and the extension of its file.
struct CPCacheData {
    std::string URL;
    std::int64_t timeStamp = 0;
    std::string format;

    friend bool operator==(const CPCacheData&, const CPCacheData&) = default;
};

// The location promotions' videos on disk, so that a player starts at once: downloads each
// address once into the persistent data folder, keeps the list of what it holds (a plain JSON
// list, rewritten whole through AtomicFile) with the time each was last used, and purges what
// is older than the settings' expiry. Downloads run as routines on the core's routine helper,
// one step a frame, so the lists need no lock. Only http and https addresses are fetched, at
// most MAX_VIDEO_BYTES, and only a 2xx answer is stored. Every file name is built from the
// MD5 of the address and a checked extension, so nothing lands outside the data folder.
// Main thread only.
class CrossPromotionCache {
public:
    static constexpr std::int64_t MIN_EXPIRE_TIME_SECONDS = 259200;  // three days
    static constexpr const char* LIST_PATH = "/crossPromoCachedList";
    static constexpr const char* VIDEO_PATH = "/crossPromoCachedVideo";
    static constexpr std::size_t MAX_VIDEO_BYTES = 32u * 1024 * 1024;
    // The web-resource cache's rule for a file's format.
    static constexpr std::size_t MAX_FORMAT_LENGTH =
        ZBCore::WebResources::WebResourcesManager::MAX_FORMAT_LENGTH;
    static constexpr const char* DEFAULT_FORMAT =
        ZBCore::WebResources::WebResourcesManager::DEFAULT_FORMAT;

    explicit CrossPromotionCache(CrossPromotionInputs inputs = {});
    // Stops the downloads still running; their requests are cancelled.
    ~CrossPromotionCache();
    CrossPromotionCache(const CrossPromotionCache&) = delete;
    CrossPromotionCache& operator=(const CrossPromotionCache&) = delete;

    void Init() { LoadListFromDisk(); }
    // Replaces the list with the file's when there is one; a missing file keeps the list. A
    // damaged file is logged and deleted and the list starts empty; a record whose address
    // or extension could not be fetched or stored is dropped.
    void LoadListFromDisk();
    // False (logged) when the file could not be written.
    bool SaveListToDisk();

    // Makes sure the address's video gets downloaded (a cached one only has its time
    // refreshed). An empty or non-http(s) address is not fetched.
    void CacheVideo(const std::string& url);
    bool IsVideoCached(const std::string& url, bool updateTimeStamp);
    // The local file of a cached address, or none.
    std::optional<std::string> GetCachedVideo(const std::string& url);
    // The file of the address's first record, or none (no record, or a refused extension).
    std::optional<std::string> GetVideoPath(const std::string& url) const;
    // None when the extension is not letters and digits (up to MAX_FORMAT_LENGTH) or the
    // path would leave the data folder.
    static std::optional<std::string> ComposeVideoPath(std::string_view url,
                                                       std::string_view format);
    void RemoveUrlFromCachedList(const std::string& url);
    // Deletes a cached address's file; its record goes at its next look-up.
    void DeleteFromDisk(const std::string& url);

    void CalculateExpireDate();
    // Drops the records (and files) older than the expiry.
    void CleanOutDates();

    // The extension of the address's last path segment (no query or fragment), or
    // DEFAULT_FORMAT when it has none that may name a file.
    static std::string FormatOf(std::string_view url);
    // http:// or https:// (any case).
    static bool IsFetchable(std::string_view url);

    const std::vector<CPCacheData>& knownUrls() const { return m_knowUrls; }
    const std::vector<std::string>& downloadingVideos() const { return m_downloadingVideos; }
    std::int64_t expireTimeSeconds() const { return m_expireTimeSeconds; }

private:
    static Engine::Routine DownloadVideo(CrossPromotionCache* self, std::string url,
                                         std::string format);
    void Store(const std::string& url, const std::string& format,
               const std::vector<std::uint8_t>& body);
    void ForgetRoutines();

    CrossPromotionInputs m_inputs;
    std::vector<CPCacheData> m_knowUrls;
    std::vector<std::string> m_downloadingVideos;
    std::int64_t m_expireTimeSeconds = MIN_EXPIRE_TIME_SECONDS;
    std::vector<Engine::RoutineHandle> m_routines;
};

}  // namespace ZBCrossPromotion::CrossPromotion
