/*
 * Runs the two inventory fetches and hands their answers to the delegate. The catalogue answer is
 * unpacked here into typed lists, while the player's inventory is passed on as the raw handler.
 * Both requests carry the server's m_requestGroupId, and their callbacks go through m_guard and do
 * nothing when the delegate is null.
 */
#include "server/Requests/InventoryServer.h"

#include "server/CacheSearchCriteria.h"
#include "server/Requests/Economy.h"
#include "server/Requests/Inventory.h"
#include "server/Requests/InventoryCategory.h"
#include "server/Requests/InventoryGroup.h"
#include "server/Requests/InventoryItem.h"
#include "server/Requests/ItemRarity.h"
#include "server/ResponseObjectHandler.h"

namespace ZBServer::Requests {

InventoryServer::InventoryServer(IDelegate* myDelegate)
    : BaseServer(CLASS_NAME), m_delegate(myDelegate) {}

void InventoryServer::GetInventoryItems(std::int32_t cacheTime) {
    BaseOptions options;
    options.cacheTimeOut = cacheTime;
    options.requestGroupId = m_requestGroupId;
    // One callback serves both the cached and the fresh answer, so SetInventoryItems can't tell
    // which it was given and may be called for each of them.
    const auto answered = m_guard.Guard([this](ResponseObjectHandler& handler) {
        if (!m_delegate) return;
        std::vector<std::shared_ptr<InventoryItem>> items;
        items.reserve(static_cast<std::size_t>(handler.GetNumHits()));
        // Hits are pushed without filtering, so items[i] stays in step with hit i even where the
        // typed lookup gives null.
        for (int i = 0; i < handler.GetNumHits(); ++i)
            items.push_back(handler.GetHitFromIndex<InventoryItem>(i));
        m_delegate->SetInventoryItems(items, handler.GetHelperObjects<InventoryGroup>(),
                                      handler.GetHelperObjects<InventoryCategory>(),
                                      handler.GetHelperObjects<ItemRarity>());
    });
    // Items are the main search; groups, categories and rarities are listed as the extra types,
    // which the callback above reads back as helper objects.
    Economy::GetInventoryItems(
        options, CacheSearchCriteria::For<InventoryItem>(),
        {CacheSearchCriteria::For<InventoryGroup>(), CacheSearchCriteria::For<InventoryCategory>(),
         CacheSearchCriteria::For<ItemRarity>()},
        m_guard.Guard([this](const JsonTable&) {
            if (m_delegate) m_delegate->FailedInventoryItems();
        }),
        answered, answered);
}

void InventoryServer::GetInventory(std::int32_t cacheTime) {
    BaseOptions options;
    options.cacheTimeOut = cacheTime;
    options.requestGroupId = m_requestGroupId;
    // Here the cached and fresh answers keep separate callbacks, so the delegate can treat an
    // older inventory differently from a new one.
    Economy::GetInventory(options, CacheSearchCriteria::For<Inventory>(),
                          {CacheSearchCriteria::For<Inventory>()},
                          m_guard.Guard([this](const JsonTable&) {
                              if (m_delegate) m_delegate->FailedInventory();
                          }),
                          m_guard.Guard([this](ResponseObjectHandler& handler) {
                              if (m_delegate) m_delegate->InventorySuccess(handler);
                          }),
                          m_guard.Guard([this](ResponseObjectHandler& handler) {
                              if (m_delegate) m_delegate->InventoryCacheSuccess(handler);
                          }));
}

}  // namespace ZBServer::Requests
