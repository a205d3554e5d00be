#pragma once

#include "core/Services/IMarketManager.h"
#include "platform/engine/Ref.h"
#include "services/market/BankManager.h"
#include "services/market/InventoryItemManager.h"
#include "services/market/MarketInterface.h"
#include "services/market/MutationHistoryManager.h"
#include "services/market/ProductManager.h"
#include "services/market/SpecialOfferManager.h"

#include <memory>

namespace ZBMarket {

// The store's single entry point: owns one manager per concern (bank, inventory, journal) and
// forwards each query to one of them. Balances and counts are the backend's last answer plus
// the journal's waiting changes. The catalogue (ProductManager) sells products for soft
// currency; the special offers travel with it.
class MarketManager final : public ZBCore::Services::IMarketManager {
public:
    // The clocks go to the journal (see MutationHistoryManager), the date also to the special
    // offers; empty ones are the device's.
    explicit MarketManager(MutationHistoryManager::Clock epochClock = {},
                           MutationHistoryManager::Clock realClock = {});
    ~MarketManager() override;

    // Creates the managers, then starts the journal, the bank and the inventory, in this order.
    void Initialise(Engine::Ref<MarketInterface> del);
    // The journal's retry timer (the interface object calls it once a frame).
    void Update();
    void SetAnalyticsHandler(ZBCore::Services::IAnalyticsHandler* analyticsHandler) override;
    // Store screens may always be shown.
    bool ShowIAPS() const { return true; }

    int GetBalanceForCurrency(const std::string& currencyCode) override;
    bool CanAffordProduct(const ProductPtr& product) override;
    void DoCurrencyTransaction(const std::string& currencyCode, int amount,
                               const std::string& description) override;
    bool HasPurchasedProduct(const ProductPtr& product) override;
    ProductPtr GetProductWithClientID(const std::string& clientID) override;
    ProductPtr GetProductWithCode(const std::string& code) override;
    // See ProductManager::BuyProduct.
    void BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) override;
    bool TryToShowSpecialOfferAtLocation(const std::string& location,
                                         bool allowOverOtherPopups) override;

    InventoryItemPtr GetInventoryItemWithClientID(const std::string& clientID) override;
    // A null item is ignored.
    void DoInventoryTransaction(const InventoryItemPtr& invItem, int count) override;
    bool PlayerOwnsInventoryItem(const InventoryItemPtr& invItem) override;
    std::vector<InventoryItemPtr> GetInventoryItemsByCategory(const std::string& category) override;
    InventoryItemPtr GetInventoryItemWithCode(const std::string& code) override;
    InventoryGroupPtr GetInventoryItemGroupWithGroupID(const std::string& groupID) override;
    ItemRarityPtr GetInventoryItemRarietyWithClientID(const std::string& clientID) override;
    ItemRarityPtr GetInventoryItemRarietyWithID(const std::string& id) override;
    std::vector<InventoryItemPtr> GetInventoryItemsByRarity(const std::string& rarity) override;
    std::string GetInventoryCategoryCode(const std::string& categoryID) override;
    std::vector<ProductPtr> GetAllShopProducts(const std::string& category,
                                               bool includeInactive) override;
    std::vector<ProductPtr> GetAllShopProducts(bool includeInactive);
    int GetPlayerInventoryQuantityOfInventoryItem(const InventoryItemPtr& item) override;

    // Null before Initialise.
    ProductManager* GetProductManager() { return m_productManager.get(); }
    SpecialOfferManager* GetSpecialOfferManager() { return m_specialOfferManager.get(); }
    BankManager* GetBankManager() { return m_bankManager.get(); }
    InventoryItemManager* GetInventoryItemManager() { return m_inventoryItemManager.get(); }
    MutationHistoryManager* GetMutationHistoryManager() { return m_mutationHistoryManager.get(); }

private:
    // Destroyed in reverse: the offers and the catalogue, which point into the others, first.
    std::unique_ptr<BankManager> m_bankManager;
    std::unique_ptr<InventoryItemManager> m_inventoryItemManager;
    std::unique_ptr<MutationHistoryManager> m_mutationHistoryManager;
    std::unique_ptr<ProductManager> m_productManager;
    std::unique_ptr<SpecialOfferManager> m_specialOfferManager;
    Engine::Ref<MarketInterface> m_delegate;
    ZBCore::Services::IAnalyticsHandler* m_analyticsHandler = nullptr;
    MutationHistoryManager::Clock m_epochClock;
    MutationHistoryManager::Clock m_realClock;
};

}  // namespace ZBMarket
