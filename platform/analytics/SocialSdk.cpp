/*
 * Completes Init on a scripted frame and writes app events to the call log as text. Init either
 * finishes inside the call or leaves a due frame for Poll, and both ways end in Complete.
 */
#include "platform/analytics/SocialSdk.h"

#include "platform/engine/Time.h"

namespace Platform {

void ScriptedSocialSdk::Init(std::function<void()> onInitComplete) {
    m_log.Record("Init");
    m_onInitComplete = std::move(onInitComplete);
    // A negative delay matches neither branch, so the callback is stored but no Poll will run it.
    if (m_initAfterFrames == 0)
        Complete();
    else if (m_initAfterFrames > 0)
        m_dueFrame = Engine::Time::frameCount() + m_initAfterFrames;
}

void ScriptedSocialSdk::Poll(std::int64_t frame) {
    if (m_dueFrame && frame >= *m_dueFrame) {
        m_dueFrame.reset();
        Complete();
    }
}

void ScriptedSocialSdk::Complete() {
    // Set first, so the callback already sees IsInitialized as true; an empty callback is skipped.
    m_initialized = true;
    if (auto done = std::move(m_onInitComplete)) done();
}

void ScriptedSocialSdk::ActivateApp() {
    m_log.Record("ActivateApp");
}

void ScriptedSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                    const Parameters& parameters) {
    // A value of 1.5 is logged as "1.500000", and a missing one as "null".
    std::vector<std::string> args{name, valueToSum ? std::to_string(*valueToSum) : "null"};
    std::string params = "{";
    for (const auto& [key, value] : parameters)
        params += (params.size() > 1 ? ", " : "") + key + "=" + value;
    args.push_back(params + "}");
    m_log.Record("LogAppEvent", std::move(args));
}

}  // namespace Platform
