/*
 * Holds the item catalogue and the player's inventory, and answers look-ups, counts and ownership
 * from them. Initialise starts two requests: the catalogue comes back through SetInventoryItems,
 * which rebuilds the tables, and the inventory through the InventorySuccess pair, which keep a
 * copy of the answer. Counts and ownership join that answer with what the mutation history manager
 * holds. Purchases are written to that manager and leave the kept answer as it is.
 */
#include "services/market/InventoryItemManager.h"

#include "core/Analytics/GameItemSchema.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "server/Requests/Inventory.h"
#include "server/Requests/InventoryCategory.h"
#include "server/Requests/InventoryExtensions.h"
#include "server/Requests/InventoryGroup.h"
#include "server/Requests/InventoryItem.h"
#include "server/Requests/ItemRarity.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductExtensions.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"
#include "services/market/MarketEvents.h"
#include "services/market/MutationHistoryManager.h"

#include <algorithm>
#include <limits>

namespace ZBMarket {

using namespace ZBServer::Requests;

// NewPlayer is a static event, so the subscription has to end before this object does.
InventoryItemManager::~InventoryItemManager() {
    if (m_subscribed)
        ZBServer::ServerEvents::NewPlayer.Unsubscribe(this, &InventoryItemManager::HandleNewPlayer);
}

void InventoryItemManager::Initialise(MutationHistoryManager* mutationHistoryManager) {
    // A plain pointer that is not owned here: it must stay valid as long as this object uses it.
    // It may be null; ownership and counts then rest on the server's answer alone, and purchases
    // do nothing.
    m_mutationHistoryManager = mutationHistoryManager;
    m_inventoryServer = std::make_unique<InventoryServer>(this);
    m_inventoryServer->GetInventoryItems(0);
    m_inventoryServer->GetInventory(0);
    // A repeated Initialise makes a new request service but keeps the one subscription.
    if (!m_subscribed) {
        ZBServer::ServerEvents::NewPlayer.Subscribe(this, &InventoryItemManager::HandleNewPlayer);
        m_subscribed = true;
    }
}

void InventoryItemManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    if (!m_inventoryServer) return;
    m_inventoryServer->GetInventoryItems(0);
    m_inventoryServer->GetInventory(0);
}

// ---- answers

void InventoryItemManager::InventorySuccess(ZBServer::ResponseObjectHandler& handler) {
    m_responseObjectHandler = std::make_shared<ZBServer::ResponseObjectHandler>(handler);
    MarketEvents::SendInventoryFetchedEvent();
}

// Replaces the kept answer as a fresh one does, but sends no fetched event.
void InventoryItemManager::InventoryCacheSuccess(ZBServer::ResponseObjectHandler& handler) {
    m_responseObjectHandler = std::make_shared<ZBServer::ResponseObjectHandler>(handler);
}

void InventoryItemManager::SetInventoryItems(const std::vector<ItemPtr>& items,
                                             const std::vector<GroupPtr>& groups,
                                             const std::vector<CategoryPtr>& categories,
                                             const std::vector<RarityPtr>& rarities) {
    // The new tables are built in locals and moved in together, so the members hold the old
    // catalogue until the new one is complete. Null items are dropped here, which lets the
    // look-ups below use the list's items without a null check; an item without a code stays in
    // the list but cannot be found by code.
    std::vector<ItemPtr> list;
    std::map<std::string, ItemPtr> byCode;
    for (const ItemPtr& item : items) {
        if (!item) continue;
        list.push_back(item);
        if (item->code) byCode.emplace(*item->code, item);  // the first of a code stays
    }
    std::map<std::string, GroupPtr> groupTable;
    for (const GroupPtr& group : groups) {
        // Groups are keyed by objectID and categories by code, each matching the look-up that
        // serves it; entries without their key are left out.
        if (group && group->objectID) groupTable.emplace(*group->objectID, group);
    }
    std::map<std::string, CategoryPtr> categoryTable;
    for (const CategoryPtr& category : categories) {
        if (category && category->code) categoryTable.emplace(*category->code, category);
    }
    m_inventoryItems = std::move(list);
    m_inventoryItemsByCode = std::move(byCode);
    m_inventoryGroups = std::move(groupTable);
    m_inventoryCategories = std::move(categoryTable);
    m_itemRarities = rarities;
    // Sent last, so that a listener reading back from this object finds the new tables.
    MarketEvents::SendInventoryItemsFetchedEvent();
}

