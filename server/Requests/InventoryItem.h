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

// One item of the inventory catalogue.
class InventoryItem : public ServerRecord<InventoryItem, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "inventory_item";

    static void AddMappings(KeyMapBuilder<InventoryItem>& map);

    std::optional<std::string> name;
    std::optional<std::string> description;
    bool consumable = false;
    std::optional<std::string> clientID;    // the game's own id for the item
    std::optional<std::string> categoryID;  // object id of an InventoryCategory
    std::optional<std::string> groupId;     // object id of an InventoryGroup
    std::optional<std::string> imageURL;
    // The code used in inventory balances and journal entries.
    std::optional<std::string> code;
    std::optional<std::vector<std::unique_ptr<PurchaseRule>>> purchaseRules;
    std::int32_t maxQuantity = 0;
    std::optional<std::string> itemRarityID;  // object id of an ItemRarity
};

}  // namespace ZBServer::Requests
