/*
 * Binds the keys of an inventory record to its members, on top of the keys ServerObjectDocument
 * maps.
 */
#include "server/Requests/Inventory.h"

namespace ZBServer::Requests {

void Inventory::AddMappings(KeyMapBuilder<Inventory>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("balances", &Inventory::balances);
    map.AddMapping("player_id", &Inventory::playerID);
}

}  // namespace ZBServer::Requests
