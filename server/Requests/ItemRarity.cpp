/*
 * Binds the keys of an item rarity to its members, on top of those of the base document; `weight`
 * fills a float and `payback` an integer.
 */
#include "server/Requests/ItemRarity.h"

namespace ZBServer::Requests {

void ItemRarity::AddMappings(KeyMapBuilder<ItemRarity>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("name", &ItemRarity::name);
    map.AddMapping("description", &ItemRarity::description);
    map.AddMapping("code", &ItemRarity::code);
    map.AddMapping("weight", &ItemRarity::weight);
    map.AddMapping("payback", &ItemRarity::payback);
}

}  // namespace ZBServer::Requests
