#pragma once

#include "core/Events/HubEvent.h"

#include <string>

namespace ZBAds {

// The advertising hub: raised by the ad systems, heard by the core's input
// controller (input blocked while an ad shows) and audio (silent while an ad
// shows). Main thread.
class AdEvents {
public:
    // A rewarded video ended rewarded or skipped; interstitial pacing times from it.
    static inline ZBCore::Events::HubEvent<const std::string&> RewardAdShown;
    // Kept for listeners; nothing raises it.
    static inline ZBCore::Events::HubEvent<const std::string&> RewardAdSkipped;
    // An interstitial closed after it was on screen.
    static inline ZBCore::Events::HubEvent<const std::string&> InterstitialAdShown;
    // The location-based promotion's interstitial went; paced as an interstitial.
    static inline ZBCore::Events::HubEvent<const std::string&> CrossPromotionAdShown;
    // An interstitial or rewarded video is about to show.
    static inline ZBCore::Events::HubEvent<> AdStartedShow;
    // An ad finished, a rewarded video was skipped or rewarded, or the promotion
    // interstitial went; with the ad's location.
    static inline ZBCore::Events::HubEvent<const std::string&> AdShown;
    // An ad failed to show, or the reward-ad blocker went.
    static inline ZBCore::Events::HubEvent<> AdFailedShow;

    static void SendRewardAdShownEvent(const std::string& location) {
        RewardAdShown.Raise(location);
    }
    static void SendRewardAdSkipped(const std::string& location) {
        RewardAdSkipped.Raise(location);
    }
    static void SendInterstitialAdShownEvent(const std::string& location) {
        InterstitialAdShown.Raise(location);
    }
    static void SendCrossPromotionAdShownEvent(const std::string& location) {
        CrossPromotionAdShown.Raise(location);
    }
    static void SendAdStartedShowEvent() { AdStartedShow.Raise(); }
    static void SendAdShownEvent(const std::string& location) { AdShown.Raise(location); }
    static void SendAdFailedShowEvent() { AdFailedShow.Raise(); }

    // Drops every subscriber (tests).
    static void Reset() {
        RewardAdShown.Clear();
        RewardAdSkipped.Clear();
        InterstitialAdShown.Clear();
        CrossPromotionAdShown.Clear();
        AdStartedShow.Clear();
        AdShown.Clear();
        AdFailedShow.Clear();
    }
};

}  // namespace ZBAds
