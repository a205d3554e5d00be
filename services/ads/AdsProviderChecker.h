#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBAds {

// Walks a waterfall of provider names and reports the first one that can be used (or none
// past the end). Later names are never asked once one answers yes. Providers answer through
// AdsProviderRegistry; an unregistered name is answered no at once.
class AdsProviderChecker : public std::enable_shared_from_this<AdsProviderChecker> {
public:
    using Callback = std::function<void(const std::optional<std::string>& provider)>;

    // An empty list never calls back. Keep the checker alive (shared) until it reports: an
    // answer that comes later holds it.
    void GetAvailableProvider(std::vector<std::string> providers, Callback callback);

private:
    void CheckProvider(const std::string& name);
    void ProviderCanUseCallback(bool canUse);

    std::int32_t m_index = 0;
    Callback m_providerAvailableCallback;
    std::vector<std::string> m_providers;
};

}  // namespace ZBAds
