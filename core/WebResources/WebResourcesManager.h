#pragma once

#include <optional>
#include <string>

namespace ZBCore::WebResources {

// The cache of downloaded files (promotion videos, images, pages).
// Downloads are not in place yet: nothing is cached, so every request
// reports failure at once and every lookup misses.
class WebResourcesManager {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) = 0;
    };

    void Initialise() {}
    void CacheResource(const std::string& url, const std::string& resourceId,
                       IDelegate* del = nullptr);
    bool IsResourceCached(const std::string& url, bool updateTimeStamp = false);
    // The local file of a cached url; none when not cached.
    std::optional<std::string> GetCachedResource(const std::string& url);
};

}  // namespace ZBCore::WebResources
