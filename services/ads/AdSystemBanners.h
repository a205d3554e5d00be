#pragma once

#include "services/ads/AdSystemBase.h"
#include "services/ads/BannerTypes.h"

namespace ZBAds {

// The banner format: the banner switch and the provider's size and position. Until its load
// cycle is connected, switching banners on asks the provider for one and off removes it.
class AdSystemBanners final : public AdSystemBase {
public:
    static constexpr const char* SYSTEM_NAME = "Banners";

    AdSystemBanners() : AdSystemBase(SYSTEM_NAME) {}

    using AdSystemBase::Initialise;
    // Runs once: a second call is ignored.
    void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo) override;
    void SetAdsEnabled(bool enabled) override;

    bool BannersEnabled() const { return m_bannersEnabled; }
    void SetBannersEnabled(bool enabled) { m_bannersEnabled = enabled; }
    // Asks for a banner while banners are on, removes it while off.
    void UpdateBanner();

    // Each does nothing without a provider.
    void SetBannerSize(BannerSize size);
    void SetBannerPosition(BannerPosition position);

protected:
    std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const override;
    void DealProviderAd() override { m_adsProvider->DealBanners(); }

private:
    bool m_bannersEnabled = false;
};

}  // namespace ZBAds
