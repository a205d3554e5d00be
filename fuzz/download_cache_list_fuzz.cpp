// Arbitrary bytes as each of the two download-cache lists in the data folder (the web-resource
// list and the promotion video list): loading must never crash, a damaged list is deleted and
// the cache starts empty, every entry kept names a file inside its cache folder, and once the list
// was written out and loaded back every later trip gives the same list (a text that is not UTF-8
// is written with replacement characters, once).

#include "ScratchFolder.h"
#include "core/WebResources/WebResourcesManager.h"
#include "platform/device/Paths.h"
#include "services/promotion/CrossPromotionCache.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZBCore::WebResources::WebResourcesManager;
using ZBCrossPromotion::CrossPromotion::CrossPromotionCache;

fs::path Folder() {
    static const fs::path folder = FuzzSupport::ScratchFolder("list");
    return folder;
}

void Write(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool Inside(const std::optional<std::string>& path, const fs::path& folder) {
    return !path || fs::path(*path).lexically_normal().parent_path() == folder.lexically_normal();
}

void WebResourceList(const std::uint8_t* data, std::size_t size) {
    const fs::path list = WebResourcesManager::CACHED_DATA_LIST_PATH();
    Write(list, data, size);
    WebResourcesManager cache;
    cache.Initialise();
    std::error_code ec;
    if (cache.cachedResources().empty() && !fs::exists(list, ec)) return;  // damaged: deleted
    for (const auto& [url, entry] : cache.cachedResources()) {
        if (entry.url != url) std::abort();
        if (!Inside(cache.GetResourcePath(url), WebResourcesManager::CACHED_RESOURCES_PATH()))
            std::abort();
    }
    if (!cache.SaveListToDisk()) std::abort();
    WebResourcesManager again;
    again.Initialise();
    if (!again.SaveListToDisk()) std::abort();
    WebResourcesManager third;
    third.Initialise();
    if (third.cachedResources() != again.cachedResources()) std::abort();
    // No resource file exists, so every look-up drops its entry.
    std::vector<std::string> urls;
    for (const auto& [url, entry] : again.cachedResources())
        urls.push_back(url);
    for (const std::string& url : urls)
        if (again.GetCachedResource(url)) std::abort();
    if (!again.cachedResources().empty()) std::abort();
}

void PromotionVideoList(const std::uint8_t* data, std::size_t size) {
    const fs::path list = Folder() / (CrossPromotionCache::LIST_PATH + 1);
    Write(list, data, size);
    CrossPromotionCache cache;
    cache.Init();
    std::error_code ec;
    if (cache.knownUrls().empty() && !fs::exists(list, ec)) return;  // damaged: deleted
    for (const auto& entry : cache.knownUrls()) {
        if (!CrossPromotionCache::IsFetchable(entry.URL)) std::abort();
        if (!Inside(cache.GetVideoPath(entry.URL), Folder())) std::abort();
    }
    if (!cache.SaveListToDisk()) std::abort();
    CrossPromotionCache again;
    again.Init();
    if (again.knownUrls().size() != cache.knownUrls().size()) std::abort();
    if (!again.SaveListToDisk()) std::abort();
    CrossPromotionCache third;
    third.Init();
    if (third.knownUrls() != again.knownUrls()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Platform::Paths::SetDataDir(Folder());
        return true;
    }();
    (void)ready;
    WebResourceList(data, size);
    PromotionVideoList(data, size);
    return 0;
}
