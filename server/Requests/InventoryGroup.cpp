/*
 * Binds the keys of an inventory group to its members; `consumable` has no mapping here and so
 * keeps its default of false.
 */
#include "server/Requests/InventoryGroup.h"

namespace ZBServer::Requests {

void InventoryGroup::AddMappings(KeyMapBuilder<InventoryGroup>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("name", &InventoryGroup::name);
    map.AddMapping("description", &InventoryGroup::description);
    map.AddMapping("code", &InventoryGroup::code);
    map.AddMapping("image_url", &InventoryGroup::imageURL);
}

}  // namespace ZBServer::Requests
