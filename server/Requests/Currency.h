#pragma once

#include "server/Requests/PurchaseRule.h"
#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {

// One currency of the game.
class Currency : public ServerRecord<Currency, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "currency";

    static void AddMappings(KeyMapBuilder<Currency>& map);

    std::optional<std::vector<std::unique_ptr<PurchaseRule>>> purchaseRules;
    std::optional<std::string> name;
    std::optional<std::string> plural;
    // The code used in balances, costs and journal entries.
    std::optional<std::string> code;
    std::int32_t giftedAtRegistration = 0;
    std::optional<std::string> imageUrl;
};

}  // namespace ZBServer::Requests
