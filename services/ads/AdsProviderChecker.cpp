/*
 * Asks the named providers one at a time, in list order, through the usability check each has
 * registered. A no moves the index on to the next name; a yes, or the end of the list, ends the
 * walk with the callback.
 */
#include "services/ads/AdsProviderChecker.h"

#include "services/ads/AdsProviderRegistry.h"

namespace ZBAds {

void AdsProviderChecker::GetAvailableProvider(std::vector<std::string> providers,
                                              Callback callback) {
    m_providers = std::move(providers);
    m_providerAvailableCallback = std::move(callback);
    m_index = 0;
    if (!m_providers.empty()) CheckProvider(m_providers.front());
}

void AdsProviderChecker::CheckProvider(const std::string& name) {
    const AdsProviderRegistry::Entry* entry = AdsProviderRegistry::Find(name);
    if (!entry || !entry->canUse) {
        ProviderCanUseCallback(false);
        return;
    }
    // A late answer keeps the checker alive; one answer per name counts.
    auto self = weak_from_this().lock();
    // Shared by every copy of the answer function, so a repeated no cannot advance the index
    // twice.
    auto answered = std::make_shared<bool>(false);
    AdsProviderChecker* raw = this;
    entry->canUse([self, raw, answered](bool canUse) {
        if (*answered) return;
        *answered = true;
        raw->ProviderCanUseCallback(canUse);
    });
}

void AdsProviderChecker::ProviderCanUseCallback(bool canUse) {
    if (canUse) {
        if (m_providerAvailableCallback)
            m_providerAvailableCallback(m_providers[static_cast<std::size_t>(m_index)]);
        return;
    }
    // With two names, the first no makes the index 1 and asks the second; another no makes it 2,
    // the list size, and nullopt is reported.
    ++m_index;
    if (static_cast<std::size_t>(m_index) < m_providers.size()) {
        CheckProvider(m_providers[static_cast<std::size_t>(m_index)]);
    } else if (m_providerAvailableCallback) {
        m_providerAvailableCallback(std::nullopt);
    }
}

}  // namespace ZBAds
