/*
 * Sends four reporting switches through one helper, which records each as a device call, logs the
 * outcome and turns it into the caller's answer.
 */
#include "platform/device/EngineAnalytics.h"

#include "platform/device/Device.h"
#include "platform/device/Log.h"

#include <fmt/format.h>

namespace Platform {

namespace {

constexpr const char* CATEGORY = "engine-analytics";

bool Switch(std::string_view method, bool value) {
    const std::string name = fmt::format("{}.{}", EngineAnalytics::CLASS_NAME, method);
    // A true answer from RecordCall means the call fails, so this branch returns false.
    // SetEnabled(true) is passed on as "EngineAnalytics.SetEnabled" with the text "true".
    if (Device::RecordCall(name, {value ? "true" : "false"})) {
        Log::Warning(CATEGORY, "{} failed", name);
        return false;
    }
    Log::Info(CATEGORY, "{}({})", name, value);
    return true;
}

}  // namespace

bool EngineAnalytics::SetEnabled(bool enabled) {
    return Switch("SetEnabled", enabled);
}

bool EngineAnalytics::SetDeviceStatsEnabled(bool enabled) {
    return Switch("SetDeviceStatsEnabled", enabled);
}

bool EngineAnalytics::SetLimitUserTracking(bool limit) {
    return Switch("SetLimitUserTracking", limit);
}

bool EngineAnalytics::SetPerformanceReportingEnabled(bool enabled) {
    return Switch("SetPerformanceReportingEnabled", enabled);
}

}  // namespace Platform
