#include "core/WebResources/WebResourcesManager.h"

namespace ZBCore::WebResources {

void WebResourcesManager::CacheResource(const std::string&, const std::string& resourceId,
                                        IDelegate* del) {
    if (del) del->GetWebResourceCacheFinished(resourceId, false);
}

bool WebResourcesManager::IsResourceCached(const std::string&, bool) {
    return false;
}

std::optional<std::string> WebResourcesManager::GetCachedResource(const std::string&) {
    return std::nullopt;
}

}  // namespace ZBCore::WebResources
