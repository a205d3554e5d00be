#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>

namespace ZBAnalytics::Analytics {

// Where the player touched one stage of a promotion ad (a Base64 heat map), sent when the
// stage ends or its call to action is used; the partition counts the clicks made in it.
class AdTouchesSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "ad_touches";
    AdTouchesSchema(const std::string& appAdId, const std::string& adUniqueId,
                    const std::string& appAdData, std::int32_t appAdStageIndex,
                    std::int32_t appAdPartitionIndex)
        : ClosedSchema(EVENT_NAME) {
        SetWhenNonEmpty<P::AppAdID>(appAdId);
        SetWhenNonEmpty<P::AppAdUniqueId>(adUniqueId);
        SetWhenNonEmpty<P::AppAdData>(appAdData);
        SetDictValue<P::AppAdStageIndex>(appAdStageIndex);
        SetDictValue<P::AppAdPartitionIndex>(appAdPartitionIndex);
    }
};

}  // namespace ZBAnalytics::Analytics
