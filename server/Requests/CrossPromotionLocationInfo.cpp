/*
 * Maps a location's JSON keys to its fields, on top of the base document's. "custom_settings" is
 * kept as a whole table, so a new tuning parameter needs no mapping here.
 */
#include "server/Requests/CrossPromotionLocationInfo.h"

namespace ZBServer::Requests {

void CrossPromotionLocationInfo::AddMappings(KeyMapBuilder<CrossPromotionLocationInfo>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("name", &CrossPromotionLocationInfo::name);
    map.AddMapping("mute", &CrossPromotionLocationInfo::mute);
    map.AddMapping("show_ads", &CrossPromotionLocationInfo::showAds);
    map.AddMapping("daily_reset", &CrossPromotionLocationInfo::dailyReset);
    map.AddMapping("custom_settings", &CrossPromotionLocationInfo::customSettings);
}

}  // namespace ZBServer::Requests
