/*
 * Loads pictures by address or file path and hands them to callbacks as sprites. Request tries the
 * pictures still alive in memory, then a recent file in the disk cache, then the network; a cached
 * file that cannot be used leads back to the download. Each load registers under its cancel key
 * and the hash of its address, and whoever removes that entry earns the right to call back, so a
 * cancelled load stays silent. Disk work shares a counter of slots. The registry, memory cache and
 * counter are static and used without a lock.
 */
#include "core/Utils/WebImage.h"

#include "core/Utils/CoroutineHelper.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/HttpClient.h"
#include "platform/device/ImageDecoder.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <system_error>

namespace ZBCore::Utils {

namespace fs = std::filesystem;

namespace {

constexpr const char* LOG = "web-image";

// FNV-1a: the same value for the same bytes in every run.
std::uint32_t StableHash32(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // The cast stops a signed char from being sign-extended, which would change the hash for
        // bytes from 0x80 up.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::string_view WithoutQuery(std::string_view address) {
    // Without a "?" or "#" the search gives npos and substr keeps the whole address.
    return address.substr(0, address.find_first_of("?#"));
}

Platform::ImageLimits Limits(std::size_t maxBytes) {
    Platform::ImageLimits limits;
    limits.maxBytes = maxBytes;
    limits.maxSide = WebImage::MAX_IMAGE_SIDE;
    limits.maxPixels = WebImage::MAX_IMAGE_PIXELS;
    return limits;
}

// The picture in `bytes`, or none with the reason in `error`.
Engine::UI::SpritePtr Decode(std::span<const std::uint8_t> bytes, std::size_t maxBytes,
                             std::string& error) {
    auto image = Platform::ImageDecoder::Decode(bytes, Limits(maxBytes), &error);
    if (!image) return nullptr;
    auto sprite =
        Engine::UI::Sprite::FromPixels(image->width, image->height, std::move(image->pixels));
    if (!sprite) error = "the decoded picture has the wrong size";
    return sprite;
}

// A request the routine still waits for is cancelled if the routine is stopped.
struct CancelUnlessDone {
    std::shared_ptr<Platform::HttpRequest> request;
    // Runs when the routine's frame is destroyed, which covers a stopped routine and also the
    // timeout return in GetImage; a finished request is left alone.
    ~CancelUnlessDone() {
        if (request && !request->isDone()) request->Cancel();
    }
};

}  // namespace

// What a disk-cache read falls back to: the download it stood in for.
struct WebImage::Download {
    std::string url;
    ProgressCallback progress;
    // -1.0 stands for no time limit; GetImage compares with exactly this value.
    double requestTimeout = -1.0;
};

namespace {

// One of the disk slots, given back once (also when the routine holding it is stopped).
class IOSlot {
public:
    IOSlot(int& counter, const std::uint64_t& generation)
        : m_counter(counter), m_generation(generation), m_taken(generation) {
        ++m_counter;
    }
    ~IOSlot() { Release(); }
    // A copy would give the same slot back twice.
    IOSlot(const IOSlot&) = delete;
    IOSlot& operator=(const IOSlot&) = delete;
    void Release() {
        // Reset sets the counter to zero and raises the generation. A slot taken before that must
        // not be subtracted afterwards, or the counter would fall to -1 and let one operation too
        // many through.
        if (m_held && m_taken == m_generation) --m_counter;
        m_held = false;
    }

private:
    int& m_counter;
    const std::uint64_t& m_generation;
    std::uint64_t m_taken;
    bool m_held = true;
};

}  // namespace

std::uint64_t WebImage::GetHashCodeInt64(std::string_view input) {
    // The two halves are hashed separately to fill 64 bits: for five bytes, the first two give the
    // upper 32 bits and the last three the lower. The result also names the cache file, so another
    // formula would no longer find the files already on disk.
    const auto half = static_cast<std::size_t>(static_cast<double>(input.size()) * 0.5);
    const std::uint64_t upper = StableHash32(input.substr(0, half));
    const std::uint64_t lower = StableHash32(input.substr(half));
    return (upper << 32) | lower;
}

// Request reads and SaveImage writes through this one path, so both must use the same key.
fs::path WebImage::DiskCachePath(std::uint64_t key) {
    return fs::path(Platform::Paths::TemporaryCachePath().string() + "/CACHE" +
                    std::to_string(key));
}

double WebImage::CacheTimeoutSeconds() {
    double limit = DEFAULT_CACHE_TIMEOUT;
    if (auto* settings = Ziroduzi::GameSettings()) {
        if (const auto view = settings->GetCoreSettings(); view && view->webImageSettings) {
            // The setting can only lengthen the default timeout; a smaller value has no effect.
            limit = std::max(limit,
                             static_cast<double>(view->webImageSettings->imageCacheTimeout / 1000));
        }
    }
    return limit;
}

void WebImage::Run(Engine::Routine routine) {
    // With no CoroutineHelper instance there is nothing to run the routine, and the caller is not
    // told.
    if (CoroutineHelper* runner = CoroutineHelper::Instance()) runner->Run(std::move(routine));
}

void WebImage::Request(std::string url, SuccessCallback successCallback,
                       FailedCallback failedCallback, ProgressCallback progressCallback,
                       std::string cancelKey, double requestTimeout) {
    // The prefix goes on before hashing, so a short address and its full form share one key and
    // one cache file.
    if (m_prefixURL && url.find("http") == std::string::npos) url = *m_prefixURL + url;
    const std::uint64_t key = GetHashCodeInt64(url);
    // A cancel key is required: with an empty one the call ends here without any callback.
    if (cancelKey.empty()) return;

    if (const auto it = s_cachedImages.find(key); it != s_cachedImages.end()) {
        // The cache holds weak references, so this succeeds only while something else still keeps
        // the sprite alive. The callbacks then run inside this call, before Request returns, and
        // nothing is registered.
        if (auto texture = it->second.weakReference.lock()) {
            if (progressCallback) progressCallback({1.0f, true});
            if (successCallback) successCallback({std::move(texture), true});
            return;
        }
    }

    const fs::path path = DiskCachePath(key);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        const auto written = fs::last_write_time(path, ec);
        // If the file's time cannot be read, the file is passed over and the picture is
        // downloaded.
        if (!ec) {
            const double age =
                std::chrono::duration<double>(fs::file_time_type::clock::now() - written).count();
            // An older file is left in place; a successful download writes to the same path.
            if (age < CacheTimeoutSeconds()) {
                // The progress callback travels with the fallback because the disk read itself
                // reports no progress.
                auto download = std::make_shared<Download>(
                    Download{url, std::move(progressCallback), requestTimeout});
                Run(LoadImageFromDiskInternal(path, key, std::move(successCallback),
                                              std::move(failedCallback), std::move(cancelKey),
                                              std::move(download)));
                return;
            }
        }
    }
    Run(GetImage(std::move(url), key, std::move(successCallback), std::move(progressCallback),
                 std::move(failedCallback), std::move(cancelKey), false, requestTimeout));
}

