#pragma once

#include "core/json/JsonTable.h"

#include <cstdint>
#include <optional>

namespace ZBServer::Requests {

class XPromoCampaign;

class XPromoCampaignExtensions {
public:
    enum CampaignType : std::int32_t { ORDERED = 0, TESTING = 1, BOOST = 2, DISABLED = 3 };

    // "ml" ORDERED, "testing" TESTING, "boost" BOOST (exactly); anything else, none included,
    // DISABLED.
    static CampaignType GetCampaignType(const XPromoCampaign& campaign);
    // The campaign's fields by their field names (not server keys) as a table, for debug
    // reports; none when that cannot be written.
    static std::optional<JsonTable> GetHashtable(const XPromoCampaign& campaign);
};

}  // namespace ZBServer::Requests
