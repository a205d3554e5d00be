/*
 * Builds the store's managers, links them to one another and passes each store query on to the one
 * that answers it. Until Initialise has run the managers are null, so the queries give a neutral
 * answer instead: null, an empty list or text, 0 or false. GetBalanceForCurrency is where two
 * managers meet, adding the journal's waiting changes to the bank's figure, and CanAffordProduct
 * builds on it. The journal's retry timer runs through Update, which the interface object calls by
 * way of a step installed in Initialise.
 */
#include "services/market/MarketManager.h"

#include "server/Requests/InventoryItem.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductExtensions.h"

#include <algorithm>
#include <limits>

namespace ZBMarket {

// The clocks are only kept here; Initialise copies them into the journal and the special offers
// when it creates those.
MarketManager::MarketManager(MutationHistoryManager::Clock epochClock,
                             MutationHistoryManager::Clock realClock)
    : m_epochClock(std::move(epochClock)), m_realClock(std::move(realClock)) {}

MarketManager::~MarketManager() {
    // The installed step holds a plain pointer to this store. An interface object that outlives
    // the store would call into freed memory on its next frame if the step stayed.
    if (MarketInterface* del = m_delegate.Get()) del->SetFrameStep({});
}

void MarketManager::Initialise(Engine::Ref<MarketInterface> del) {
    m_delegate = std::move(del);
    // All five exist before any is started, because they are handed to one another as raw
    // pointers: the inventory gets the journal, the offers get the catalogue, and the catalogue
    // gets the inventory, the offers and the journal.
    m_productManager = std::make_unique<ProductManager>();
    m_bankManager = std::make_unique<BankManager>();
    m_inventoryItemManager = std::make_unique<InventoryItemManager>();
    m_mutationHistoryManager = std::make_unique<MutationHistoryManager>(m_epochClock, m_realClock);
    m_specialOfferManager = std::make_unique<SpecialOfferManager>(m_epochClock);
    // The journal goes first so that its stored changes are loaded before the bank and inventory
    // start; a balance read before that would leave them out.
    m_mutationHistoryManager->Initialise();
    m_bankManager->Initialise();
    m_inventoryItemManager->Initialise(m_mutationHistoryManager.get());
    m_specialOfferManager->Initialise(m_productManager.get(), m_delegate, this);
    m_productManager->Initialise(m_inventoryItemManager.get(), m_specialOfferManager.get(),
                                 m_mutationHistoryManager.get(), this);
    // Hands over a handler that was set before the catalogue existed; it is null if none was set.
    m_productManager->SetAnalyticsHandler(m_analyticsHandler);
    // Installed last, so the first frame step finds the managers started. Without an interface
    // object nothing here drives the retry timer, and Update has to be called by other means.
    if (MarketInterface* interface = m_delegate.Get())
        interface->SetFrameStep([this] { Update(); });
}

void MarketManager::Update() {
    if (m_mutationHistoryManager) m_mutationHistoryManager->Update();
}

void MarketManager::SetAnalyticsHandler(ZBCore::Services::IAnalyticsHandler* analyticsHandler) {
    // Remembered as well as forwarded, so a handler given before Initialise still reaches the
    // catalogue created there.
    m_analyticsHandler = analyticsHandler;
    if (m_productManager) m_productManager->SetAnalyticsHandler(analyticsHandler);
}

// ---- catalogue and offers

MarketManager::ProductPtr MarketManager::GetProductWithClientID(const std::string& clientID) {
    return m_productManager ? m_productManager->GetProductWithClientID(clientID) : nullptr;
}

MarketManager::ProductPtr MarketManager::GetProductWithCode(const std::string& code) {
    return m_productManager ? m_productManager->GetProductWithCode(code) : nullptr;
}

std::vector<MarketManager::ProductPtr> MarketManager::GetAllShopProducts(
    const std::string& category, bool includeInactive) {
    return m_productManager ? m_productManager->GetAllShopProducts(category, includeInactive)
                            : std::vector<ProductPtr>{};
}

std::vector<MarketManager::ProductPtr> MarketManager::GetAllShopProducts(bool includeInactive) {
    return m_productManager ? m_productManager->GetAllShopProducts(includeInactive)
                            : std::vector<ProductPtr>{};
}

void MarketManager::BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) {
    // A null product ends the call without running the callback, whereas a store that is not
    // initialised reports a null result with ERROR.
    if (!product) return;
    if (!m_productManager) {
        if (finishedCallback) finishedCallback(nullptr, ERROR);
        return;
    }
    m_productManager->BuyProduct(product, std::move(finishedCallback));
}

bool MarketManager::TryToShowSpecialOfferAtLocation(const std::string& location,
                                                    bool allowOverOtherPopups) {
    if (!ShowIAPS() || !m_specialOfferManager) return false;
    return m_specialOfferManager->TryShowSpecialOfferAtLocation(location, allowOverOtherPopups);
}

// ---- bank

