#pragma once

#include "core/Events/HubEvent.h"

#include <optional>
#include <string>

namespace ZBAttribution::Attribution {

// The ad impressions the conversion values count, as the advertising side reports them: an
// interstitial or rewarded ad about to show (with its publisher revenue, when known), and the
// mediation SDK's tracked impressions (ad unit, its format, revenue). Raised on the main thread.
class AttributionAdEvents {
public:
    using EarlyImpressionEvent = ZBCore::Events::HubEvent<std::optional<double>>;
    using ImpressionTrackedEvent =
        ZBCore::Events::HubEvent<const std::string&, const std::string&, std::optional<double>>;

    static inline EarlyImpressionEvent EarlyImpression;
    static inline ImpressionTrackedEvent ImpressionTracked;

    static void Reset() {
        EarlyImpression.Clear();
        ImpressionTracked.Clear();
    }
};

}  // namespace ZBAttribution::Attribution
