#pragma once

#include "core/Services/IAdsManager.h"
#include "core/Services/IPromotion.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "services/ads/AdSystemBanners.h"
#include "services/ads/AdSystemInterstitials.h"
#include "services/ads/AdSystemRewardVideos.h"
#include "services/ads/AdsInterface.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBAds {

// The one way to advertising, on the persistent object OBJECT_NAME. It owns the interstitial,
// rewarded and banner systems, gives each the provider the remote waterfall names for its
// format (resolved once, at Initialise), and passes the providers the unscaled frame time,
// the pause notices and the player's tracking consent.
class AdsManager final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    static constexpr const char* TYPE_NAME = "ZBAds.AdsManager";
    static constexpr const char* OBJECT_NAME = "AdsManager";

    // Builds the systems and resolves their providers; runs once.
    void Initialise(Engine::Ref<AdsInterface> rvDel, Engine::Ref<AdsInterface> intDel,
                    ZBCore::Services::IXPromoManager* xPromoManager);

    void CoreInitialisationCompleted() override;
    void DoOnApplicationPause(bool isPaused) override;
    bool CanShowIntersitial(const std::string& location) override;
    void TryToShowInterstitial(const std::string& location,
                               std::function<void()> onFinish) override;
    bool CanShowRewardAd(const std::string& location) override;
    void ShowRewardAdAd(const std::string& location,
                        std::function<void(VideoResult)> onFinish) override;
    void EnableBannerAds(bool enabled) override;
    void SetBannerSizeToRegular() override { SetBannerSize(BannerSize::REGULAR); }
    void SetBannerSizeToRectangular() override { SetBannerSize(BannerSize::RECTANGULAR); }
    void SetBannerSize(BannerSize size);
    void SetBannerPosition(BannerPosition position);
    bool IsAdShowing() const override;

    // The consent manager's can-track notice: every provider hears it, one that throws spares
    // the rest.
    void SetConsent(bool canTrack);
    // The store's products or inventory arrived.
    void HandleProductsStateUpdated();
    void SetAdsEnabled(bool enabled);

    AdSystemInterstitials* Interstitials() const { return m_intsSystem.get(); }
    AdSystemRewardVideos* RewardVideos() const { return m_rvsSystem.get(); }
    AdSystemBanners* Banners() const { return m_bannersSystem.get(); }
    const std::vector<AdsProviderBase*>& Providers() const { return m_providers; }

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void RegisterType();

private:
    using ProviderTable = std::map<std::string, std::unique_ptr<AdsProviderBase>>;

    void GetAdSystemProvider(AdSystemBase& system,
                             const std::function<void(AdsProviderBase*)>& receiver);
    AdsProviderBase* ClassifyProvider(const std::optional<std::string>& name);
    void InitializeProvider(AdsProviderBase* provider);

    std::unique_ptr<AdSystemInterstitials> m_intsSystem;
    std::unique_ptr<AdSystemRewardVideos> m_rvsSystem;
    std::unique_ptr<AdSystemBanners> m_bannersSystem;
    std::vector<AdSystemBase*> m_adSystems;
    std::vector<AdsProviderBase*> m_providers;
    ProviderTable m_providerTable;

    Engine::Ref<AdsInterface> m_rvDelegate;
    Engine::Ref<AdsInterface> m_intDelegate;
    ZBCore::Services::IXPromoManager* m_xPromoManager = nullptr;
};

}  // namespace ZBAds
