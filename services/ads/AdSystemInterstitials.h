#pragma once

#include "services/ads/AdSystemBase.h"
#include "services/ads/AdsCheckCanShow.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class TemplateRef;
}

namespace ZBAds {

// The interstitial format: pacing, the provider's readiness and capping decide whether one may
// show. Until the show flow is connected, a request ends at once (its caller runs inside the
// call) and is logged with its location and ending.
class AdSystemInterstitials final : public AdSystemBase {
public:
    static constexpr const char* SYSTEM_NAME = "Interstitials";
    static constexpr const char* AD_UNIT_TYPE_INTERSTITIAL = "interstitial";

    // Supplies the clear pop-up shown over a closing interstitial; may be null.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual const Engine::TemplateRef& GetInterstitialClearPrefab() const = 0;
    };

    AdSystemInterstitials() : AdSystemBase(SYSTEM_NAME) {}

    // Asked each time: the delegate is a scene object that may go with its scene (then null).
    using DelegateSource = std::function<IDelegate*()>;

    using AdSystemBase::Initialise;
    // Runs once: a second call is ignored.
    void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo,
                    DelegateSource del);

    bool CanShowIntersitial(const std::string& location);
    void TryToShowInterstitial(const std::string& location, std::function<void()> onFinish);

    AdsCheckCanShow* Pacing() const { return m_adsCheckCanShow.get(); }

protected:
    std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const override;
    void DealProviderAd() override { m_adsProvider->DealInterstial(); }

private:
    DelegateSource m_delegate;
    std::function<void()> m_adCallback;
    std::unique_ptr<AdsCheckCanShow> m_adsCheckCanShow;
};

}  // namespace ZBAds
