#pragma once

#include "platform/engine/Routine.h"
#include "platform/ui/Sprite.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {
class HttpRequest;
}

namespace ZBCore::Utils {

struct ProgressResponse {
    float progress = 0.0f;  // 0 to 1
    bool isDone = false;
};

// Pictures loaded by address for the user interface, from three places in
// turn: a memory cache of the pictures it made (held weakly: it never keeps
// one alive by itself), a disk cache of downloaded files in the temporary
// cache folder (used while younger than the cache age), and the network.
// Requests are registered under a caller's cancel key and image key, so a
// component can drop the callbacks of its pending loads when it goes
// (BaseBehaviour::ImageRequest, CancelRequests).
//
// At most MAX_IO_OPERATIONS_PER_FRAME disk reads and writes run at once; each
// holds its slot until the end of the frame it finished in. A disk file that
// cannot be read or decoded gives its slot back and the picture is
// downloaded instead. Downloads over MAX_SIZE_BYTES, answers with an HTTP
// error status and pictures over the size limits are failures.
//
// A cancelled request calls neither its success nor its failure callback;
// its load still runs on and fills the caches. Callbacks run on the main
// thread; a success callback's exception is swallowed. Main thread only.
class WebImage {
public:
    static constexpr double DEFAULT_CACHE_TIMEOUT = 4320.0;  // seconds
    static constexpr std::int32_t ANALYTICS_TRIGGER_SIZE_DEFAULT = 204800;
    static constexpr std::int32_t MAX_SIZE_BYTES = 1048576;
    static constexpr int MAX_IO_OPERATIONS_PER_FRAME = 5;
    static constexpr const char* DEFAULT_URL_CANCEL_KEY = "default_url";
    static constexpr const char* DEFAULT_DISK_CANCEL_KEY = "default_disk";
    // Larger pictures are refused before they are decoded.
    static constexpr int MAX_IMAGE_SIDE = 4096;
    static constexpr std::uint64_t MAX_IMAGE_PIXELS = 4096u * 2048u;
    static constexpr const char* TIMEOUT_ERROR = "timeout";
    static constexpr const char* OVER_SIZE_EVENT = "imageOverSizeLimit";

    struct ServerImage {
        Engine::UI::SpritePtr texture;
        bool isCached = false;  // it came from the memory cache
    };
    struct CacheImage {
        std::weak_ptr<const Engine::UI::Sprite> weakReference;
        bool isCached = false;
        std::chrono::system_clock::time_point timeStamp;
    };

    using SuccessCallback = std::function<void(const ServerImage&)>;
    using FailedCallback = std::function<void(const std::string& error)>;
    using ProgressCallback = std::function<void(const ProgressResponse&)>;
    using RequestHandle = std::shared_ptr<Platform::HttpRequest>;

    // Put before relative urls (those without "http").
    static void SetPrefixURL(std::string prefix) { m_prefixURL = std::move(prefix); }

    // Loads the picture at `url`: memory, disk or network. With an empty
    // cancel key nothing is loaded and nothing called. `requestTimeout`
    // (seconds of frame time, -1 for none) fails a download with "timeout".
    static void Request(std::string url, SuccessCallback successCallback,
                        FailedCallback failedCallback = {}, ProgressCallback progressCallback = {},
                        std::string cancelKey = DEFAULT_URL_CANCEL_KEY,
                        double requestTimeout = -1.0);
    // Loads a picture file ("file://" removed from the path), cached in
    // memory under the path as given. A file that cannot be read or decoded
    // calls the failure callback.
    static void LoadImageFromDisk(std::string filePath, SuccessCallback successCallback,
                                  FailedCallback failedCallback = {},
                                  ProgressCallback progressCallback = {},
                                  std::string cancelKey = DEFAULT_DISK_CANCEL_KEY);
    // Forgets every request under the key (their callbacks are not called)
    // and aborts the transfers registered with them.
    static void CancelRequest(const std::string& key);
    // Empties the memory cache; disk files stay.
    static void ClearCache() { s_cachedImages.clear(); }

    // Upper 32 bits: a hash of the first half of the text (the shorter one
    // for odd lengths), lower 32 bits: of the rest. Stable from run to run,
    // since disk-cache file names are made from it.
    static std::uint64_t GetHashCodeInt64(std::string_view input);
    // The temporary cache folder's path followed by "/CACHE" and the key.
    static std::filesystem::path DiskCachePath(std::uint64_t key);
    // How old a disk-cache file may be and still be used, in seconds.
    static double CacheTimeoutSeconds();

    // The steps the loads are made of.
    static void AddRequest(const std::string& key, std::uint64_t codedURL, RequestHandle request);
    static bool RemoveRequest(const std::string& key, std::uint64_t codedURL);
    static void AddImageToCache(CacheImage image, std::uint64_t codedURL);
    static void FinaliseTexture(std::uint64_t codedURL, const Engine::UI::SpritePtr& tex,
                                const SuccessCallback& successCallback,
                                const std::string& cancelKey);
    // Watches a transfer's size: the "imageOverSizeLimit" event once over
    // ANALYTICS_TRIGGER_SIZE_DEFAULT; unless `ignoreFileSize`, the transfer is
    // aborted over MAX_SIZE_BYTES. Nothing starts it in this build.
    static Engine::Routine UpdateImageProgress(RequestHandle webRequest,
                                               ProgressCallback progressCallback,
                                               FailedCallback failCallback, bool ignoreFileSize);

    // For tests and tools.
    static int IOOperationsUnderWay() { return s_IO_OperationsCounter; }
    static bool IsRegistered(const std::string& key, std::uint64_t codedURL);
    static bool IsInMemoryCache(std::uint64_t codedURL);
    static void Reset();

private:
    struct Download;
    static Engine::Routine GetImage(std::string url, std::uint64_t key, SuccessCallback success,
                                    ProgressCallback progress, FailedCallback failed,
                                    std::string cancelKey, bool imageOnDisk, double requestTimeout);
    // `download` is the fallback of a disk-cache read; without one a failed
    // read calls `failed`.
    static Engine::Routine LoadImageFromDiskInternal(std::filesystem::path filePath,
                                                     std::uint64_t key, SuccessCallback success,
                                                     FailedCallback failed, std::string cancelKey,
                                                     std::shared_ptr<Download> download);
    static Engine::Routine SaveImage(std::shared_ptr<const std::vector<std::uint8_t>> data,
                                     std::uint64_t key);
    static void Run(Engine::Routine routine);

    static inline std::map<std::uint64_t, CacheImage> s_cachedImages;
    static inline std::map<std::string, std::map<std::uint64_t, RequestHandle>> s_onGoingRequests;
    static inline int s_IO_OperationsCounter = 0;
    static inline std::optional<std::string> m_prefixURL;
    // Bumped by Reset, so a slot held across a reset is not given back twice.
    static inline std::uint64_t s_generation = 0;
};

}  // namespace ZBCore::Utils
