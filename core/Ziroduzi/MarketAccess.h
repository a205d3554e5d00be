/*
 * Splits the store's operations over two classes that work on the same borrowed IMarketManager.
 * MarketAccess covers currency, products and special offers; it builds and owns a LegacyAccess for
 * the inventory calls, which callers reach through Deprecated(). Neither class checks the manager
 * for null when it is constructed, and neither deletes it.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/Services/IMarketManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

// The store's inventory look-ups, kept apart from the store access.
class Ziroduzi::LegacyAccess {
public:
    using Market = Services::IMarketManager;

    explicit LegacyAccess(Services::IMarketManager* marketManager)
        : m_marketManager(marketManager) {}

    Market::InventoryItemPtr GetInventoryItemWithClientID(const std::string& clientID);
    // Takes the item itself, not its ID: a caller that has only a client ID or a code first gets
    // the item from one of the look-ups here.
    void DoInventoryTransaction(const Market::InventoryItemPtr& invItem, int count);
    bool PlayerOwnsInventoryItem(const Market::InventoryItemPtr& invItem);
    std::vector<Market::InventoryItemPtr> GetInventoryItemsByCategory(const std::string& category);
    Market::InventoryItemPtr GetInventoryItemWithCode(const std::string& code);
    Market::InventoryGroupPtr GetInventoryItemGroupWithGroupID(const std::string& groupID);
    Market::ItemRarityPtr GetInventoryItemRarietyWithClientID(const std::string& clientID);
    Market::ItemRarityPtr GetInventoryItemRarietyWithID(const std::string& id);
    std::vector<Market::InventoryItemPtr> GetInventoryItemsByRarity(const std::string& rarity);
    std::string GetInventoryCategoryCode(const std::string& categoryID);
    std::vector<Market::ProductPtr> GetAllShopProducts(const std::string& category,
                                                       bool includeInactive);
    int GetPlayerInventoryQuantityOfInventoryItem(const Market::InventoryItemPtr& item);

private:
    Services::IMarketManager* m_marketManager;
};

class Ziroduzi::MarketAccess {
public:
    using Market = Services::IMarketManager;

    // Both members are set from the parameter. Building the legacy part from m_marketManager
    // instead would read that member before it is set, because m_legacyAccess is declared first.
    explicit MarketAccess(Services::IMarketManager* marketManager)
        : m_legacyAccess(std::make_unique<LegacyAccess>(marketManager)),
          m_marketManager(marketManager) {}

    int GetBalanceForCurrency(const std::string& currencyCode);
    // As with the other product calls, this needs a ProductPtr, which GetProductWithClientID and
    // GetProductWithCode return.
    bool CanAffordProduct(const Market::ProductPtr& product);
    void DoCurrencyTransaction(const std::string& currencyCode, int amount,
                               const std::string& description);
    bool HasPurchasedProduct(const Market::ProductPtr& product);
    Market::ProductPtr GetProductWithClientID(const std::string& clientID);
    Market::ProductPtr GetProductWithCode(const std::string& code);
    void BuyProduct(const Market::ProductPtr& product, Market::PurchaseCallback finishedCallback);
    bool TryToShowSpecialOfferAtLocation(const std::string& location,
                                         bool allowOverOtherPopups = true);
    // The legacy part belongs to this object, so the reference must not outlive it.
    LegacyAccess& Deprecated() { return *m_legacyAccess; }

private:
    std::unique_ptr<LegacyAccess> m_legacyAccess;
    Services::IMarketManager* m_marketManager;
};

}  // namespace ZBCore
