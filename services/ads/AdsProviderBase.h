#pragma once

#include "core/Events/AdPlacement.h"
#include "core/Events/HubEvent.h"
#include "services/ads/BannerTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
}

namespace ZBAds {

// The bridge between the ad systems and one ad network. The systems call the operations on the
// provider they hold; every provider reports through the one class-wide set of events below, so
// every system hears every provider. The base behaviour of each operation is what a provider
// that does not override it gives: ready, never capped, always available, nothing shown.
class AdsProviderBase {
public:
    using ShownAction = std::function<void()>;

    virtual ~AdsProviderBase() = default;

    virtual void Init(Engine::GameObject* parent) { (void)parent; }
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual std::string GetProviderName() const = 0;
    virtual bool IsInterstitialReady() { return true; }
    virtual void DealInterstial() { m_providingInt = true; }
    virtual void DealRewards() { m_providingRV = true; }
    virtual void DealBanners() { m_providingBanner = true; }
    virtual void ShowInterstitial(const std::string& location, ShownAction shown) {
        (void)location;
        (void)shown;
    }
    virtual bool IsInterstitialPlacementCapped(const std::string& location) {
        (void)location;
        return false;
    }
    virtual bool IsRewardedVideoAvailable(const std::string& location) {
        (void)location;
        return true;
    }
    virtual void ShowRewardedVideo(const std::string& location, ShownAction shown) {
        (void)location;
        (void)shown;
    }
    virtual void OnPause(bool paused) { (void)paused; }
    virtual void Tick(float elapsedSeconds) { (void)elapsedSeconds; }
    virtual void LoadInterstitial() {}
    virtual void LoadBanner() {}
    virtual void SetBannerPosition(BannerPosition position) { (void)position; }
    virtual void SetBannerSize(BannerSize size) { (void)size; }
    virtual void DestroyBanner() {}
    virtual void SetConsent(bool consented) { (void)consented; }

    // The impression id of the loaded interstitial or rewarded ad waiting to show; empty when
    // the provider keeps none. Ad records carry it.
    virtual std::string GetPendingInterstitialAdUniqueID() const { return {}; }
    virtual std::string GetPendingRewardedAdUniqueID() const { return {}; }
    // The publisher revenue of that waiting ad, when its impression data named one: what a
    // promotion ad bids against.
    virtual std::optional<double> GetPendingInterstitialRevenue() const { return std::nullopt; }
    virtual std::optional<double> GetPendingRewardedRevenue() const { return std::nullopt; }

    bool ProvidingInterstitial() const { return m_providingInt; }
    bool ProvidingRewardVideo() const { return m_providingRV; }
    bool ProvidingBanner() const { return m_providingBanner; }

    // ---- class-wide events (main thread; raised synchronously, in subscription order)
    template <class... A>
    using Event = ZBCore::Events::HubEvent<A...>;

    static inline Event<> OnInterstitialAdReadyEvent;
    static inline Event<const std::string&> OnInterstitialAdLoadFailedEvent;
    static inline Event<> OnInterstitialAdShowSucceededEvent;
    static inline Event<const std::string&> OnInterstitialAdShowFailedEvent;
    static inline Event<> OnInterstitialAdClickedEvent;
    static inline Event<> OnInterstitialAdStartedEvent;
    static inline Event<const std::string&> OnInterstitialAdFinishedEvent;
    static inline Event<> OnBannerAdLoadedEvent;
    static inline Event<const std::string&> OnBannerAdLoadFailedEvent;
    static inline Event<> OnBannerAdClickedEvent;
    static inline Event<> OnBannerAdScreenPresentedEvent;
    static inline Event<> OnBannerAdScreenDismissedEvent;
    static inline Event<> OnBannerAdLeftApplicationEvent;
    static inline Event<> OnRewardedVideoAdLoadedEvent;
    static inline Event<> OnRewardedVideoAdStartedEvent;
    static inline Event<const AdPlacement&> OnRewardedVideoAdRewardedEvent;
    static inline Event<std::int32_t, const std::string&> OnRewardedVideoAdShowFailedEvent;
    static inline Event<const AdPlacement&> OnRewardedVideoAdClickedEvent;
    static inline Event<> OnRewardedVideoAdSkippedEvent;

    void OnInterstitialAdReady() { OnInterstitialAdReadyEvent.Raise(); }
    void OnInterstitialAdLoadFailed(const std::string& error) {
        OnInterstitialAdLoadFailedEvent.Raise(error);
    }
    void OnInterstitialAdShowSucceeded() { OnInterstitialAdShowSucceededEvent.Raise(); }
    void OnInterstitialAdShowFailed(const std::string& error) {
        OnInterstitialAdShowFailedEvent.Raise(error);
    }
    void OnInterstitialAdClicked() { OnInterstitialAdClickedEvent.Raise(); }
    void OnInterstitialAdStarted() { OnInterstitialAdStartedEvent.Raise(); }
    void OnInterstitialAdFinished(const std::string& adUnit) {
        OnInterstitialAdFinishedEvent.Raise(adUnit);
    }
    void OnBannerAdLoaded() { OnBannerAdLoadedEvent.Raise(); }
    void OnBannerAdLoadFailed(const std::string& error) { OnBannerAdLoadFailedEvent.Raise(error); }
    void OnBannerAdClicked() { OnBannerAdClickedEvent.Raise(); }
    void OnBannerAdScreenPresented() { OnBannerAdScreenPresentedEvent.Raise(); }
    void OnBannerAdScreenDismissed() { OnBannerAdScreenDismissedEvent.Raise(); }
    void OnBannerAdLeftApplication() { OnBannerAdLeftApplicationEvent.Raise(); }
    void OnRewardedVideoAdLoaded() { OnRewardedVideoAdLoadedEvent.Raise(); }
    void OnRewardedVideoAdStarted() { OnRewardedVideoAdStartedEvent.Raise(); }
    void OnRewardedVideoAdRewarded(const AdPlacement& placement) {
        OnRewardedVideoAdRewardedEvent.Raise(placement);
    }
    void OnRewardedVideoAdShowFailed(std::int32_t code, const std::string& error) {
        OnRewardedVideoAdShowFailedEvent.Raise(code, error);
    }
    void OnRewardedVideoAdClicked(const AdPlacement& placement) {
        OnRewardedVideoAdClickedEvent.Raise(placement);
    }
    void OnRewardedVideoAdSkipped() { OnRewardedVideoAdSkippedEvent.Raise(); }

    // Drops every subscriber of the class-wide events (tests).
    static void ResetEvents();

protected:
    bool m_providingInt = false;
    bool m_providingBanner = false;
    bool m_providingRV = false;
};

}  // namespace ZBAds
