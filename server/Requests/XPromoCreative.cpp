/*
 * Binds the server keys of a creative and its two nested levels: a creative holds stages, and a
 * stage holds timers. Each level maps its own keys.
 */
#include "server/Requests/XPromoCreative.h"

namespace ZBServer::Requests {

void XPromoCreative::Timer::AddMappings(KeyMapBuilder<Timer>& map) {
    // Timers and stages are documents as well, so each adds the common document keys before its
    // own.
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("key", &Timer::key);
    map.AddMapping("value", &Timer::value);
}

void XPromoCreative::Stage::AddMappings(KeyMapBuilder<Stage>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("url", &Stage::url);
    map.AddMapping("asset_type", &Stage::assetType);
    map.AddMapping("timers", &Stage::timers);
}

void XPromoCreative::AddMappings(KeyMapBuilder<XPromoCreative>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("name", &XPromoCreative::name);
    map.AddMapping("ad_type", &XPromoCreative::adType);
    map.AddMapping("target_game_id", &XPromoCreative::targetGameID);
    map.AddMapping("orientation", &XPromoCreative::orientation);
    map.AddMapping("stages", &XPromoCreative::stages);
}

}  // namespace ZBServer::Requests
