#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Engine {
class Component;
class Transform;
}  // namespace Engine

namespace ZBCore::Services {

// The promotion bid manager, created before the ads manager and handed to it: what the
// interstitial and rewarded ad systems ask of it. The defaults are a manager with no ad.
class IXPromoManager {
public:
    // The mediated provider a promotion ad bids against: the publisher revenue of the
    // impression it holds ready (none when it holds none).
    struct ProviderBid {
        std::optional<double> pendingRevenue;
    };

    virtual ~IXPromoManager() = default;

    virtual bool IsInterstitialAdAvailable() { return false; }
    virtual bool IsRewardAdAvailable() { return false; }
    virtual bool IsInterstitialNoFillAllowed() { return false; }
    virtual bool IsRewardNoFillAllowed() { return false; }
    // The bid race; no provider at all lets the promotion ad show.
    virtual bool CanDisplayInterstitialAd(std::optional<ProviderBid> /*provider*/) {
        return false;
    }
    virtual bool CanDisplayRewardAd(std::optional<ProviderBid> /*provider*/) { return false; }
    // `adShowCalledCallback` runs when the ad is really drawn (never in simulation).
    virtual void ShowInterstitialAd(const std::string& /*adUniqueId*/, bool /*providerNoFill*/,
                                    std::function<void()> /*adShowCalledCallback*/) {}
    virtual void ShowRewardAd(const std::string& /*adUniqueId*/, bool /*providerNoFill*/,
                              std::function<void()> /*adShowCalledCallback*/) {}
    virtual bool SimulationMode() const { return false; }
    virtual int GetImpressionsCount() const { return 0; }
    virtual std::optional<std::string> GetDisplayingInterstitialAdId() const {
        return std::nullopt;
    }
    virtual std::optional<std::string> GetDisplayingRewardAdId() const { return std::nullopt; }
};

// The location-based promotion manager: the cross-promotion access only holds it.
class ICrossPromotionManager {
public:
    virtual ~ICrossPromotionManager() = default;
};

// What the core asks of the location-based promotion display.
class ICrossPromotionDisplay {
public:
    virtual ~ICrossPromotionDisplay() = default;
    virtual bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) = 0;
    // `ambientBehaviour`: the toolkit's ambient component asking for one.
    virtual bool TryShowCrossPromotionAmbient(Engine::Component* ambientBehaviour) = 0;
    virtual bool TryShowBootPromotionInterstitial(std::function<void()> onFinish) = 0;
};

}  // namespace ZBCore::Services
