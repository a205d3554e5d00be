/*
 * Declares the record for a promotion answer's limits and its two campaign lists, filled through
 * the keys that AddMappings registers.
 */
#pragma once

#include "server/Requests/XPromoCampaign.h"
#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {

// The campaign structure of one promotion answer.
class XPromoStruct : public ServerRecord<XPromoStruct, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "xpromo_struct";

    static void AddMappings(KeyMapBuilder<XPromoStruct>& map);

    float currentLtv = 0.0f;
    std::int32_t maxImpressionsPerSession = 0;
    std::int32_t cooldownCount = 0;  // key "impression_cooldown_count"
    std::int32_t cooldownMs = 0;     // key "impression_cooldown_ms"
    // An unset optional differs from a list that is present but empty, so check it before
    // iterating. The struct owns its campaigns.
    std::optional<std::vector<std::unique_ptr<XPromoCampaign>>> orderedCampaigns;
    std::optional<std::vector<std::unique_ptr<XPromoCampaign>>> weightedCampaigns;
};

}  // namespace ZBServer::Requests
