#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"
#include "services/ads/AdSystemInterstitials.h"
#include "services/ads/AdSystemRewardVideos.h"

namespace ZBAds {

// Editor-set templates of the ads service: the reward-ad blocker and the
// interstitial clear pop-up. Either may be empty: the system then shows no such pop-up.
class AdsInterface : public Engine::Component,
                     public AdSystemRewardVideos::IDelegate,
                     public AdSystemInterstitials::IDelegate {
public:
    static constexpr const char* TYPE_NAME = "ZBAds.AdsInterface";
    static void RegisterType();

    const Engine::TemplateRef& GetRewardAdBlocker() const override { return m_rewardAdBlocker; }
    const Engine::TemplateRef& GetInterstitialClearPrefab() const override {
        return m_interstitialClear;
    }

protected:
    Engine::TemplateRef m_rewardAdBlocker;
    Engine::TemplateRef m_interstitialClear;
};

}  // namespace ZBAds
