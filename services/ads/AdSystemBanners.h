#pragma once

#include "platform/engine/Routine.h"
#include "services/ads/AdSystemBase.h"
#include "services/ads/BannerTypes.h"

#include <memory>

namespace ZBAds {

// The banner format: keeps one banner on screen while the game wants banners. It waits before
// the first load and after every failure, doubling the wait each time until a banner loads
// (which resets it to AD_RELOAD_WAIT_TIME), never loads while an interstitial or rewarded ad is
// on screen, and records banner clicks and expansions. One wait runs at a time.
class AdSystemBanners final : public AdSystemBase {
public:
    static constexpr const char* SYSTEM_NAME = "Banners";
    static constexpr float AD_RELOAD_WAIT_TIME = 5.0f;

    AdSystemBanners() : AdSystemBase(SYSTEM_NAME) {}
    ~AdSystemBanners() override;

    using AdSystemBase::Initialise;
    // Runs once: a second call is ignored.
    void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo) override;
    void ProductsStateUpdated() override { LoadBanner(); }
    void SetAdsEnabled(bool enabled) override;

    // The banner switch; an equal flag does nothing.
    void EnableBannerAds(bool enabled);
    bool BannersEnabled() const { return m_bannerAdsEnabled; }

    // Each does nothing without a provider.
    void SetBannerSizeToRegular() { SetBannerSize(BannerSize::REGULAR); }
    void SetBannerSizeToRectangular() { SetBannerSize(BannerSize::RECTANGULAR); }
    void SetBannerSize(BannerSize size);
    void SetBannerPosition(BannerPosition position);

    // Re-evaluates the banner: the first time with a provider it starts the first wait; later it
    // asks for a banner while banners are on and ads enabled, and removes it otherwise.
    void LoadBanner();

    float AdReloadTime() const { return m_adReloadTime; }
    bool IsWaiting() const { return m_loadWait.IsRunning(); }
    bool BannerLoadingOrShowing() const { return m_bannerLoadingOrShowing; }
    bool BannerLoaded() const { return m_bannerLoaded; }

protected:
    std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const override;
    void DealProviderAd() override { m_adsProvider->DealBanners(); }
    std::shared_ptr<ZBAnalytics::Analytics::AdSchema> GetNewAdSchema(bool isXPromo) override;

private:
    void Subscribe();
    void Unsubscribe();
    // Starts the load wait unless one is running: each would double the next wait.
    void StartLoadWait();
    void StopLoadWait();
    Engine::Routine LoadWaitRoutine();

    void OnLoaded();
    void OnLoadFailed();
    void OnDismissed();

    bool m_bannerAdsEnabled = false;
    bool m_bannerLoadingOrShowing = false;
    bool m_bannerLoaded = false;
    bool m_firstTimeBannerInit = true;
    float m_adReloadTime = AD_RELOAD_WAIT_TIME;
    Engine::RoutineHandle m_loadWait;
};

}  // namespace ZBAds
