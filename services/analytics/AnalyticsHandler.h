#pragma once

#include "core/Services/IAnalytics.h"

#include <optional>
#include <string>

namespace ZBAnalytics::Analytics {

// The named-event dispatcher. No analytics service is connected yet: events
// are accepted and dropped; the user id is kept.
class AnalyticsHandler final : public ZBCore::Services::IAnalyticsHandler {
public:
    void Initialize(std::optional<std::string> userId) override {
        if (userId) m_userId = std::move(*userId);
    }
    void SendEvent(const std::string&) override {}
    void SendEvent(const std::string&, const std::string&, const std::string&) override {}
    void SendEvent(const std::string&, const std::vector<Param>&) override {}
    void SendProgressionEvent(int, int, ProgressPhase, ProgressState, int) override {}
    void SetUserId(const std::string& userId) override { m_userId = userId; }
    void FlushSession() override {}

    const std::string& userId() const { return m_userId; }

private:
    std::string m_userId;
};

}  // namespace ZBAnalytics::Analytics
