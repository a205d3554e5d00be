#pragma once

#include "services/ads/AdsProviderBase.h"

#include <optional>
#include <string>
#include <vector>

namespace ZBCore::Services {
class IXPromoManager;
}
namespace ZBGameSettings {
class AdPlacementProviderWaterfall;
}

namespace ZBAds {

// One ad format for the ads manager: the provider chosen for it from the remote waterfall (or
// none), the promotion bid manager and the ads-enabled switch.
class AdSystemBase {
public:
    explicit AdSystemBase(std::string systemName) : m_systemName(std::move(systemName)) {}
    virtual ~AdSystemBase() = default;
    AdSystemBase(const AdSystemBase&) = delete;
    AdSystemBase& operator=(const AdSystemBase&) = delete;

    virtual void Initialise(AdsProviderBase* provider);
    virtual void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo);
    virtual void CoreInitialisationCompleted() {}
    virtual void ProductsStateUpdated() {}
    virtual void SetAdsEnabled(bool enabled) { m_adsEnabled = enabled; }

    // This format's list of the settings document's waterfall, or none without the section.
    std::optional<std::vector<std::string>> GetProvidersWaterfall() const;

    const std::string& SystemName() const { return m_systemName; }
    AdsProviderBase* Provider() const { return m_adsProvider; }
    bool AdsEnabled() const { return m_adsEnabled; }
    bool IsInitialised() const { return m_initialised; }

    // True while an interstitial or rewarded ad is on screen.
    static bool IsAdShowing() { return s_isAdShowing; }
    static inline bool s_isAdShowing = false;

protected:
    virtual std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const = 0;
    virtual void DealProviderAd() = 0;

    void OnAdStarted() { s_isAdShowing = true; }
    void OnAdFinished() { s_isAdShowing = false; }

    bool m_adsEnabled = true;
    std::string m_currentAdLocation;
    AdsProviderBase* m_adsProvider = nullptr;
    ZBCore::Services::IXPromoManager* m_xPromoManager = nullptr;
    bool m_initialised = false;

private:
    std::string m_systemName;
};

}  // namespace ZBAds
