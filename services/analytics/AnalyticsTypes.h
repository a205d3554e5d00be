#pragma once

namespace ZBAnalytics {

// The analytics layer's registration function (see Engine::RegisterEngineTypes):
// the start-up entries that build the dispatcher, the typed-event manager and
// the attribution manager.
void RegisterAnalyticsTypes();

}  // namespace ZBAnalytics