int MarketManager::GetBalanceForCurrency(const std::string& currencyCode) {
    // Both parts are widened to 64 bits so the sum cannot overflow before it is clamped. A bank of
    // 100 with a waiting change of -130 gives -30 and reads as 0; a bank at the 32-bit maximum
    // with 10 waiting stays at that maximum.
    const std::int64_t server = m_bankManager ? m_bankManager->GetCurrencyBalance(currencyCode) : 0;
    const std::int64_t pending =
        m_mutationHistoryManager ? m_mutationHistoryManager->GetBankMutation(currencyCode) : 0;
    return static_cast<int>(
        std::clamp<std::int64_t>(server + pending, 0, std::numeric_limits<std::int32_t>::max()));
}

bool MarketManager::CanAffordProduct(const ProductPtr& product) {
    const std::string currency =
        ZBServer::Requests::ProductExtensions::GetCostCurrency(product.get());
    const std::int32_t cost = ZBServer::Requests::ProductExtensions::GetCost(product.get());
    // A negative cost would turn the purchase into a credit.
    if (currency.empty() || cost < 0) return false;
    // The balance already includes waiting spends: with 60 in the bank, -20 waiting and a cost of
    // 50, the comparison is 40 >= 50 and the answer is false. A cost of 0 passes, since the
    // balance is at least 0.
    return GetBalanceForCurrency(currency) >= cost;
}

void MarketManager::DoCurrencyTransaction(const std::string& currencyCode, int amount,
                                          const std::string& description) {
    // The journal can decline a change, for instance an amount of 0 or a gain over the offline
    // cap. Its answer is not passed on, so a caller learns the outcome from the balance.
    if (m_mutationHistoryManager)
        m_mutationHistoryManager->DoBankTransaction(currencyCode, amount, description);
}

// ---- inventory

bool MarketManager::HasPurchasedProduct(const ProductPtr& product) {
    return m_inventoryItemManager && m_inventoryItemManager->HasPurchasedProduct(product);
}

MarketManager::InventoryItemPtr MarketManager::GetInventoryItemWithClientID(
    const std::string& clientID) {
    return m_inventoryItemManager ? m_inventoryItemManager->GetInventoryItemWithClientID(clientID)
                                  : nullptr;
}

void MarketManager::DoInventoryTransaction(const InventoryItemPtr& invItem, int count) {
    if (!invItem || !m_mutationHistoryManager) return;
    // An item without a code becomes an empty key, which AddMutation declines, so nothing is
    // recorded for it.
    m_mutationHistoryManager->DoInventoryTransaction(invItem->code.value_or(std::string()), count);
}

bool MarketManager::PlayerOwnsInventoryItem(const InventoryItemPtr& invItem) {
    return m_inventoryItemManager && m_inventoryItemManager->GetPlayerOwnsInventoryItem(invItem);
}

std::vector<MarketManager::InventoryItemPtr> MarketManager::GetInventoryItemsByCategory(
    const std::string& category) {
    return m_inventoryItemManager ? m_inventoryItemManager->GetInventoryItemsByCategory(category)
                                  : std::vector<InventoryItemPtr>{};
}

MarketManager::InventoryItemPtr MarketManager::GetInventoryItemWithCode(const std::string& code) {
    return m_inventoryItemManager ? m_inventoryItemManager->GetInventoryItem(code) : nullptr;
}

MarketManager::InventoryGroupPtr MarketManager::GetInventoryItemGroupWithGroupID(
    const std::string& groupID) {
    return m_inventoryItemManager
               ? m_inventoryItemManager->GetInventoryItemGroupWithGroupID(groupID)
               : nullptr;
}

MarketManager::ItemRarityPtr MarketManager::GetInventoryItemRarietyWithClientID(
    const std::string& clientID) {
    return m_inventoryItemManager
               ? m_inventoryItemManager->GetInventoryItemRarietyWithClientID(clientID)
               : nullptr;
}

MarketManager::ItemRarityPtr MarketManager::GetInventoryItemRarietyWithID(const std::string& id) {
    return m_inventoryItemManager ? m_inventoryItemManager->GetInventoryItemRarietyWithID(id)
                                  : nullptr;
}

std::vector<MarketManager::InventoryItemPtr> MarketManager::GetInventoryItemsByRarity(
    const std::string& rarity) {
    return m_inventoryItemManager ? m_inventoryItemManager->GetInventoryItemsByRarity(rarity)
                                  : std::vector<InventoryItemPtr>{};
}

std::string MarketManager::GetInventoryCategoryCode(const std::string& categoryID) {
    return m_inventoryItemManager ? m_inventoryItemManager->GetCategoryCode(categoryID)
                                  : std::string();
}

// No clamp is applied here, unlike in GetBalanceForCurrency, so callers must be ready for a number
// below 0.
int MarketManager::GetPlayerInventoryQuantityOfInventoryItem(const InventoryItemPtr& item) {
    return m_inventoryItemManager
               ? m_inventoryItemManager->GetPlayerInventoryQuantityOfInventoryItem(item)
               : 0;
}

}  // namespace ZBMarket
