#pragma once

#include "core/Events/HubEvent.h"
#include "services/ads/MopubImpressionDataWrapper.h"

#include <string>

namespace ZBAds {

// The mediation adapter's hub: an interstitial or rewarded ad is about to be shown, with its
// impression data, unique id and load times; and the SDK tracked an impression (any format,
// banners included) of an ad unit. Heard by the promotion bid manager (the player's value).
// Main thread.
class MopubEvents {
public:
    static inline ZBCore::Events::HubEvent<const MopubImpressionDataWrapper&> EarlyImpression;
    static inline ZBCore::Events::HubEvent<const std::string&, const Platform::Ads::ImpressionData&>
        ImpressionTracked;

    static void SendEarlyImpressionEvent(const MopubImpressionDataWrapper& wrapper) {
        if (EarlyImpression.HasSubscribers()) EarlyImpression.Raise(wrapper);
    }
    static void SendImpressionTrackedEvent(const std::string& adUnitId,
                                           const Platform::Ads::ImpressionData& data) {
        if (ImpressionTracked.HasSubscribers()) ImpressionTracked.Raise(adUnitId, data);
    }

    // Drops every subscriber (tests).
    static void Reset() {
        EarlyImpression.Clear();
        ImpressionTracked.Clear();
    }
};

}  // namespace ZBAds
