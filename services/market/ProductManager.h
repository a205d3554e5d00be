#pragma once

#include "core/Services/IMarketManager.h"
#include "server/Requests/ProductServer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZBServer {
class Player;
class ResponseObjectHandler;
}  // namespace ZBServer

namespace ZBServer::Requests {
class ProductCategory;
}

namespace ZBCore::Services {
class IAnalyticsHandler;
}

namespace ZBMarket {

class InventoryItemManager;
class MutationHistoryManager;
class SpecialOfferManager;

// The backend's product catalogue and the purchase of a product with soft currency. Each
// products answer (or its cached copy) replaces the product list, the category table and the
// special offers that travel with it.
//
// A purchase takes the cost first and grants the side effects only once the journal has taken
// it, so a refused cost never hands out items. The purchase is over before BuyProduct returns;
// a purchase asked for while one runs (from an event the first one raises) is refused through
// its own callback.
class ProductManager final : public ZBServer::Requests::ProductServer::IDelegate {
public:
    using ProductPtr = ZBCore::Services::IMarketManager::ProductPtr;
    using CategoryPtr = std::shared_ptr<ZBServer::Requests::ProductCategory>;
    using PurchaseResult = ZBCore::Services::IMarketManager::PurchaseResult;
    using PurchaseCallback = ZBCore::Services::IMarketManager::PurchaseCallback;

    static constexpr const char* PURCHASE_CONTEXT = "purchase_with_soft_currency";

    ProductManager() = default;
    ~ProductManager() override;
    ProductManager(const ProductManager&) = delete;
    ProductManager& operator=(const ProductManager&) = delete;

    // `store` answers balances and affordability (the market manager); `journal` takes the
    // cost. Asks for the products (cache time 0) and listens for new players.
    void Initialise(InventoryItemManager* inventoryItemManager,
                    SpecialOfferManager* specialOfferManager, MutationHistoryManager* journal,
                    ZBCore::Services::IMarketManager* store);
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);
    void GetServerProducts(std::int32_t cacheTime);

    void GetProductsSuccess(ZBServer::ResponseObjectHandler& handler) override;
    void GetProductsCacheSuccess(ZBServer::ResponseObjectHandler& handler) override;
    void GetProductsFail() override {}

    bool HasProducts() const { return !m_rovikProducts.empty(); }
    const std::vector<ProductPtr>& GetProducts() const { return m_rovikProducts; }
    ProductPtr GetProductWithClientID(const std::string& clientID) const;
    ProductPtr GetProductWithCode(const std::string& code) const;
    std::vector<ProductPtr> GetAllShopProducts(const std::string& categoryCode,
                                               bool includeInactive) const;
    std::vector<ProductPtr> GetAllShopProducts(bool includeInactive) const;

    // A null product calls nobody back. Otherwise the callback hears (product, SUCCESS),
    // (null, CANNOT_AFFORD) or (null, ERROR) before this returns.
    void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback);

    void SetAnalyticsHandler(ZBCore::Services::IAnalyticsHandler* analyticsHandler) {
        m_analyticsHandler = analyticsHandler;
    }
    bool PurchaseInProgress() const { return m_purchaseInProgress != nullptr; }

private:
    void Rebuild(ZBServer::ResponseObjectHandler& handler);
    PurchaseResult Purchase(const ProductPtr& product);

    std::unique_ptr<ZBServer::Requests::ProductServer> m_productServer;
    std::vector<ProductPtr> m_rovikProducts;
    std::map<std::string, CategoryPtr> m_productCategories;
    ProductPtr m_purchaseInProgress;
    ZBCore::Services::IAnalyticsHandler* m_analyticsHandler = nullptr;
    InventoryItemManager* m_inventoryItemManager = nullptr;
    SpecialOfferManager* m_specialOfferManager = nullptr;
    MutationHistoryManager* m_journal = nullptr;
    ZBCore::Services::IMarketManager* m_store = nullptr;
    bool m_subscribed = false;
};

}  // namespace ZBMarket
