#pragma once

#include "services/analytics/Provider.h"

namespace ZBAnalytics::Analytics {

// Reports named events as app events of the social SDK, once that SDK says it is initialised
// (it is initialised when this is made, and the app activated when it is up).
class FacebookProvider final : public Provider {
public:
    static constexpr const char* NAME = "Facebook";

    FacebookProvider();
    void LogEventInternal(const std::string& name, const JsonTable* parameters) override;
    void LogAdEventInternal(const std::string& name) override;
};

}  // namespace ZBAnalytics::Analytics