void WebImage::LoadImageFromDisk(std::string filePath, SuccessCallback successCallback,
                                 FailedCallback failedCallback, ProgressCallback,
                                 std::string cancelKey) {
    const std::uint64_t key = GetHashCodeInt64(filePath);
    for (auto at = filePath.find("file://"); at != std::string::npos;
         at = filePath.find("file://", at))
        filePath.erase(at, 7);
    // The null download means there is no address to fall back to, so a failure goes to the failed
    // callback.
    Run(LoadImageFromDiskInternal(filePath, key, std::move(successCallback),
                                  std::move(failedCallback), std::move(cancelKey), nullptr));
}

Engine::Routine WebImage::GetImage(std::string url, std::uint64_t key, SuccessCallback success,
                                   ProgressCallback progress, FailedCallback failed,
                                   std::string cancelKey, bool imageOnDisk, double requestTimeout) {
    const CancelUnlessDone guard{std::make_shared<Platform::HttpRequest>("GET", url)};
    Platform::HttpRequest& request = *guard.request;
    // The limit has to be set before the request is sent.
    request.SetMaxBodyBytes(MAX_SIZE_BYTES);
    Platform::HttpClient::Send(guard.request);
    // No handle is registered, so CancelRequest only drops the entry. The routine carries on
    // without calling success or failed, and a picture that arrives is still cached.
    AddRequest(cancelKey, key, nullptr);
    double timer = 0.0;
    // Awaited objects are named locals here, in keeping with the rule given in
    // WaitForThreadedTask.h.
    auto next = Engine::NextFrame{};
    co_await next;
    while (true) {
        timer += Engine::Time::deltaTime();
        if (progress) progress({request.downloadProgress(), request.isDone()});
        // Checked before the timeout, so a request that finishes in the frame its time runs out
        // still counts.
        if (request.isDone()) {
            std::string error = request.error();
            // A completed transfer with a status outside 200 to 299 is a failure too, and its body
            // is not decoded.
            if (error.empty() && (request.responseCode() < 200 || request.responseCode() > 299))
                error = "HTTP " + std::to_string(request.responseCode());
            Engine::UI::SpritePtr texture;
            if (error.empty()) texture = Decode(request.body(), MAX_SIZE_BYTES, error);
            if (!texture) {
                Platform::Log::Warning(LOG, "image {} failed: {}", WithoutQuery(url), error);
                // RemoveRequest has to come first: it returns false after a cancel, and `failed`
                // is then not called.
                if (RemoveRequest(cancelKey, key) && failed) failed(error);
                co_return;
            }
            FinaliseTexture(key, texture, success, cancelKey);
            if (!imageOnDisk) {
                // Stores the bytes as received, not the decoded pixels, so a later disk load
                // decodes them again. The success callback has already run and does not wait for a
                // disk slot.
                auto save = SaveImage(
                    std::make_shared<const std::vector<std::uint8_t>>(request.body()), key);
                co_await save;
            }
            RemoveRequest(cancelKey, key);
            co_return;
        }
        // The timer adds up frame times from the first frame after sending. Returning here also
        // cancels the request through `guard`.
        if (requestTimeout != -1.0 && timer > requestTimeout) {
            if (RemoveRequest(cancelKey, key) && failed) failed(TIMEOUT_ERROR);
            co_return;
        }
        auto wait = Engine::NextFrame{};
        co_await wait;
    }
}

