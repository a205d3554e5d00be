/*
 * Ties the JSON keys of a promotion structure to the members of XPromoStruct.
 */
#include "server/Requests/XPromoStruct.h"

namespace ZBServer::Requests {

void XPromoStruct::AddMappings(KeyMapBuilder<XPromoStruct>& map) {
    // The base document's keys are registered through this call; without it the map would hold
    // only the six keys below.
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("current_ltv", &XPromoStruct::currentLtv);
    map.AddMapping("max_impressions_per_session", &XPromoStruct::maxImpressionsPerSession);
    map.AddMapping("impression_cooldown_count", &XPromoStruct::cooldownCount);
    map.AddMapping("impression_cooldown_ms", &XPromoStruct::cooldownMs);
    map.AddMapping("ordered_campaigns", &XPromoStruct::orderedCampaigns);
    map.AddMapping("weighted_campaigns", &XPromoStruct::weightedCampaigns);
}

}  // namespace ZBServer::Requests
