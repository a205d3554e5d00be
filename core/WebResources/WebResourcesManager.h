#pragma once

#include "platform/engine/Routine.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCore::WebResources {

// The cache of files downloaded from the content-delivery host (promotion
// videos, images, pages), kept in the persistent data folder so they can be
// shown without a network. The host is a setting of the run (the backend's
// files); without one, nothing is downloaded. A resource is named by its url relative to the
// content-delivery base address; its file is the upper-case MD5 of the url,
// ".", and its format (the extension). The list file remembers, per url, when
// it was downloaded or last used and its format; it is rewritten whole after
// every change.
//
// The format is only ever the last path segment's extension (query and
// fragment dropped), letters and digits up to 10 characters, else "bin", and
// every path is checked to stay inside the cache folder: urls come from the
// backend. A download answered with an HTTP error status is a failure, never
// a cached file.
//
// Main thread; downloads run as routines on the shared routine runner and
// are stopped when the manager goes.
class WebResourcesManager {
public:
    static constexpr std::int64_t MIN_EXPIRE_TIME_SECONDS = 259200;
    static constexpr const char* CACHED_DATA_LIST_NAME = "WebResourcesCachedList";
    static constexpr const char* CACHED_RESOURCES_NAME = "WebResourcesCachedData";
    static constexpr const char* DEFAULT_FORMAT = "bin";
    static constexpr std::size_t MAX_FORMAT_LENGTH = 10;

    struct CacheData {
        std::string url;
        std::int64_t timeStamp = 0;  // epoch seconds of the download or the last use
        std::string format;          // extension, without the dot

        friend bool operator==(const CacheData&, const CacheData&) = default;
    };

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) = 0;
    };

    WebResourcesManager() = default;
    ~WebResourcesManager();
    WebResourcesManager(const WebResourcesManager&) = delete;
    WebResourcesManager& operator=(const WebResourcesManager&) = delete;

    // The list file and the folder of downloaded files.
    static std::filesystem::path CACHED_DATA_LIST_PATH();
    static std::filesystem::path CACHED_RESOURCES_PATH();

    void Initialise() { LoadListFromDisk(); }
    // Reports (resourceId, true) at once for a cached url (its time stamp
    // refreshed); otherwise downloads it and reports how that went. An empty
    // url, or one being downloaded already, reports false at once. `del`
    // must outlive the download.
    void CacheResource(const std::string& url, const std::string& resourceId,
                       IDelegate* del = nullptr);
    // A url with an entry whose file exists; a missing file drops the entry.
    bool IsResourceCached(const std::string& url, bool updateTimeStamp = false);
    // The local file of a cached url; none when not cached.
    std::optional<std::string> GetCachedResource(const std::string& url);
    // The file of a url in the list; none for one that is not, or whose
    // listed format would not make a file name inside the cache folder.
    std::optional<std::string> GetResourcePath(const std::string& url) const;
    // The cache folder joined with MD5(url) + "." + format; none when the
    // format is not letters and digits (1 to 10) or the path leaves the folder.
    static std::optional<std::string> ComposeResourcePath(std::string_view url,
                                                          std::string_view format);
    // The format a url's file gets.
    static std::string FormatOf(std::string_view url);
    // Letters and digits, 1 to MAX_FORMAT_LENGTH of them: a format that may end a file name.
    static bool IsValidFormat(std::string_view format);
    void RemoveUrlFromCachedList(const std::string& url);
    // An unreadable or damaged list file is deleted (logged); the cache starts
    // empty and the files already downloaded stay on the disk.
    void LoadListFromDisk();
    // False (logged) when the list file could not be written.
    bool SaveListToDisk();
    // Forgets (but does not delete) resources older than the expiry age.
    void RemoveExpiredResources();
    void SetExpireDate(std::int64_t timeInSeconds) { m_expireTimeSeconds = timeInSeconds; }
    // Deletes a cached url's file; its entry stays until the next look-up.
    void DeleteFromDisk(const std::string& url);

    // Another content-delivery host (a loopback server in tests); an
    // absolute address ending in "/", or empty for none.
    void SetContentDeliveryBaseAddress(std::string baseAddress) {
        m_baseAddress = std::move(baseAddress);
    }
    // The host managers made from now on start with: the configured
    // backend's files, or empty when there is no backend (nothing is
    // downloaded then; what is cached still serves). Main thread only.
    static void SetDefaultContentDeliveryBaseAddress(std::string baseAddress) {
        DefaultBaseAddress() = std::move(baseAddress);
    }
    static const std::string& DefaultContentDeliveryBaseAddress() { return DefaultBaseAddress(); }

    const std::map<std::string, CacheData>& cachedResources() const { return m_cachedResources; }
    // Full addresses (the host and the url) of the downloads under way.
    const std::vector<std::string>& downloadingResources() const { return m_downloadingResources; }
    const std::string& contentDeliveryBaseAddress() const { return m_baseAddress; }

private:
    static Engine::Routine DownloadResource(WebResourcesManager* self, std::string url,
                                            std::string format, std::string resourceId,
                                            IDelegate* del);
    // The file's path with its folder made, or nothing (logged).
    std::optional<std::string> PrepareStore(const std::string& url, const std::string& format);
    // The entry of a file written: in the map and the list on the disk; false when the list
    // could not be written (the map then does not name it either).
    bool Register(const std::string& url, const std::string& format);
    void ForgetRoutines();
    static std::string& DefaultBaseAddress() {
        static std::string s_address;
        return s_address;
    }

    std::map<std::string, CacheData> m_cachedResources;
    std::vector<std::string> m_downloadingResources;
    std::int64_t m_expireTimeSeconds = MIN_EXPIRE_TIME_SECONDS;
    std::string m_baseAddress = DefaultBaseAddress();
    std::vector<Engine::RoutineHandle> m_routines;
    bool m_saidNoHost = false;
};

}  // namespace ZBCore::WebResources
