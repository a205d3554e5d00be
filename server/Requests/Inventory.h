/*
 * Declares a record that pairs a player id with a map from item code to count, both filled through
 * the keys that AddMappings registers.
 */
#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// The player's item counts, by item code.
class Inventory : public ServerRecord<Inventory, ServerObjectDocument> {
public:
    // PartialOnlineData::INVENTORY_OBJECT_TYPE repeats this text on its own, so changing one
    // leaves the other behind.
    static constexpr std::string_view OBJECT_TYPE = "base_inventory";

    static void AddMappings(KeyMapBuilder<Inventory>& map);

    std::map<std::string, std::int32_t> balances;
    std::optional<std::string> playerID;
};

}  // namespace ZBServer::Requests
