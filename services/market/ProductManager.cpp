/*
 * Keeps the catalogue of the last products answer and runs purchases against it. Initialise sends
 * the first request. The answer returns through the delegate calls, fresh or cached, and both lead
 * to Rebuild, which refills the tables and then announces them. The lookups scan that list, so
 * they find nothing until an answer has landed. BuyProduct refuses nested purchases and turns the
 * result into one callback, while Purchase does the charging and granting. The two share
 * m_purchaseInProgress, which Purchase sets and BuyProduct clears.
 */
#include "services/market/ProductManager.h"

#include "core/Analytics/CurrencyTransactionSchema.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "platform/device/Log.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductCategory.h"
#include "server/Requests/ProductExtensions.h"
#include "server/Requests/ProductSpecialOffer.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerEvents.h"
#include "services/market/InventoryItemManager.h"
#include "services/market/MarketEvents.h"
#include "services/market/MutationHistoryManager.h"
#include "services/market/SpecialOfferManager.h"

namespace ZBMarket {

namespace {
constexpr const char* LOG = "market";
}

using ZBServer::Requests::ProductExtensions;

// The event holds a raw pointer to this object, so the subscription must end before the object
// does.
ProductManager::~ProductManager() {
    if (m_subscribed)
        ZBServer::ServerEvents::NewPlayer.Unsubscribe(this, &ProductManager::HandleNewPlayer);
}

// The pointers are borrowed, so they must outlive the calls that use them. Each is tested for null
// at its point of use.
void ProductManager::Initialise(InventoryItemManager* inventoryItemManager,
                                SpecialOfferManager* specialOfferManager,
                                MutationHistoryManager* journal,
                                ZBCore::Services::IMarketManager* store) {
    m_inventoryItemManager = inventoryItemManager;
    m_specialOfferManager = specialOfferManager;
    m_journal = journal;
    m_store = store;
    // The request object reports back to this manager as its delegate, so it must exist before
    // GetProducts is called on it.
    m_productServer = std::make_unique<ZBServer::Requests::ProductServer>(this);
    m_productServer->GetProducts(0);
    // A second Initialise makes a new request object but must not subscribe again, or one new
    // player would trigger two fetches.
    if (!m_subscribed) {
        ZBServer::ServerEvents::NewPlayer.Subscribe(this, &ProductManager::HandleNewPlayer);
        m_subscribed = true;
    }
}

void ProductManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    GetServerProducts(0);
}

// Does nothing before Initialise has created the request object.
void ProductManager::GetServerProducts(std::int32_t cacheTime) {
    if (m_productServer) m_productServer->GetProducts(cacheTime);
}

void ProductManager::GetProductsSuccess(ZBServer::ResponseObjectHandler& handler) {
    Rebuild(handler);
}

// A cached answer takes the same path as a fresh one, so listeners hear the fetched event for
// either.
void ProductManager::GetProductsCacheSuccess(ZBServer::ResponseObjectHandler& handler) {
    Rebuild(handler);
}

void ProductManager::Rebuild(ZBServer::ResponseObjectHandler& handler) {
    m_productCategories.clear();
    for (const CategoryPtr& category :
         handler.GetHelperObjects<ZBServer::Requests::ProductCategory>()) {
        // Keyed by objectID because products name their category by that id. A category without
        // one is skipped, and of two with the same id the later stays.
        if (category && category->objectID) m_productCategories[*category->objectID] = category;
    }
    m_rovikProducts.clear();
    if (m_specialOfferManager)
        m_specialOfferManager->SetSpecialOffers(
            handler.GetHelperObjects<ZBServer::Requests::ProductSpecialOffer>());
    for (int i = 0; i < handler.GetNumHits(); ++i) {
        // Null hits are dropped here, which lets the lookups below dereference every entry
        // unchecked.
        if (auto product = handler.GetHitFromIndex<ZBServer::Requests::Product>(i))
            m_rovikProducts.push_back(std::move(product));
    }
    // Sent last, so a listener that queries the manager sees the new categories, offers and
    // products together.
    MarketEvents::SendProductsFetchedEvent();
}

ProductManager::ProductPtr ProductManager::GetProductWithClientID(
    const std::string& clientID) const {
    for (const ProductPtr& product : m_rovikProducts) {
        if (product->clientID == clientID) return product;
    }
    return nullptr;
}