Engine::Routine WebImage::LoadImageFromDiskInternal(fs::path filePath, std::uint64_t key,
                                                    SuccessCallback success, FailedCallback failed,
                                                    std::string cancelKey,
                                                    std::shared_ptr<Download> download) {
    // Registered before waiting for a slot, so a cancel while it waits holds.
    AddRequest(cancelKey, key, nullptr);
    // There is no await between leaving this loop and taking the slot, so no other routine can
    // take it in between.
    while (s_IO_OperationsCounter >= MAX_IO_OPERATIONS_PER_FRAME) {
        auto wait = Engine::WaitForEndOfFrame{};
        co_await wait;
    }
    IOSlot slot(s_IO_OperationsCounter, s_generation);

    std::string error;
    Engine::UI::SpritePtr texture;
    if (const auto bytes = Platform::AtomicFile::ReadBytes(filePath, Platform::FileCaps::PICTURE)) {
        // A cached download gets the same size limit as in GetImage; a file the caller named gets
        // the decoder's default.
        texture = Decode(
            *bytes, download ? MAX_SIZE_BYTES : Platform::ImageLimits::DEFAULT_MAX_BYTES, error);
    } else {
        error = "the file cannot be read";
    }
    if (!texture) {
        // Given back early so that the slot is not held while the fallback starts or the failed
        // callback runs.
        slot.Release();
        Platform::Log::Warning(LOG, "image file {} not loaded: {}", filePath.string(), error);
        if (!RemoveRequest(cancelKey, key)) co_return;  // cancelled meanwhile
        if (download) {
            // GetImage registers the same key again, so the download can be cancelled like the
            // disk read before it.
            Run(GetImage(download->url, key, std::move(success), std::move(download->progress),
                         std::move(failed), std::move(cancelKey), false, download->requestTimeout));
        } else if (failed) {
            failed(error);
        }
        co_return;
    }
    FinaliseTexture(key, texture, success, cancelKey);
    // The read above finishes without an await, so the slot is kept until the end of the frame;
    // otherwise it would be free again at once and the counter would limit nothing.
    auto wait = Engine::WaitForEndOfFrame{};
    co_await wait;
}

// The shared pointer keeps the bytes alive in the routine while it waits for a slot.
Engine::Routine WebImage::SaveImage(std::shared_ptr<const std::vector<std::uint8_t>> data,
                                    std::uint64_t key) {
    while (s_IO_OperationsCounter >= MAX_IO_OPERATIONS_PER_FRAME) {
        auto wait = Engine::WaitForEndOfFrame{};
        co_await wait;
    }
    IOSlot slot(s_IO_OperationsCounter, s_generation);
    Platform::AtomicFile::Write(DiskCachePath(key), std::span<const std::uint8_t>(*data));
    auto wait = Engine::WaitForEndOfFrame{};
    co_await wait;
}

