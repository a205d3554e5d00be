#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// One rule of a currency's or an item's "purchase_rules" list. A document by class, but it
// declares only its own three keys: a rule carries no id, type or times.
class PurchaseRule : public ServerRecord<PurchaseRule, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "purchase_rule";

    static void AddMappings(KeyMapBuilder<PurchaseRule>& map);

    std::optional<std::string> productCode;
    std::int32_t multiplier = 0;
    std::int32_t quantity = 0;
};

}  // namespace ZBServer::Requests