// ---- look-ups

InventoryItemManager::ItemPtr InventoryItemManager::GetInventoryItem(
    const std::string& code) const {
    auto found = m_inventoryItemsByCode.find(code);
    return found == m_inventoryItemsByCode.end() ? nullptr : found->second;
}

InventoryItemManager::ItemPtr InventoryItemManager::GetInventoryItemWithClientID(
    const std::string& clientID) const {
    // The list is unset until the first catalogue answer, which is not the same as an empty one.
    if (!m_inventoryItems) return nullptr;
    for (const ItemPtr& item : *m_inventoryItems) {
        if (item->clientID == clientID) return item;
    }
    return nullptr;
}

InventoryItemManager::GroupPtr InventoryItemManager::GetInventoryItemGroupWithGroupID(
    const std::string& objectID) const {
    auto found = m_inventoryGroups.find(objectID);
    return found == m_inventoryGroups.end() ? nullptr : found->second;
}

std::string InventoryItemManager::GetCategoryCode(const std::string& categoryObjectID) const {
    // The table is keyed by code, so going from an objectID to its code takes a walk through the
    // entries; no match gives an empty string.
    for (const auto& [code, category] : m_inventoryCategories) {
        if (category->objectID == categoryObjectID) return code;
    }
    return {};
}

std::vector<InventoryItemManager::ItemPtr> InventoryItemManager::GetInventoryItemsByCategory(
    const std::string& categoryCode) const {
    std::vector<ItemPtr> found;
    auto category = m_inventoryCategories.find(categoryCode);
    // Items name their category by objectID, not by code, so the code is first turned into a
    // category, and one without an objectID can have no items.
    if (!m_inventoryItems || category == m_inventoryCategories.end() || !category->second->objectID)
        return found;
    for (const ItemPtr& item : *m_inventoryItems) {
        if (item->categoryID == category->second->objectID) found.push_back(item);
    }
    return found;
}

std::vector<InventoryItemManager::ItemPtr> InventoryItemManager::GetInventoryItemsByRarity(
    const std::string& rarityCode) const {
    std::vector<ItemPtr> found;
    RarityPtr rarity;
    for (const RarityPtr& r : m_itemRarities) {
        if (r && r->code == rarityCode) rarity = r;  // the last of a code counts
    }
    // Two empty optionals compare equal: without the objectID check, a rarity lacking one would
    // match the items that have no rarity.
    if (!m_inventoryItems || !rarity || !rarity->objectID) return found;
    for (const ItemPtr& item : *m_inventoryItems) {
        if (item->itemRarityID == rarity->objectID) found.push_back(item);
    }
    return found;
}

InventoryItemManager::RarityPtr InventoryItemManager::GetInventoryItemRarietyWithID(
    const std::string& objectID) const {
    // The rarities are kept as received, nulls included, hence the check on each; here the first
    // match counts.
    for (const RarityPtr& r : m_itemRarities) {
        if (r && r->objectID == objectID) return r;
    }
    return nullptr;
}

InventoryItemManager::RarityPtr InventoryItemManager::GetInventoryItemRarietyWithClientID(
    const std::string& clientID) const {
    if (!m_inventoryItems) return nullptr;
    for (const ItemPtr& item : *m_inventoryItems) {
        // An item whose rarity is unset or unknown does not end the search; a later item with the
        // same clientID may still give one.
        if (item->clientID != clientID || !item->itemRarityID) continue;
        if (RarityPtr rarity = GetInventoryItemRarietyWithID(*item->itemRarityID)) return rarity;
    }
    return nullptr;
}

