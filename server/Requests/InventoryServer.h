#pragma once

#include "server/BaseServer.h"
#include "server/Requests/RequestQueueing.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZBServer {
class ResponseObjectHandler;
}

namespace ZBServer::Requests {

class InventoryCategory;
class InventoryGroup;
class InventoryItem;
class ItemRarity;

// The store's inventory fetches: the catalogue and the player's inventory, reported to the
// delegate. Failures are reported without details.
class InventoryServer : public BaseServer {
public:
    static constexpr const char* CLASS_NAME = "ZBServer.Requests.InventoryServer";

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void InventorySuccess(ResponseObjectHandler& handler) = 0;
        virtual void InventoryCacheSuccess(ResponseObjectHandler& handler) = 0;
        virtual void FailedInventory() = 0;
        // The items by position of the answer's order (null where the hit is not an item) and
        // the answer's helper objects of each class.
        virtual void SetInventoryItems(
            const std::vector<std::shared_ptr<InventoryItem>>& items,
            const std::vector<std::shared_ptr<InventoryGroup>>& groups,
            const std::vector<std::shared_ptr<InventoryCategory>>& categories,
            const std::vector<std::shared_ptr<ItemRarity>>& rarities) = 0;
        virtual void FailedInventoryItems() = 0;
    };

    explicit InventoryServer(IDelegate* myDelegate);

    // The catalogue; the answer and a cached copy both reach SetInventoryItems.
    void GetInventoryItems(std::int32_t cacheTime);
    // The player's inventory.
    void GetInventory(std::int32_t cacheTime);

protected:
    IDelegate* m_delegate;

private:
    CallbackGuard m_guard;
};

}  // namespace ZBServer::Requests
