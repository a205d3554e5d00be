#pragma once

#include "core/Ziroduzi.h"
#include "core/Services/IAdsManager.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::AdsAccess {
public:
    using VideoResult = Services::IAdsManager::VideoResult;

    explicit AdsAccess(Engine::Ref<Services::IAdsManager> adsManager)
        : m_adsManager(std::move(adsManager)) {}

    // The ads manager's object is still there (the facade answers for a gone one).
    bool HasAdsManager() const { return m_adsManager.Get() != nullptr; }

    bool CanShowInterstitialAd(const std::string& location);
    // Without a live ads manager nothing happens and the callback is not called.
    void ShowInterstitialAd(const std::string& location,
                            std::function<void()> interstitalFinished = {});
    bool CanShowRewardAd(const std::string& location);
    void ShowRewardAd(const std::string& location,
                      std::function<void(VideoResult)> rewardAdFinished);
    void SetBannerAdsEnabled(bool enabled);
    void SetBannerSizeToRegular();
    void SetBannerSizeToRectangular();
    bool IsAdShowing();

private:
    Engine::Ref<Services::IAdsManager> m_adsManager;
};

}  // namespace ZBCore
