#pragma once

#include "platform/analytics/SdkCallLog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Platform {

// The social SDK that named events are reported to as app events.
class ISocialSdk {
public:
    using Parameters = std::map<std::string, std::string>;

    virtual ~ISocialSdk() = default;
    // `onInitComplete` runs once the SDK is up (perhaps never).
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const Parameters& parameters) = 0;
};

// The stand-in: Init completes at once, after a number of frames, or never, as scripted; each
// call goes to the call log.
class ScriptedSocialSdk final : public ISocialSdk {
public:
    // 0: at once; N > 0: at the start of the Nth frame after; negative: never.
    explicit ScriptedSocialSdk(int initAfterFrames = 0) : m_initAfterFrames(initAfterFrames) {}

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override { return m_initialized; }
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const Parameters& parameters) override;

    // Frame start: completes a due Init.
    void Poll(std::int64_t frame);
    SdkCallLog& log() { return m_log; }

private:
    void Complete();

    int m_initAfterFrames;
    std::optional<std::int64_t> m_dueFrame;
    std::function<void()> m_onInitComplete;
    bool m_initialized = false;
    SdkCallLog m_log{"social"};
};

}  // namespace Platform
