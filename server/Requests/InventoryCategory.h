/*
 * Declares the category record that an InventoryItem points to through its categoryID.
 */
#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// A category of inventory items.
class InventoryCategory : public ServerRecord<InventoryCategory, ServerObjectDocument> {
public:
    // The type name has "item" in the middle, so it can't be derived from the class name.
    static constexpr std::string_view OBJECT_TYPE = "inventory_item_category";

    static void AddMappings(KeyMapBuilder<InventoryCategory>& map);

    std::optional<std::string> name;
    std::optional<std::string> code;
};

}  // namespace ZBServer::Requests