// ---- counts and ownership

std::shared_ptr<Inventory> InventoryItemManager::GetInventory() const {
    if (!m_responseObjectHandler) return nullptr;
    // The first hit is used when it is an inventory, else the answer's helper object; the result
    // may be null either way.
    if (auto inventory = m_responseObjectHandler->GetHitFromIndex<Inventory>(0)) return inventory;
    return m_responseObjectHandler->GetHelperObject<Inventory>();
}

std::int32_t InventoryItemManager::HeldCount(const std::string& code) const {
    return InventoryExtensions::GetInventoryItemBalance(GetInventory().get(), code);
}

// One source is enough: a non-zero count in the server's answer settles it, and the history
// manager is asked only when that count is 0.
bool InventoryItemManager::CodeOwned(const std::string& code) const {
    if (HeldCount(code) != 0) return true;
    return m_mutationHistoryManager && m_mutationHistoryManager->GetInventoryItemBalance(code) != 0;
}

bool InventoryItemManager::GetPlayerOwnsInventoryItem(const ItemPtr& item) const {
    if (!item) return false;
    return CodeOwned(item->code.value_or(std::string()));
}

std::int32_t InventoryItemManager::GetPlayerInventoryQuantityOfInventoryItem(
    const ItemPtr& item) const {
    if (!item) return 0;
    const std::string code = item->code.value_or(std::string());
    // Added in 64 bits and then clamped, since two 32-bit counts can overflow: 2147483647 held and
    // 5 pending make 2147483652, returned as 2147483647. A negative change lowers the count, so 3
    // held and -1 pending give 2.
    const std::int64_t pending =
        m_mutationHistoryManager ? m_mutationHistoryManager->GetInventoryMutation(code) : 0;
    const std::int64_t total = HeldCount(code) + pending;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        total, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool InventoryItemManager::HasPurchasedProduct(const ProductPtr& product) const {
    if (!product) return false;
    const std::vector<std::string> codes = ProductExtensions::GetInventoryItemCodes(product.get());
    // Without this, a product that grants no items would pass the loop untested and count as
    // purchased.
    if (codes.empty()) return false;
    for (const std::string& code : codes) {
        // Each code has to be owned; a product with two items of which the player holds one is not
        // purchased.
        if (!CodeOwned(code)) return false;
    }
    return true;
}

// Walks the product's side effects and records each as a transaction. A product with 100 of a
// currency and 2 of an item makes one bank transaction of 100, one inventory transaction of 2 and
// one analytics event, for the item.
void InventoryItemManager::PurchaseInventoryItemsFromProduct(const ProductPtr& product) {
    if (!product || !product->sideEffects || !m_mutationHistoryManager) return;
    const std::string context = PURCHASE_CONTEXT + product->code.value_or(std::string());
    for (const auto& effect : *product->sideEffects) {
        if (!effect) continue;
        const std::string code = effect->relatedCode.value_or(std::string());
        if (effect->relatedObjectType == CURRENCY_OBJECT_TYPE) {
            // Coins granted by a product belong to the bank, not to the item counts.
            m_mutationHistoryManager->DoBankTransaction(code, effect->quantity, context);
            // Skips the item path; otherwise the currency would also be recorded as an inventory
            // item and reported as one.
            continue;
        }
        m_mutationHistoryManager->DoInventoryTransaction(code, effect->quantity);
        // The transaction above is already made, so without analytics only the event is lost.
        if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
            analytics->AddEvent(std::make_shared<ZBAnalytics::Analytics::GameItemSchema>(
                code, effect->quantity, context));
        }
    }
}

}  // namespace ZBMarket