// The first match in answer order wins. A product with no code never matches, not even an empty
// search string.
ProductManager::ProductPtr ProductManager::GetProductWithCode(const std::string& code) const {
    for (const ProductPtr& product : m_rovikProducts) {
        if (product->code == code) return product;
    }
    return nullptr;
}

std::vector<ProductManager::ProductPtr> ProductManager::GetAllShopProducts(
    const std::string& categoryCode, bool includeInactive) const {
    std::vector<ProductPtr> found;
    for (const ProductPtr& product : m_rovikProducts) {
        if (!product->showInShop || !product->category) continue;
        // Two steps: the product's category id finds the category, whose code is then compared. A
        // product whose category was not in the answer is left out.
        auto category = m_productCategories.find(*product->category);
        if (category == m_productCategories.end() || category->second->code != categoryCode)
            continue;
        if (product->active || includeInactive) found.push_back(product);
    }
    return found;
}

std::vector<ProductManager::ProductPtr> ProductManager::GetAllShopProducts(
    bool includeInactive) const {
    std::vector<ProductPtr> found;
    for (const ProductPtr& product : m_rovikProducts) {
        if (product->showInShop && (product->active || includeInactive)) found.push_back(product);
    }
    return found;
}

void ProductManager::BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) {
    if (!product) return;
    if (m_purchaseInProgress) {
        // The running purchase keeps its own callback; this one is answered at once.
        Platform::Log::Warning(LOG, "purchase of {} refused: another purchase is under way",
                               product->code.value_or(std::string()));
        if (finishedCallback) finishedCallback(nullptr, ZBCore::Services::IMarketManager::ERROR);
        return;
    }
    const PurchaseResult result = Purchase(product);
    // Emptied before the callback runs, so PurchaseInProgress() is already false there and the
    // callback may start another purchase.
    ProductPtr bought = std::move(m_purchaseInProgress);
    m_purchaseInProgress = nullptr;
    if (result != ZBCore::Services::IMarketManager::SUCCESS) bought = nullptr;
    if (finishedCallback) finishedCallback(bought, result);
}

ProductManager::PurchaseResult ProductManager::Purchase(const ProductPtr& product) {
    using Market = ZBCore::Services::IMarketManager;
    // Returns before m_purchaseInProgress is set, so nothing has been charged or marked. A missing
    // store counts as not affordable.
    if (!m_store || !m_store->CanAffordProduct(product)) return Market::CANNOT_AFFORD;
    // Set before the journal and the inventory are called, because an event either one raises may
    // lead back into BuyProduct.
    m_purchaseInProgress = product;
    const std::string currency = ProductExtensions::GetCostCurrency(product.get());
    const std::int32_t cost = ProductExtensions::GetCost(product.get());
    const std::string name = product->name.value_or(std::string());
    {
        // The cost and the items reach the disk in one save: a kill leaves the whole purchase
        // or none of it, on the device and so at the backend.
        struct Together {
            MutationHistoryManager* journal;
            explicit Together(MutationHistoryManager* j) : journal(j) {
                if (journal) journal->BeginTogether();
            }
            // Runs at the end of the block and also on the early return below, so a batch that was
            // begun is closed on both paths.
            ~Together() {
                if (journal) journal->CommitTogether();
            }
        } together(m_journal);
        // A free product has nothing to take; any other cost must be journalled first.
        if (cost > 0 && (!m_journal || !m_journal->DoBankTransaction(currency, -cost, name))) {
            Platform::Log::Error(LOG,
                                 "purchase of {}: the cost of {} {} was not taken; nothing granted",
                                 product->code.value_or(std::string()), cost, currency);
            return Market::ERROR;
        }
        if (m_inventoryItemManager)
            m_inventoryItemManager->PurchaseInventoryItemsFromProduct(product);
    }
    // Placed after the block so the balance is read once the charge is committed. A free product
    // is reported too, with an amount of 0.
    if (auto* analytics = ZBCore::Ziroduzi::Analytics()) {
        using Schema = ZBAnalytics::Analytics::CurrencyTransactionSchema;
        analytics->AddEvent(std::make_shared<Schema>(Schema::CurrencyType::SOFT, currency, -cost,
                                                     m_store->GetBalanceForCurrency(currency),
                                                     PURCHASE_CONTEXT));
    }
    return Market::SUCCESS;
}

}  // namespace ZBMarket
