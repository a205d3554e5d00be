#pragma once

#include "core/Analytics/Schemas.h"

namespace ZBAnalytics::Analytics {

// The player's answer to the advertising-identifier prompt; no caller in this game.
class IDFAAnsweredSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "idfa_answered";

    explicit IDFAAnsweredSchema(bool accepted) : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::AppActionAccepted>(accepted);
    }

    bool Accepted() const { return GetDictValue<P::AppActionAccepted, bool>(); }
};

}  // namespace ZBAnalytics::Analytics
