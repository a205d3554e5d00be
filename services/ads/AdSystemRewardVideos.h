#pragma once

#include "core/Services/IAdsManager.h"
#include "services/ads/AdSystemBase.h"

#include <functional>
#include <string>

namespace Engine {
class TemplateRef;
}

namespace ZBAds {

// The rewarded-video format. Until its show flow is connected it only holds its provider: no
// rewarded ad can show and a request fails at once.
class AdSystemRewardVideos final : public AdSystemBase {
public:
    static constexpr const char* SYSTEM_NAME = "Reward Videos";
    using VideoResult = ZBCore::Services::IAdsManager::VideoResult;

    // Supplies the waiting cover shown while a rewarded ad is fetched; may be null.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual const Engine::TemplateRef& GetRewardAdBlocker() const = 0;
    };

    AdSystemRewardVideos() : AdSystemBase(SYSTEM_NAME) {}

    // Asked each time: the delegate is a scene object that may go with its scene (then null).
    using DelegateSource = std::function<IDelegate*()>;

    using AdSystemBase::Initialise;
    // Runs once: a second call is ignored.
    void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo,
                    DelegateSource del);

    bool CanShowRewardAd(const std::string& location) const;
    void ShowRewardAdAd(const std::string& location, std::function<void(VideoResult)> onFinish);

protected:
    std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const override;
    void DealProviderAd() override { m_adsProvider->DealRewards(); }

private:
    DelegateSource m_delegate;
};

}  // namespace ZBAds
