/*
 * Binds the keys of a catalogue item to its members, on top of those of the base document.
 */
#include "server/Requests/InventoryItem.h"

namespace ZBServer::Requests {

void InventoryItem::AddMappings(KeyMapBuilder<InventoryItem>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("name", &InventoryItem::name);
    map.AddMapping("description", &InventoryItem::description);
    map.AddMapping("consumable", &InventoryItem::consumable);
    map.AddMapping("client_id", &InventoryItem::clientID);
    // The three id keys (category, group, rarity) fill plain strings; the records they name are
    // separate objects and are not resolved here.
    map.AddMapping("item_category_id", &InventoryItem::categoryID);
    map.AddMapping("inventory_group_id", &InventoryItem::groupId);
    map.AddMapping("image_url", &InventoryItem::imageURL);
    map.AddMapping("code", &InventoryItem::code);
    // Unlike its neighbours this fills a list of owned PurchaseRule records, not a plain value.
    map.AddMapping("purchase_rules", &InventoryItem::purchaseRules);
    map.AddMapping("max_quantity", &InventoryItem::maxQuantity);
    map.AddMapping("item_rarity_id", &InventoryItem::itemRarityID);
}

}  // namespace ZBServer::Requests
