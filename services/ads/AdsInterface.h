#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"

namespace ZBAds {

// Editor-set templates of the ads service: the reward-ad blocker and the
// interstitial clear pop-up.
class AdsInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBAds.AdsInterface";
    static void RegisterType();

    const Engine::TemplateRef& GetRewardAdBlocker() const { return m_rewardAdBlocker; }
    const Engine::TemplateRef& GetInterstitialClearPrefab() const { return m_interstitialClear; }

protected:
    Engine::TemplateRef m_rewardAdBlocker;
    Engine::TemplateRef m_interstitialClear;
};

}  // namespace ZBAds
