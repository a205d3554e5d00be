/*
 * Binds the keys of an inventory category to its members, after the keys of the base document.
 */
#include "server/Requests/InventoryCategory.h"

namespace ZBServer::Requests {

void InventoryCategory::AddMappings(KeyMapBuilder<InventoryCategory>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("name", &InventoryCategory::name);
    map.AddMapping("code", &InventoryCategory::code);
}

}  // namespace ZBServer::Requests
