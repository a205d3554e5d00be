#pragma once

#include "core/Events/HubEvent.h"
#include "services/ads/MopubImpressionDataWrapper.h"

namespace ZBAds {

// The mediation adapter's hub: an interstitial or rewarded ad is about to be shown, with its
// impression data, unique id and load times. Heard by the promotion bid manager (the player's
// value) and the attribution's conversion values. Main thread.
class MopubEvents {
public:
    static inline ZBCore::Events::HubEvent<const MopubImpressionDataWrapper&> EarlyImpression;

    static void SendEarlyImpressionEvent(const MopubImpressionDataWrapper& wrapper) {
        if (EarlyImpression.HasSubscribers()) EarlyImpression.Raise(wrapper);
    }

    // Drops every subscriber (tests).
    static void Reset() { EarlyImpression.Clear(); }
};

}  // namespace ZBAds
