/*
 * Maps a promotion ad's JSON keys to its fields, after the base document's own. Two keys differ
 * from their fields in more than spelling style: "actioned_url" fills actionUrl and "timer_ms"
 * fills timer, so search for both names.
 */
#include "server/Requests/CrossPromotionAd.h"

namespace ZBServer::Requests {

void CrossPromotionAd::AddMappings(KeyMapBuilder<CrossPromotionAd>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("location_id", &CrossPromotionAd::locationId);
    map.AddMapping("name", &CrossPromotionAd::name);
    map.AddMapping("ad_index", &CrossPromotionAd::adIndex);
    map.AddMapping("video_url", &CrossPromotionAd::videoUrl);
    map.AddMapping("loop_count", &CrossPromotionAd::loopCount);
    map.AddMapping("status", &CrossPromotionAd::status);
    map.AddMapping("actioned_url", &CrossPromotionAd::actionUrl);
    map.AddMapping("backup_image_url", &CrossPromotionAd::backupImageUrl);
    map.AddMapping("timer_ms", &CrossPromotionAd::timer);
}

}  // namespace ZBServer::Requests
