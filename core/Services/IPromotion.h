#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Engine {
class Component;
class Transform;
}  // namespace Engine

namespace ZBAds {
class AdsProviderBase;
}

namespace ZBCore::Services {

// The promotion bid manager, created before the ads manager and handed to it. The ad systems
// offer it each interstitial and rewarded request: before the mediated ad when it outbids the
// provider's loaded one, after it as a fill-in when the provider has nothing. Outcomes come back
// on ZBXPromo::Events::XPromoEvents. The defaults are a manager with no campaign: nothing
// available, nothing shown.
class IXPromoManager {
public:
    using ShownAction = std::function<void()>;

    virtual ~IXPromoManager() = default;

    virtual bool IsInterstitialAdAvailable() { return false; }
    virtual bool IsInterstitialNoFillAllowed() { return false; }
    // The bid race against the provider's loaded interstitial; `provider` may be null.
    virtual bool CanDisplayInterstitialAd(ZBAds::AdsProviderBase* provider) {
        (void)provider;
        return false;
    }
    // `shown` runs when the ad is really drawn (never in simulation mode).
    virtual void ShowInterstitialAd(const std::string& adUniqueId, bool providerNoFill,
                                    ShownAction shown) {
        (void)adUniqueId;
        (void)providerNoFill;
        (void)shown;
    }
    virtual bool IsRewardAdAvailable() { return false; }
    virtual bool IsRewardNoFillAllowed() { return false; }
    virtual bool CanDisplayRewardAd(ZBAds::AdsProviderBase* provider) {
        (void)provider;
        return false;
    }
    virtual void ShowRewardAd(const std::string& adUniqueId, bool providerNoFill,
                              ShownAction shown) {
        (void)adUniqueId;
        (void)providerNoFill;
        (void)shown;
    }
    // Shows run their whole course at once, drawing nothing, to measure how often a promotion
    // would have won.
    virtual bool SimulationMode() { return false; }
    virtual std::int32_t GetImpressionsCount() { return 0; }
    // The impression id of the promotion of that kind on screen; empty for none.
    virtual std::string GetDisplayingInterstitialAdId() { return {}; }
    virtual std::string GetDisplayingRewardAdId() { return {}; }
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
