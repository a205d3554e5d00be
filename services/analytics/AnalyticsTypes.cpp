/*
 * Fills the two analytics entries of the core's shared factory table; each call of an entry builds
 * a new object, the handler with its default providers.
 */
#include "services/analytics/AnalyticsTypes.h"

#include "core/ServiceFactories.h"
#include "services/analytics/AnalyticsHandler.h"
#include "services/analytics/AnalyticsManager.h"

namespace ZBAnalytics {

void RegisterAnalyticsTypes() {
    auto& f = ZBCore::ServiceFactories::Get();
    f.makeAnalyticsHandler = [] { return std::make_unique<Analytics::AnalyticsHandler>(); };
    f.makeAnalyticsManager = [] { return std::make_unique<Analytics::AnalyticsManager>(); };
}

}  // namespace ZBAnalytics
