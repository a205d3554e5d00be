#pragma once

#include "core/Events/AdPlacement.h"
#include "platform/ads/AdMediationSdk.h"
#include "server/Requests/AdsServer.h"
#include "services/ads/AdsProviderBase.h"
#include "services/ads/ExponentialRetry.h"
#include "services/ads/MopubImpressionDataWrapper.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBAds {

// The ad provider over the ad-mediation SDK ("Mopub"), the only one the system has. It
// initialises the SDK with the mediated networks, loads and shows interstitials, rewarded ads
// and banners by ad-unit id, reloads after every show, retries failed loads on the back-off
// schedule, and turns the SDK's events into the provider events the ad systems hear. For the
// loaded interstitial and rewarded ad it keeps the impression data: recorded when loaded, and
// just before a show recorded, uploaded early and raised on MopubEvents. Main thread.
class AdsProviderMoPub : public AdsProviderBase {
public:
    static constexpr const char* PROVIDER_NAME = "Mopub";
    // What a failure to play with no connection is reported as.
    static constexpr std::int32_t NO_INTERNET_ERROR_CODE = 520;
    static constexpr double NO_LOCATION = 99999.0;
    // A load the SDK has not answered in this long (real time) counts as failed, so one silent
    // request cannot leave the format empty for the rest of the run.
    static constexpr float LOAD_DEADLINE_SECONDS = 30.0f;
    static constexpr const char* LOAD_TIMED_OUT = "the ad load was not answered in time";

    // `sdk`: the current SDK when none is given.
    explicit AdsProviderMoPub(std::shared_ptr<Platform::Ads::AdMediationSdk> sdk = nullptr);
    ~AdsProviderMoPub() override;
    AdsProviderMoPub(const AdsProviderMoPub&) = delete;
    AdsProviderMoPub& operator=(const AdsProviderMoPub&) = delete;

    void Init(Engine::GameObject* parent) override;
    std::string GetProviderName() const override { return PROVIDER_NAME; }
    bool IsInterstitialReady() override { return m_initialised && m_isInterstitialReady; }
    void DealInterstial() override;
    void DealRewards() override;
    void DealBanners() override;
    void ShowInterstitial(const std::string& location, ShownAction shown) override;
    bool IsInterstitialPlacementCapped(const std::string&) override { return false; }
    bool IsRewardedVideoAvailable(const std::string&) override {
        return m_initialised && m_isRewardedReady;
    }
    void ShowRewardedVideo(const std::string& location, ShownAction shown) override;
    void OnPause(bool paused) override;
    void Tick(float elapsedSeconds) override;
    void LoadBanner() override;
    void SetBannerPosition(BannerPosition position) override;
    void DestroyBanner() override;
    void SetConsent(bool consented) override;

    // Usable on every device: answers true at once.
    static void CanUseProvider(const std::function<void(bool)>& answer);
    // Puts this provider in the provider registry under PROVIDER_NAME.
    static void Register();

    const MopubImpressionDataWrapper& PendingIntData() const { return m_pendingImpressionDataInt; }
    const MopubImpressionDataWrapper& PendingRVData() const { return m_pendingImpressionDataRV; }
    // The waiting ads' ids and revenue, for the ad records and the promotion's bid race.
    std::string GetPendingInterstitialAdUniqueID() const override {
        return m_pendingImpressionDataInt.GetAdUniqueID();
    }
    std::string GetPendingRewardedAdUniqueID() const override {
        return m_pendingImpressionDataRV.GetAdUniqueID();
    }
    std::optional<double> GetPendingInterstitialRevenue() const override {
        return m_pendingImpressionDataInt.GetMopubData().publisherRevenue;
    }
    std::optional<double> GetPendingRewardedRevenue() const override {
        return m_pendingImpressionDataRV.GetMopubData().publisherRevenue;
    }

    // A reward amount as the placement's integer: truncated, saturated at the integer's
    // limits, NaN as 0.
    static std::int32_t RewardAmount(float amount);

private:
    void SetAdUnitIds();
    void InitMoPub();
    void OnSDKInitialised(const std::string& adUnit);
    // Not the base's LoadInterstitial, which the systems may call and which does nothing here.
    void LoadInterstitialAd();
    void LoadRewardedVideo();
    void SendEarlyRovikImpressionEvent(const MopubImpressionDataWrapper& wrapper);
    template <class Schema>
    void SendCustomImpressionData(const Platform::Ads::ImpressionData& data,
                                  const std::string& uniqueId,
                                  std::optional<std::int64_t> loadTime);
    void SendEarlyImpression(const MopubImpressionDataWrapper& wrapper);

    void OnImpressionTrackedEvent(const std::string& adUnit,
                                  const Platform::Ads::ImpressionData& data);
    void InterstitialReadyEvent(const std::string& adUnit);
    void InterstitialLoadFailedEvent(const std::string& adUnit, const std::string& error);
    void InterstitialAdOpenedEvent(const std::string& adUnit);
    void InterstitialAdClickedEvent(const std::string& adUnit);
    void InterstitialAdClosedEvent(const std::string& adUnit);
    void InterstitialExpiredEvent(const std::string& adUnit);
    void RewardedZembraIntLoaded(const Platform::Ads::ImpressionData& data);
    void RewardedVideoAdLoadedEvent(const std::string& adUnit);
    void RewardedVideoLoadFailedEvent(const std::string& adUnit, const std::string& error);
    void RewardedVideoStartEvent(const std::string& adUnit);
    void RewardedVideoClickedEvent(const std::string& adUnit);
    void RewardedVideoAdShowFailedEvent(const std::string& adUnit, std::int32_t code,
                                        const std::string& error);
    void RewardedVideoAdRewardedEvent(const std::string& adUnit, const std::string& label,
                                      float amount);
    void RewardedVideoAdClosedEvent(const std::string& adUnit);
    void RewardedZembraRVLoaded(const Platform::Ads::ImpressionData& data);
    void LoadedWithData(MopubImpressionDataWrapper& wrapper,
                        const Platform::Ads::ImpressionData& data);

    template <class... A, class F>
    void Listen(Engine::Event<A...>& event, F handler);

    std::shared_ptr<Platform::Ads::AdMediationSdk> m_sdk;
    std::vector<std::function<void()>> m_unsubscribe;

    std::vector<std::string> _interstitialAdUnits;
    std::vector<std::string> _bannerAdUnits;
    std::vector<std::string> _rewardedVideoAdUnits;
    Platform::Ads::MaxAdSize m_bannerSize{320, 50};
    Platform::Ads::AdPosition m_bannerPosition = Platform::Ads::AdPosition::BottomCenter;
    bool m_pendingBannerLoadRequest = false;
    bool m_initialised = false;
    bool m_isInterstitialReady = false;
    bool m_isRewardedReady = false;
    bool m_rewardedVideoLoading = false;
    bool m_rewardAdRewarded = false;
    // Seconds since the unanswered load of each format was asked for; none while none waits.
    std::optional<float> m_interstitialLoadWait;
    std::optional<float> m_rewardedLoadWait;
    std::optional<AdPlacement> m_rewardAdPlacement;
    std::unique_ptr<ExponentialRetry> m_exponentialRetryRV;
    std::unique_ptr<ExponentialRetry> m_exponentialRetryInt;
    std::unique_ptr<ZBServer::Requests::AdsServer> m_adsServer;
    MopubImpressionDataWrapper m_pendingImpressionDataInt;
    MopubImpressionDataWrapper m_pendingImpressionDataRV;
};

}  // namespace ZBAds
