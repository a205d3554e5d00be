/*
 * Declares the group record that an InventoryItem points to through its groupId, with the group's
 * texts and image address.
 */
#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace ZBServer::Requests {

// A group of inventory items.
class InventoryGroup : public ServerRecord<InventoryGroup, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "inventory_group";

    static void AddMappings(KeyMapBuilder<InventoryGroup>& map);

    // The optional members stay unset until something fills them, which keeps an absent text
    // distinct from an empty one.
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> code;
    std::optional<std::string> imageURL;
    bool consumable = false;  // no key fills it
};

}  // namespace ZBServer::Requests
