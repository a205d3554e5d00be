#pragma once

#include "core/Analytics/Schemas.h"

namespace ZBAnalytics::Analytics {

// The open record counting how often a rewarded video was offered; the game
// facade and the offer buttons join it and add one per offer. It needs no join identifier.
class RewardAdOfferedSchema final : public OpenSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "ad_reward_offered";

    RewardAdOfferedSchema() : OpenSchema(EVENT_NAME) {}

    int OfferedCount() const { return GetDictValue<P::AppAdValue, std::int32_t>(); }
    void SetOfferedCount(int offeredCount) {
        SetDictValue<P::AppAdValue>(static_cast<std::int32_t>(offeredCount));
    }

    bool RequiresJoinKey() const override { return false; }
    std::string GetUniqueKeyForJoin() const override {
        return "ZBAnalytics.Analytics.RewardAdOfferedSchema";
    }
};

}  // namespace ZBAnalytics::Analytics
