#pragma once

#include "core/Services/IMarketManager.h"
#include "platform/engine/Ref.h"
#include "services/market/MarketInterface.h"

namespace ZBMarket {

// The store: bank, inventory, catalogue and offers. None of them is fetched
// yet, so every balance is 0, nothing is owned or on sale, and a purchase
// cannot be afforded.
class MarketManager final : public ZBCore::Services::IMarketManager {
public:
    void Initialise(Engine::Ref<MarketInterface> del) { m_delegate = std::move(del); }
    void SetAnalyticsHandler(ZBCore::Services::IAnalyticsHandler* analyticsHandler) override {
        m_analyticsHandler = analyticsHandler;
    }

    int GetBalanceForCurrency(const std::string&) override { return 0; }
    bool CanAffordProduct(const ProductPtr&) override { return false; }
    void DoCurrencyTransaction(const std::string&, int, const std::string&) override {}
    bool HasPurchasedProduct(const ProductPtr&) override { return false; }
    ProductPtr GetProductWithClientID(const std::string&) override { return nullptr; }
    ProductPtr GetProductWithCode(const std::string&) override { return nullptr; }
    // A null product calls nobody back; any other cannot be afforded.
    void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) override;
    bool TryToShowSpecialOfferAtLocation(const std::string&, bool) override { return false; }

    InventoryItemPtr GetInventoryItemWithClientID(const std::string&) override { return nullptr; }
    void DoInventoryTransaction(const InventoryItemPtr&, int) override {}
    bool PlayerOwnsInventoryItem(const InventoryItemPtr&) override { return false; }
    std::vector<InventoryItemPtr> GetInventoryItemsByCategory(const std::string&) override {
        return {};
    }
    InventoryItemPtr GetInventoryItemWithCode(const std::string&) override { return nullptr; }
    InventoryGroupPtr GetInventoryItemGroupWithGroupID(const std::string&) override {
        return nullptr;
    }
    ItemRarityPtr GetInventoryItemRarietyWithClientID(const std::string&) override {
        return nullptr;
    }
    ItemRarityPtr GetInventoryItemRarietyWithID(const std::string&) override { return nullptr; }
    std::vector<InventoryItemPtr> GetInventoryItemsByRarity(const std::string&) override {
        return {};
    }
    std::string GetInventoryCategoryCode(const std::string&) override { return {}; }
    std::vector<ProductPtr> GetAllShopProducts(const std::string&, bool) override { return {}; }
    int GetPlayerInventoryQuantityOfInventoryItem(const InventoryItemPtr&) override { return 0; }

private:
    Engine::Ref<MarketInterface> m_delegate;
    ZBCore::Services::IAnalyticsHandler* m_analyticsHandler = nullptr;
};

}  // namespace ZBMarket
