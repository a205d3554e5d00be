#pragma once

namespace ZBAnalytics {

// The analytics layer's registration function (see Engine::RegisterEngineTypes):
// the start-up entries that build the dispatcher and the typed-event manager (the
// attribution manager's is ZBAttribution::RegisterAttributionTypes).
void RegisterAnalyticsTypes();

}  // namespace ZBAnalytics