void WebImage::FinaliseTexture(std::uint64_t codedURL, const Engine::UI::SpritePtr& tex,
                               const SuccessCallback& successCallback,
                               const std::string& cancelKey) {
    CacheImage image{tex, false, std::chrono::system_clock::now()};
    // The entry is removed before the callback, so the callback may request or cancel under the
    // same key without meeting this load.
    if (RemoveRequest(cancelKey, codedURL)) {
        try {
            if (successCallback) successCallback({tex, false});
        } catch (...) {
            Platform::Log::Warning(LOG, "an image success callback threw; ignored");
        }
    }
    // Reached after a cancel as well: the picture is cached even when nobody is called back.
    AddImageToCache(std::move(image), codedURL);
}

void WebImage::AddRequest(const std::string& key, std::uint64_t codedURL, RequestHandle request) {
    // There is one entry for each pair of key and address; registering the pair again replaces its
    // handle.
    s_onGoingRequests[key][codedURL] = std::move(request);
}

// Returns true only to the caller that actually took the entry out, which is what permits a
// callback. A group left empty is erased too, so finished keys do not pile up.
bool WebImage::RemoveRequest(const std::string& key, std::uint64_t codedURL) {
    const auto group = s_onGoingRequests.find(key);
    if (group == s_onGoingRequests.end()) return false;
    if (group->second.erase(codedURL) == 0) return false;
    if (group->second.empty()) s_onGoingRequests.erase(group);
    return true;
}

void WebImage::CancelRequest(const std::string& key) {
    const auto group = s_onGoingRequests.find(key);
    if (group == s_onGoingRequests.end()) return;
    // The group leaves the registry before any request is cancelled, so code that Cancel may set
    // off finds the key already gone and cannot disturb this loop.
    const auto requests = std::move(group->second);
    s_onGoingRequests.erase(group);
    for (const auto& [codedURL, request] : requests) {
        if (request && !request->isDone()) request->Cancel();
    }
}

bool WebImage::IsRegistered(const std::string& key, std::uint64_t codedURL) {
    const auto group = s_onGoingRequests.find(key);
    return group != s_onGoingRequests.end() && group->second.contains(codedURL);
}

bool WebImage::IsInMemoryCache(std::uint64_t codedURL) {
    const auto it = s_cachedImages.find(codedURL);
    // An entry whose sprite has died stays in the map but does not count as cached.
    return it != s_cachedImages.end() && !it->second.weakReference.expired();
}

void WebImage::AddImageToCache(CacheImage image, std::uint64_t codedURL) {
    const auto it = s_cachedImages.find(codedURL);
    if (it == s_cachedImages.end()) {
        s_cachedImages.emplace(codedURL, std::move(image));
    } else if (it->second.weakReference.expired()) {
        it->second = std::move(image);
    }
}

Engine::Routine WebImage::UpdateImageProgress(RequestHandle webRequest,
                                              ProgressCallback progressCallback, FailedCallback,
                                              bool ignoreFileSize) {
    bool reported = false;
    while (webRequest && !webRequest->isDone()) {
        // A negative length is treated as 0, leaving the bytes received to decide.
        const std::int64_t contentLength = std::max<std::int64_t>(webRequest->contentLength(), 0);
        const std::uint64_t received = webRequest->bytesReceived();
        const bool overTrigger = contentLength > ANALYTICS_TRIGGER_SIZE_DEFAULT ||
                                 received > ANALYTICS_TRIGGER_SIZE_DEFAULT;
        if (overTrigger && !reported) {
            // Set even when analytics is absent, so the event is tried once per routine, not every
            // frame.
            reported = true;
            if (auto* analytics = Ziroduzi::Analytics()) {
                analytics->SendEvent(
                    OVER_SIZE_EVENT,
                    {{"url", webRequest->url()},
                     {"contentLength",
                      static_cast<std::int32_t>(std::min<std::int64_t>(contentLength, INT32_MAX))},
                     {"downloadedBytes", static_cast<std::int64_t>(received)}});
            }
        }
        // Either the announced length or the bytes already received can end the download, so a
        // server that gives no length is still held to the limit. No callback is made here.
        if (!ignoreFileSize && (contentLength > MAX_SIZE_BYTES || received > MAX_SIZE_BYTES)) {
            webRequest->Cancel();
            co_return;
        }
        if (progressCallback)
            progressCallback({webRequest->downloadProgress(), webRequest->isDone()});
        auto wait = Engine::NextFrame{};
        co_await wait;
    }
}

void WebImage::Reset() {
    // Running routines are not stopped, but with their entries gone they no longer call success or
    // failed.
    s_cachedImages.clear();
    s_onGoingRequests.clear();
    s_IO_OperationsCounter = 0;
    m_prefixURL.reset();
    // Belongs with zeroing the counter: it makes slots still held by running routines void.
    ++s_generation;
}

}  // namespace ZBCore::Utils
