#pragma once

namespace ZBServer::Requests {

// Registers the built-in record types of the store and promotion families, in this order:
// "product", "bank", "currency", "product_category", "inventory_item", "base_inventory",
// "inventory_group", "inventory_item_category", "purchase_rule", "item_rarity",
// "mutation_history_data", "product_special_offer", "cross_promotion_ad",
// "cross_promotion_location", "xpromo_struct", "xpromo_creative". A name registered before
// (by the game) keeps its type.
void RegisterStoreAndPromotionRecords();

}  // namespace ZBServer::Requests
