#pragma once

#include "platform/analytics/AnalyticsServiceSdk.h"
#include "platform/analytics/AttributionSdk.h"
#include "platform/analytics/MobileAnalytics.h"
#include "platform/analytics/SocialSdk.h"

#include <cstdint>

namespace Platform {

// The analytics SDKs the game talks to, one of each, and how their stand-ins behave. No Linux
// back end exists for them, so each is its scripted stand-in; the script is set before first use
// (police uses the default one). The stand-ins are polled at the start of every frame.
class AnalyticsSdks {
public:
    struct Script {
        int socialInitAfterFrames = 0;  // 0 at once, N after N frames, negative never
        IMobileAnalytics::DependencyStatus dependencyStatus =
            IMobileAnalytics::DependencyStatus::Available;
        int dependencyAfterFrames = 1;
        std::int64_t attributionStartedAfterMs = 500;  // negative: raised by hand only
        std::uint64_t seed = 1;
    };

    static IAnalyticsServiceSdk& AnalyticsService();
    static ISocialSdk& Social();
    static IMobileAnalytics& Mobile();
    static IAttributionSdk& Attribution();

    // The stand-ins themselves, for tests and the run's report.
    static ScriptedAnalyticsServiceSdk& AnalyticsServiceStandIn();
    static ScriptedSocialSdk& SocialStandIn();
    static ScriptedMobileAnalytics& MobileStandIn();
    static ScriptedAttributionSdk& AttributionStandIn();

    // New stand-ins on this script (their call logs start empty).
    static void SetScript(const Script& script);
    // The frame-start step: the engine frame and the engine clock in milliseconds.
    static void Poll(std::int64_t frame, double nowMs);
    // New stand-ins on the default script.
    static void Reset();
};

}  // namespace Platform
