#pragma once

#include "core/Events/HubEvent.h"

#include <cstdint>
#include <string>

namespace ZBXPromo::Events {

// The promotion bid manager's full-screen outcomes: raised by it, synchronously (a show in
// simulation mode reports started and finished before the show call returns), heard by the
// interstitial and rewarded ad systems. Main thread.
class XPromoEvents {
public:
    template <class... A>
    using Event = ZBCore::Events::HubEvent<A...>;

    static inline Event<> OnInterstitialAdStartedEvent;
    static inline Event<> OnInterstitialAdFinishedEvent;
    static inline Event<> OnInterstitialAdClickedEvent;
    static inline Event<const std::string&> OnInterstitialAdShowFailedEvent;
    static inline Event<> OnRewardAdStartedEvent;
    // A promotion closed normally, watched or not: there is no skip for promotions.
    static inline Event<> OnRewardAdRewardedEvent;
    // Code 0 display failed, 1 nothing loaded, 2 no-fill not allowed.
    static inline Event<std::int32_t, const std::string&> OnRewardAdShowFailedEvent;
    // Kept for listeners; nothing raises it.
    static inline Event<> OnRewardAdSkippedEvent;
    static inline Event<> OnRewardAdClickedEvent;

    static void SendOnInterstitialAdStartedEvent() { OnInterstitialAdStartedEvent.Raise(); }
    static void SendOnInterstitialAdFinishedEvent() { OnInterstitialAdFinishedEvent.Raise(); }
    static void SendOnInterstitialAdClickedEvent() { OnInterstitialAdClickedEvent.Raise(); }
    static void SendOnInterstitialAdShowFailedEvent(const std::string& error) {
        OnInterstitialAdShowFailedEvent.Raise(error);
    }
    static void SendOnRewardAdStartedEvent() { OnRewardAdStartedEvent.Raise(); }
    static void SendOnRewardAdRewardedEvent() { OnRewardAdRewardedEvent.Raise(); }
    static void SendOnRewardAdShowFailedEvent(std::int32_t errorCode, const std::string& error) {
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
