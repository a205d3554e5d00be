/*
 * Empties the class-wide provider events; they are static, so one call cuts off the subscribers of
 * every provider at once.
 */
#include "services/ads/AdsProviderBase.h"

namespace ZBAds {

// The list is kept by hand: an event added to the header needs its own Clear here, or its
// subscribers carry over into the next test.
void AdsProviderBase::ResetEvents() {
    OnInterstitialAdReadyEvent.Clear();
    OnInterstitialAdLoadFailedEvent.Clear();
    OnInterstitialAdShowSucceededEvent.Clear();
    OnInterstitialAdShowFailedEvent.Clear();
    OnInterstitialAdClickedEvent.Clear();
    OnInterstitialAdStartedEvent.Clear();
    OnInterstitialAdFinishedEvent.Clear();
    OnBannerAdLoadedEvent.Clear();
    OnBannerAdLoadFailedEvent.Clear();
    OnBannerAdClickedEvent.Clear();
    OnBannerAdScreenPresentedEvent.Clear();
    OnBannerAdScreenDismissedEvent.Clear();
    OnBannerAdLeftApplicationEvent.Clear();
    OnRewardedVideoAdLoadedEvent.Clear();
    OnRewardedVideoAdStartedEvent.Clear();
    OnRewardedVideoAdRewardedEvent.Clear();
    OnRewardedVideoAdShowFailedEvent.Clear();
    OnRewardedVideoAdClickedEvent.Clear();
    OnRewardedVideoAdSkippedEvent.Clear();
}

}  // namespace ZBAds
