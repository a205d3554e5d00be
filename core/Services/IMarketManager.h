/*
 * Lets core code use the store and the inventory through abstract calls, with records it can hold
 * without knowing their layout. Look-ups turn a client id, code, category or rarity string into
 * shared records, and those records are then passed back to the calls that buy, check or count
 * them. A purchase reports its outcome through a callback instead of a return value.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZBServer::Requests {
// A shared_ptr can be copied and destroyed while its type is incomplete, so these declarations are
// enough here; code that reads a record's members needs the full definition.
class Product;
class InventoryItem;
class InventoryGroup;
class ItemRarity;
}  // namespace ZBServer::Requests

namespace ZBCore::Services {

class IAnalyticsHandler;

// What the core asks of the store, the inventory look-ups included.
class IMarketManager {
public:
    using ProductPtr = std::shared_ptr<ZBServer::Requests::Product>;
    using InventoryItemPtr = std::shared_ptr<ZBServer::Requests::InventoryItem>;
    using InventoryGroupPtr = std::shared_ptr<ZBServer::Requests::InventoryGroup>;
    using ItemRarityPtr = std::shared_ptr<ZBServer::Requests::ItemRarity>;

    enum PurchaseResult : int { NONE = 0, SUCCESS = 1, CANNOT_AFFORD = 2, ERROR = 3 };
    using PurchaseCallback = std::function<void(ProductPtr product, PurchaseResult result)>;

    // Virtual because the start-up factories hand the store over as a unique_ptr to this
    // interface, which deletes it through the base.
    virtual ~IMarketManager() = default;

    virtual void SetAnalyticsHandler(IAnalyticsHandler* analyticsHandler) = 0;

    virtual int GetBalanceForCurrency(const std::string& currencyCode) = 0;
    virtual bool CanAffordProduct(const ProductPtr& product) = 0;
    virtual void DoCurrencyTransaction(const std::string& currencyCode, int amount,
                                       const std::string& description) = 0;
    virtual bool HasPurchasedProduct(const ProductPtr& product) = 0;
    virtual ProductPtr GetProductWithClientID(const std::string& clientID) = 0;
    virtual ProductPtr GetProductWithCode(const std::string& code) = 0;
    // The callback comes by value, so an implementation can move it away and keep it after the
    // call returns; the product comes by reference and must be copied to be kept.
    virtual void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) = 0;
    virtual bool TryToShowSpecialOfferAtLocation(const std::string& location,
                                                 bool allowOverOtherPopups) = 0;

    // Inventory.
    virtual InventoryItemPtr GetInventoryItemWithClientID(const std::string& clientID) = 0;
    virtual void DoInventoryTransaction(const InventoryItemPtr& invItem, int count) = 0;
    virtual bool PlayerOwnsInventoryItem(const InventoryItemPtr& invItem) = 0;
    // The returned list belongs to the caller, but its elements are shared pointers, so changing
    // an item reaches its other holders.
    virtual std::vector<InventoryItemPtr> GetInventoryItemsByCategory(
        const std::string& category) = 0;
    virtual InventoryItemPtr GetInventoryItemWithCode(const std::string& code) = 0;
    virtual InventoryGroupPtr GetInventoryItemGroupWithGroupID(const std::string& groupID) = 0;
    virtual ItemRarityPtr GetInventoryItemRarietyWithClientID(const std::string& clientID) = 0;
    virtual ItemRarityPtr GetInventoryItemRarietyWithID(const std::string& id) = 0;
    virtual std::vector<InventoryItemPtr> GetInventoryItemsByRarity(const std::string& rarity) = 0;
    virtual std::string GetInventoryCategoryCode(const std::string& categoryID) = 0;
    virtual std::vector<ProductPtr> GetAllShopProducts(const std::string& category,
                                                       bool includeInactive) = 0;
    virtual int GetPlayerInventoryQuantityOfInventoryItem(const InventoryItemPtr& item) = 0;
};

}  // namespace ZBCore::Services
