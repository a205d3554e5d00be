#pragma once

#include <string_view>

namespace Platform {

// The engine's own usage reporting: four switches the consent decision sets,
// so nothing about the player leaves the device without it. The stand-in
// only logs each switch and records it as a device call
// ("EngineAnalytics.SetEnabled" with "true" or "false"); a call the profile's
// failingCalls names does nothing and answers false.
class EngineAnalytics {
public:
    static constexpr const char* CLASS_NAME = "EngineAnalytics";

    static bool SetEnabled(bool enabled);
    static bool SetDeviceStatsEnabled(bool enabled);
    static bool SetLimitUserTracking(bool limit);
    static bool SetPerformanceReportingEnabled(bool enabled);
};

}  // namespace Platform
