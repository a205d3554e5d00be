#pragma once

#include <functional>
#include <string>

namespace ZBCore::Services {

// What the core asks of the ads manager (a scene component).
class IAdsManager {
public:
    // What every rewarded-video caller receives.
    enum VideoResult : int { Failed = 0, FailedNoInternet = 1, Skipped = 2, Finished = 3 };

    virtual ~IAdsManager() = default;

    virtual void CoreInitialisationCompleted() = 0;
    virtual void DoOnApplicationPause(bool isPaused) = 0;

    virtual bool CanShowIntersitial(const std::string& location) = 0;
    // `onFinish` runs once the interstitial flow ends, shown or not.
    virtual void TryToShowInterstitial(const std::string& location,
                                       std::function<void()> onFinish) = 0;
    virtual bool CanShowRewardAd(const std::string& location) = 0;
    virtual void ShowRewardAdAd(const std::string& location,
                                std::function<void(VideoResult)> onFinish) = 0;
    virtual void EnableBannerAds(bool enabled) = 0;
    virtual void SetBannerSizeToRegular() = 0;
    virtual void SetBannerSizeToRectangular() = 0;
    // The ad systems' shared flag: an ad is showing.
    virtual bool IsAdShowing() const = 0;
};

}  // namespace ZBCore::Services
