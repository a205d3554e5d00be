#pragma once

#include "platform/analytics/SdkCallLog.h"

#include <optional>
#include <string>

namespace Platform {

// The analytics service SDK that level progression is reported to.
class IAnalyticsServiceSdk {
public:
    enum class ProgressionStatus { Start, Complete, Fail };

    virtual ~IAnalyticsServiceSdk() = default;
    virtual void Initialize() = 0;
    // Without a score the SDK's form without one is used.
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                     const std::string& progression02,
                                     const std::string& progression03,
                                     std::optional<int> score) = 0;
};

// No Linux back end exists: the stand-in only writes its call log.
class ScriptedAnalyticsServiceSdk final : public IAnalyticsServiceSdk {
public:
    void Initialize() override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02, const std::string& progression03,
                             std::optional<int> score) override;

    bool initialized() const { return m_initialized; }
    SdkCallLog& log() { return m_log; }

private:
    bool m_initialized = false;
    SdkCallLog m_log{"analytics"};
};

}  // namespace Platform
