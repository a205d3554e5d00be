/*
 * Keeps one live set of the four scripted SDKs and hands out references into it. First use builds
 * the set on the default script and hooks a frame-start system into the engine, which passes the
 * frame count and the unscaled clock to Poll. SetScript and Reset swap the whole set, so
 * references and logs taken earlier die with the old one and must be fetched again.
 */
#include "platform/analytics/AnalyticsSdks.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/engine/Time.h"

#include <memory>

namespace Platform {

namespace {

struct StandIns {
    explicit StandIns(const AnalyticsSdks::Script& script)
        : social(script.socialInitAfterFrames),
          mobile(script.dependencyStatus, script.dependencyAfterFrames),
          attribution(script.attributionStartedAfterMs, script.seed) {}
    ScriptedAnalyticsServiceSdk analytics;
    ScriptedSocialSdk social;
    ScriptedMobileAnalytics mobile;
    ScriptedAttributionSdk attribution;
};

class SdkPoll final : public Engine::RuntimeSystem {
public:
    void OnFrameStart() override {
        AnalyticsSdks::Poll(Engine::Time::frameCount(),
                            Engine::Time::unscaledTimeAsDouble() * 1000.0);
    }
};

std::unique_ptr<StandIns>& Current() {
    static std::unique_ptr<StandIns> current;
    return current;
}

StandIns& Get() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        // Static, so the object given to the runtime still exists on later frames; the flag keeps
        // it from being added twice.
        static SdkPoll poll;
        Engine::Runtime::AddSystem(poll, Engine::SystemPriority::NETWORK);
    }
    if (!Current()) Current() = std::make_unique<StandIns>(AnalyticsSdks::Script{});
    return *Current();
}

}  // namespace

IAnalyticsServiceSdk& AnalyticsSdks::AnalyticsService() {
    return Get().analytics;
}
ISocialSdk& AnalyticsSdks::Social() {
    return Get().social;
}
IMobileAnalytics& AnalyticsSdks::Mobile() {
    return Get().mobile;
}
IAttributionSdk& AnalyticsSdks::Attribution() {
    return Get().attribution;
}
ScriptedAnalyticsServiceSdk& AnalyticsSdks::AnalyticsServiceStandIn() {
    return Get().analytics;
}
ScriptedSocialSdk& AnalyticsSdks::SocialStandIn() {
    return Get().social;
}
ScriptedMobileAnalytics& AnalyticsSdks::MobileStandIn() {
    return Get().mobile;
}
ScriptedAttributionSdk& AnalyticsSdks::AttributionStandIn() {
    return Get().attribution;
}

void AnalyticsSdks::SetScript(const Script& script) {
    // Called for its side effect: the frame poll gets registered even if no accessor ran before.
    Get();
    Current() = std::make_unique<StandIns>(script);
}

void AnalyticsSdks::Poll(std::int64_t frame, double nowMs) {
    // Polling never builds a set. The analytics service has no timed answers, so it is not polled
    // below.
    if (!Current()) return;
    Current()->social.Poll(frame);
    Current()->mobile.Poll(frame);
    Current()->attribution.Poll(nowMs);
}

void AnalyticsSdks::Reset() {
    SetScript(Script{});
}

}  // namespace Platform
