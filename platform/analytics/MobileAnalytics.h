#pragma once

#include "platform/analytics/SdkCallLog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Platform {

// The mobile analytics SDK (with its crash reporter): a dependency check before first use, its
// default application instance, and named events (name only).
class IMobileAnalytics {
public:
    enum class DependencyStatus {
        Available,
        UnavailableDisabled,
        UnavailableMissing,
        UnavailableOther
    };

    virtual ~IMobileAnalytics() = default;
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    // False when the dependencies were never found available.
    virtual bool DefaultInstance() = 0;
    virtual void LogEvent(const std::string& name) = 0;
};

const char* DependencyStatusName(IMobileAnalytics::DependencyStatus status);

// The stand-in: the check reports the scripted status after the scripted number of frames.
class ScriptedMobileAnalytics final : public IMobileAnalytics {
public:
    explicit ScriptedMobileAnalytics(DependencyStatus status = DependencyStatus::Available,
                                     int afterFrames = 1)
        : m_status(status), m_afterFrames(afterFrames) {}

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    bool DefaultInstance() override;
    void LogEvent(const std::string& name) override;

    void Poll(std::int64_t frame);
    SdkCallLog& log() { return m_log; }

private:
    DependencyStatus m_status;
    int m_afterFrames;
    std::optional<std::int64_t> m_dueFrame;
    std::function<void(DependencyStatus)> m_done;
    bool m_available = false;
    SdkCallLog m_log{"mobile_analytics"};
};

}  // namespace Platform
