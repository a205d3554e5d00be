#pragma once

#include "core/Analytics/Schemas.h"

namespace ZBAnalytics::Analytics {

// The open record counting how often a rewarded video was offered; the game
// facade and the offer buttons join it and add one per offer.
class RewardAdOfferedSchema final : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_reward_offered";

    RewardAdOfferedSchema() : OpenSchema(EVENT_NAME) {}

    int OfferedCount() const { return m_offeredCount; }
    void SetOfferedCount(int offeredCount) { m_offeredCount = offeredCount; }

private:
    int m_offeredCount = 0;
};

}  // namespace ZBAnalytics::Analytics
