#pragma once

#include "core/Events/HubEvent.h"

#include <string>

namespace ZBAds {

// The advertising hub: raised by the ad systems, heard by the core's input
// controller (input blocked while an ad shows) and audio (silent while an ad
// shows). Main thread.
class AdEvents {
public:
    // An interstitial or rewarded video is about to show.
    static inline ZBCore::Events::HubEvent<> AdStartedShow;
    // An ad finished, a rewarded video was skipped or rewarded, or the promotion
    // interstitial went; with the ad's location.
    static inline ZBCore::Events::HubEvent<const std::string&> AdShown;
    // An ad failed to show, or the reward-ad blocker went.
    static inline ZBCore::Events::HubEvent<> AdFailedShow;

    static void SendAdStartedShowEvent() { AdStartedShow.Raise(); }
    static void SendAdShownEvent(const std::string& location) { AdShown.Raise(location); }
    static void SendAdFailedShowEvent() { AdFailedShow.Raise(); }

    // Drops every subscriber (tests).
    static void Reset() {
        AdStartedShow.Clear();
        AdShown.Clear();
        AdFailedShow.Clear();
    }
};

}  // namespace ZBAds
