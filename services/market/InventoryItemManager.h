#pragma once

#include "server/Requests/InventoryServer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBServer {
class Player;
class ResponseObjectHandler;
}  // namespace ZBServer

namespace ZBServer::Requests {
class Inventory;
class Product;
}  // namespace ZBServer::Requests

namespace ZBMarket {

class MutationHistoryManager;

// The inventory catalogue (items, groups, categories, rarities) and the player's item counts as
// the backend last reported them, plus the journal's waiting changes. Applies a product's side
// effects when it is bought and tells whether a product is already owned.
class InventoryItemManager final : public ZBServer::Requests::InventoryServer::IDelegate {
public:
    using Item = ZBServer::Requests::InventoryItem;
    using ItemPtr = std::shared_ptr<Item>;
    using GroupPtr = std::shared_ptr<ZBServer::Requests::InventoryGroup>;
    using CategoryPtr = std::shared_ptr<ZBServer::Requests::InventoryCategory>;
    using RarityPtr = std::shared_ptr<ZBServer::Requests::ItemRarity>;
    using ProductPtr = std::shared_ptr<ZBServer::Requests::Product>;

    // A side effect of this related type changes a balance, not an item count.
    static constexpr const char* CURRENCY_OBJECT_TYPE = "currency";
    static constexpr const char* PURCHASE_CONTEXT = "purchase from product ";

    InventoryItemManager() = default;
    ~InventoryItemManager() override;
    InventoryItemManager(const InventoryItemManager&) = delete;
    InventoryItemManager& operator=(const InventoryItemManager&) = delete;

    // Keeps the journal; asks for the catalogue and then the inventory (cache time 0).
    void Initialise(MutationHistoryManager* mutationHistoryManager);
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);

    bool HasInventory() const { return m_responseObjectHandler != nullptr; }
    // Null before the first catalogue.
    const std::optional<std::vector<ItemPtr>>& GetInventoryItems() const {
        return m_inventoryItems;
    }
    ItemPtr GetInventoryItem(const std::string& code) const;
    ItemPtr GetInventoryItemWithClientID(const std::string& clientID) const;
    GroupPtr GetInventoryItemGroupWithGroupID(const std::string& objectID) const;
    std::string GetCategoryCode(const std::string& categoryObjectID) const;
    std::vector<ItemPtr> GetInventoryItemsByCategory(const std::string& categoryCode) const;
    std::vector<ItemPtr> GetInventoryItemsByRarity(const std::string& rarityCode) const;
    RarityPtr GetInventoryItemRarietyWithID(const std::string& objectID) const;
    RarityPtr GetInventoryItemRarietyWithClientID(const std::string& clientID) const;
    bool GetPlayerOwnsInventoryItem(const ItemPtr& item) const;
    // Not clamped: a waiting spend may take it below 0.
    std::int32_t GetPlayerInventoryQuantityOfInventoryItem(const ItemPtr& item) const;
    bool HasPurchasedProduct(const ProductPtr& product) const;
    void PurchaseInventoryItemsFromProduct(const ProductPtr& product);

    void InventorySuccess(ZBServer::ResponseObjectHandler& handler) override;
    void InventoryCacheSuccess(ZBServer::ResponseObjectHandler& handler) override;
    void FailedInventory() override {}
    void SetInventoryItems(const std::vector<ItemPtr>& items, const std::vector<GroupPtr>& groups,
                           const std::vector<CategoryPtr>& categories,
                           const std::vector<RarityPtr>& rarities) override;
    void FailedInventoryItems() override {}

private:
    std::shared_ptr<ZBServer::Requests::Inventory> GetInventory() const;
    std::int32_t HeldCount(const std::string& code) const;
    bool CodeOwned(const std::string& code) const;

    std::unique_ptr<ZBServer::Requests::InventoryServer> m_inventoryServer;
    std::optional<std::vector<ItemPtr>> m_inventoryItems;
    std::map<std::string, ItemPtr> m_inventoryItemsByCode;
    std::map<std::string, GroupPtr> m_inventoryGroups;
    std::map<std::string, CategoryPtr> m_inventoryCategories;
    std::vector<RarityPtr> m_itemRarities;
    std::shared_ptr<ZBServer::ResponseObjectHandler> m_responseObjectHandler;
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
    bool m_subscribed = false;
};

}  // namespace ZBMarket
