#pragma once

#include "core/json/JsonValue.h"
#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// One named game location of the location-based promotion, with its free tuning parameters.
class CrossPromotionLocationInfo
    : public ServerRecord<CrossPromotionLocationInfo, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "cross_promotion_location";

    static void AddMappings(KeyMapBuilder<CrossPromotionLocationInfo>& map);

    std::optional<std::string> name;
    bool mute = false;
    bool showAds = false;
    bool dailyReset = false;
    std::optional<JsonTable> customSettings;  // read with CrossPromotionLocationExtension
};

}  // namespace ZBServer::Requests
