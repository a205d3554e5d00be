#pragma once

namespace ZBAnalytics {

// Registers the analytics and attribution start-up entries.
void RegisterLayer();

}  // namespace ZBAnalytics
