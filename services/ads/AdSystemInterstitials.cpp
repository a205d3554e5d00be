#include "services/ads/AdSystemInterstitials.h"

#include "platform/device/Log.h"
#include "settings/GameSettings.h"

#include <exception>

namespace ZBAds {

void AdSystemInterstitials::Initialise(AdsProviderBase* provider,
                                       ZBCore::Services::IXPromoManager* xPromo,
                                       DelegateSource del) {
    if (m_initialised) return;
    m_delegate = std::move(del);
    m_adsCheckCanShow = std::make_unique<AdsCheckCanShow>();
    AdSystemBase::Initialise(provider, xPromo);
}

std::optional<std::vector<std::string>> AdSystemInterstitials::GetWaterfallFromAdsPlacementProvider(
    const ZBGameSettings::AdPlacementProviderWaterfall& section) const {
    return section.interstitial;
}

bool AdSystemInterstitials::CanShowIntersitial(const std::string& location) {
    if (!m_adsEnabled || !m_adsCheckCanShow) return false;
    if (!m_adsCheckCanShow->CanShowInterstitialAtLocation(location)) return false;
    if (!m_adsProvider || !m_adsProvider->IsInterstitialReady()) return false;
    return !m_adsProvider->IsInterstitialPlacementCapped(location);
}

void AdSystemInterstitials::TryToShowInterstitial(const std::string& location,
                                                  std::function<void()> onFinish) {
    m_currentAdLocation = location;
    const bool paced = m_adsCheckCanShow && m_adsEnabled &&
                       m_adsCheckCanShow->CanShowInterstitialAtLocation(location);
    Platform::Log::Info("Ads", "Interstitial at \"{}\": {}, ended at once", location,
                        paced ? "nothing to show" : "refused by pacing");
    // A caller that throws must not leave the request half-ended.
    if (!onFinish) return;
    try {
        onFinish();
    } catch (const std::exception& e) {
        Platform::Log::Error("Ads", "Interstitial caller at \"{}\" threw: {}", location, e.what());
    } catch (...) {
        Platform::Log::Error("Ads", "Interstitial caller at \"{}\" threw", location);
    }
}

}  // namespace ZBAds
