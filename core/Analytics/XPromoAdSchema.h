/*
 * Builds a promotion impression event: the constructor passes the event name to ClosedSchema, then
 * stores each argument under its own AnalyticParameterTypes key. The object is complete once
 * constructed, as the class adds no setters of its own. Text goes through SetWhenNonEmpty, while
 * numbers and flags go through SetDictValue.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>

namespace ZBAnalytics::Analytics {

// One impression of the bid manager's own promotion ad: which campaign won, what it bid
// against the player's value, and whether it was only simulated.
class XPromoAdSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "xpromo_impression";
    // The parameters come in runs of one type: seven strings, two integers, four floats, two
    // bools. Swapping two neighbours at a call still compiles and files the values under the wrong
    // keys, so check the order at each call.
    XPromoAdSchema(const std::string& adType, const std::string& adUniqueId,
                   const std::string& creativeID, const std::string& creativeTargetGameID,
                   const std::string& campaignID, const std::string& campaignType,
                   const std::string& campaignTenjinCampaignName,
                   std::int32_t campaignImpressionIndex, std::int32_t impressionsCount,
                   float campaignProbability, float campaignLtv, float campaignBid, float userLtv,
                   bool adNoFill, bool simulated)
        : ClosedSchema(EVENT_NAME) {
        SetWhenNonEmpty<P::AppAdType>(adType);
        SetWhenNonEmpty<P::AppAdUniqueId>(adUniqueId);
        SetWhenNonEmpty<P::AppCreativeID>(creativeID);
        SetWhenNonEmpty<P::AppCreativeTargetGameID>(creativeTargetGameID);
        SetWhenNonEmpty<P::AppCampaignID>(campaignID);
        SetWhenNonEmpty<P::AppCampaignType>(campaignType);
        SetWhenNonEmpty<P::AppCampaignTenjinCampaignName>(campaignTenjinCampaignName);
        // From here on values are set without a test, so a 0 index, a 0 bid or a false flag is
        // passed on like other values.
        SetDictValue<P::AppCampaignImpressionIndex>(campaignImpressionIndex);
        SetDictValue<P::AppAdImpressionsCount>(impressionsCount);
        SetDictValue<P::AppCampaignProbability>(campaignProbability);
        SetDictValue<P::AppCampaignLtv>(campaignLtv);
        SetDictValue<P::AppCampaignBid>(campaignBid);
        SetDictValue<P::AppUserLtv>(userLtv);
        SetDictValue<P::AppAdNoFill>(adNoFill);
        SetDictValue<P::AppAdSimulation>(simulated);
    }
};

}  // namespace ZBAnalytics::Analytics
