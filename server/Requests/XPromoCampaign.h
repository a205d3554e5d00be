#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ZBServer::Requests {

// One campaign of a promotion structure: which creative to show, how it is picked and what it
// may bid. Not registered under a type name: it only comes inside an XPromoStruct.
class XPromoCampaign : public ServerRecord<XPromoCampaign, ServerObjectDocument> {
public:
    static void AddMappings(KeyMapBuilder<XPromoCampaign>& map);

    std::optional<std::string> creativeID;  // object id of the XPromoCreative to show
    std::optional<std::string> campaignID;
    std::optional<std::string> type;  // see XPromoCampaignExtensions::GetCampaignType
    std::optional<std::string> clickUrl;
    std::optional<std::string> tenjinCampaignName;  // campaign name for install attribution
    std::int32_t impressionIndex = 0;
    float probability = 0.0f;
    float minLtv = 0.0f;
    float bid = 0.0f;  // key "max_bid"
};

}  // namespace ZBServer::Requests
