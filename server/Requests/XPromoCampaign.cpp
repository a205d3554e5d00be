/*
 * Binds the server keys of a promotion campaign to its fields, after the common document keys.
 */
#include "server/Requests/XPromoCampaign.h"

namespace ZBServer::Requests {

void XPromoCampaign::AddMappings(KeyMapBuilder<XPromoCampaign>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("xpromo_creative_id", &XPromoCampaign::creativeID);
    map.AddMapping("xpromo_campaign_id", &XPromoCampaign::campaignID);
    // Kept as raw text: an unknown campaign type survives the mapping and is turned into DISABLED
    // only when GetCampaignType reads it.
    map.AddMapping("campaign_type", &XPromoCampaign::type);
    map.AddMapping("click_url", &XPromoCampaign::clickUrl);
    map.AddMapping("tenjin_campaign_name", &XPromoCampaign::tenjinCampaignName);
    map.AddMapping("xpromo_campaign_impression_index", &XPromoCampaign::impressionIndex);
    map.AddMapping("probability", &XPromoCampaign::probability);
    map.AddMapping("min_ltv", &XPromoCampaign::minLtv);
    map.AddMapping("max_bid", &XPromoCampaign::bid);
}

}  // namespace ZBServer::Requests
