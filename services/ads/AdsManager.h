#pragma once

#include "core/Services/IAdsManager.h"
#include "core/Services/IPromotion.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "services/ads/AdsInterface.h"

namespace ZBAds {

// The one way to advertising, on the persistent object OBJECT_NAME. No ad
// provider is connected yet: no ad can show, an interstitial request ends at
// once and a rewarded one fails at once.
class AdsManager final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    static constexpr const char* TYPE_NAME = "ZBAds.AdsManager";
    static constexpr const char* OBJECT_NAME = "AdsManager";

    void Initialise(Engine::Ref<AdsInterface> rvDel, Engine::Ref<AdsInterface> intDel,
                    ZBCore::Services::IXPromoManager* xPromoManager);

    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return false; }
    void TryToShowInterstitial(const std::string& location,
                               std::function<void()> onFinish) override;
    bool CanShowRewardAd(const std::string&) override { return false; }
    void ShowRewardAdAd(const std::string& location,
                        std::function<void(VideoResult)> onFinish) override;
    void EnableBannerAds(bool enabled) override { m_bannersEnabled = enabled; }
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override;

    static void RegisterType();

private:
    Engine::Ref<AdsInterface> m_rvDelegate;
    Engine::Ref<AdsInterface> m_intDelegate;
    ZBCore::Services::IXPromoManager* m_xPromoManager = nullptr;
    bool m_bannersEnabled = false;
};

}  // namespace ZBAds
