#include "services/ads/AdSystemBanners.h"

#include "settings/GameSettings.h"

namespace ZBAds {

void AdSystemBanners::Initialise(AdsProviderBase* provider,
                                 ZBCore::Services::IXPromoManager* xPromo) {
    if (m_initialised) return;
    AdSystemBase::Initialise(provider, xPromo);
}

void AdSystemBanners::SetAdsEnabled(bool enabled) {
    m_adsEnabled = enabled;
    if (!enabled && m_adsProvider) m_adsProvider->DestroyBanner();
}

std::optional<std::vector<std::string>> AdSystemBanners::GetWaterfallFromAdsPlacementProvider(
    const ZBGameSettings::AdPlacementProviderWaterfall& section) const {
    return section.banner;
}

void AdSystemBanners::UpdateBanner() {
    if (!m_adsProvider) return;
    if (m_bannersEnabled && m_adsEnabled)
        m_adsProvider->LoadBanner();
    else
        m_adsProvider->DestroyBanner();
}

void AdSystemBanners::SetBannerSize(BannerSize size) {
    if (m_adsProvider) m_adsProvider->SetBannerSize(size);
}

void AdSystemBanners::SetBannerPosition(BannerPosition position) {
    if (m_adsProvider) m_adsProvider->SetBannerPosition(position);
}

}  // namespace ZBAds
