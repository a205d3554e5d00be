#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// An ad request the mediator could not fill, by ad format.
class AdNoFillSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "no_fill";
    explicit AdNoFillSchema(const std::string& adUnitFormat) : ClosedSchema(EVENT_NAME) {
        SetWhenNonEmpty<P::AppAdUnitFormat>(adUnitFormat);
    }
};

}  // namespace ZBAnalytics::Analytics
