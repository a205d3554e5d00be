/*
 * Binds the backend's key names to the fields of the player record and of its nested acquisition
 * entries. EnsureMappings runs each AddMappings when that class has no key map yet. No key here is
 * marked uploadable, so a write limited to uploadable keys leaves these fields out.
 */
#include "server/Player.h"

namespace ZBServer {

void Player::Acquisition::AddMappings(KeyMapBuilder<Acquisition>& map) {
    map.AddMapping("status", &Acquisition::status);
    map.AddMapping("source", &Acquisition::source);
    map.AddMapping("source_hash", &Acquisition::sourceHash);
    map.AddMapping("campaign", &Acquisition::campaign);
    map.AddMapping("campaign_hash", &Acquisition::campaignHash);
}

void Player::AddMappings(KeyMapBuilder<Player>& map) {
    // The base class's keys go in first: the first declaration of a key wins, so none below can
    // replace one.
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("country", &Player::country);
    map.AddMapping("push_notification_token", &Player::pushNotificationToken);
    map.AddMapping("status", &Player::status);
    map.AddMapping("last_active", &Player::lastActive);
    map.AddMapping("player_type", &Player::playerType);
    map.AddMapping("acquisition", &Player::acquisition);
    map.AddMapping("record_analytics", &Player::recordAnalytics);
    map.AddMapping("advertising_id", &Player::advertisingID);
    map.AddMapping("vendor_id", &Player::vendorID);
    map.AddMapping("pristine_player", &Player::pristinePlayer);
    map.AddMapping("facebook_business_token", &Player::facebookBusinessToken);
    map.AddMapping("adjust_id", &Player::adjustID);
}

}  // namespace ZBServer
