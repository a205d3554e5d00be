/*
 * Declares the rarity record that an InventoryItem points to through its itemRarityID.
 */
#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// A rarity of inventory items.
class ItemRarity : public ServerRecord<ItemRarity, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "item_rarity";

    static void AddMappings(KeyMapBuilder<ItemRarity>& map);

    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> code;
    // The two numbers are not optional, so a record without them reads as 0, the same as one that
    // states 0.
    float weight = 0.0f;
    std::int32_t payback = 0;
};

}  // namespace ZBServer::Requests
