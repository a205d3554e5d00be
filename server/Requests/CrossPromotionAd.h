#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// One location-based promotion video, with its backup image and link.
class CrossPromotionAd : public ServerRecord<CrossPromotionAd, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "cross_promotion_ad";
    static constexpr std::string_view STATUS_EMPTY = "empty";  // a pause slot

    static void AddMappings(KeyMapBuilder<CrossPromotionAd>& map);

    std::optional<std::string> locationId;  // object id of its CrossPromotionLocationInfo
    std::optional<std::string> name;
    std::int32_t adIndex = 0;
    std::optional<std::string> videoUrl;
    std::int32_t loopCount = 0;  // below 0: loops without end
    std::optional<std::string> status;
    std::optional<std::string> actionUrl;  // key "actioned_url": opened on a tap
    std::optional<std::string> backupImageUrl;
    std::int64_t timer = 0;  // key "timer_ms": display time in ms
};

}  // namespace ZBServer::Requests
