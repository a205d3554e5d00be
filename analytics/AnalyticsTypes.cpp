/*
 * Fills three ServiceFactories entries for analytics and attribution; nothing is built at
 * registration, as each lambda makes a new object per call and passes its ownership out in a
 * unique_ptr.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/AnalyticsHandler.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AttributionManager.h"
#include "core/ServiceFactories.h"

namespace ZBAnalytics {

void RegisterAnalyticsTypes() {
    auto& f = ZBCore::ServiceFactories::Get();
    f.makeAnalyticsHandler = [] { return std::make_unique<Analytics::AnalyticsHandler>(); };
    f.makeAnalyticsManager = [] { return std::make_unique<Analytics::AnalyticsManager>(); };
    f.makeAttributionManager = [] {
        return std::make_unique<ZBAttribution::Attribution::AttributionManager>();
    };
}

}  // namespace ZBAnalytics
