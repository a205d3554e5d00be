#pragma once

#include "core/Events/HubEvent.h"

#include <string>

namespace ZBXPromo::Events {

// What the promotion bid manager tells the interstitial and rewarded ad systems about the
// promotion ad it shows, raised synchronously from the manager's own calls. It sits in core
// because the ad systems, below the promotion layer, listen to it. A skipped promotion ends
// as finished, so the skipped event is declared but never raised.
class XPromoEvents {
public:
    using BasicEvent = ZBCore::Events::HubEvent<>;
    using ErrorEvent = ZBCore::Events::HubEvent<const std::string&>;
    using CodedErrorEvent = ZBCore::Events::HubEvent<int, const std::string&>;

    static inline BasicEvent OnInterstitialAdStartedEvent;
    static inline BasicEvent OnInterstitialAdFinishedEvent;
    static inline BasicEvent OnInterstitialAdClickedEvent;
    static inline ErrorEvent OnInterstitialAdShowFailedEvent;
    static inline BasicEvent OnRewardAdStartedEvent;
    static inline BasicEvent OnRewardAdRewardedEvent;
    static inline CodedErrorEvent OnRewardAdShowFailedEvent;
    static inline BasicEvent OnRewardAdSkippedEvent;
    static inline BasicEvent OnRewardAdClickedEvent;

    static void SendOnInterstitialAdStartedEvent() { OnInterstitialAdStartedEvent.Raise(); }
    static void SendOnInterstitialAdFinishedEvent() { OnInterstitialAdFinishedEvent.Raise(); }
    static void SendOnInterstitialAdClickedEvent() { OnInterstitialAdClickedEvent.Raise(); }
    static void SendOnInterstitialAdShowFailedEvent(const std::string& error) {
        OnInterstitialAdShowFailedEvent.Raise(error);
    }
    static void SendOnRewardAdStartedEvent() { OnRewardAdStartedEvent.Raise(); }
    static void SendOnRewardAdRewardedEvent() { OnRewardAdRewardedEvent.Raise(); }
    static void SendOnRewardAdShowFailedEvent(int errorCode, const std::string& error) {
        OnRewardAdShowFailedEvent.Raise(errorCode, error);
    }
    static void SendOnRewardAdSkippedEvent() { OnRewardAdSkippedEvent.Raise(); }
    static void SendOnRewardAdClickedEvent() { OnRewardAdClickedEvent.Raise(); }

    // Drops every subscriber (tests).
    static void Reset() {
        OnInterstitialAdStartedEvent.Clear();
        OnInterstitialAdFinishedEvent.Clear();
        OnInterstitialAdClickedEvent.Clear();
        OnInterstitialAdShowFailedEvent.Clear();
        OnRewardAdStartedEvent.Clear();
        OnRewardAdRewardedEvent.Clear();
        OnRewardAdShowFailedEvent.Clear();
        OnRewardAdSkippedEvent.Clear();
        OnRewardAdClickedEvent.Clear();
    }
};

}  // namespace ZBXPromo::Events
