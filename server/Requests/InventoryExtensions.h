#pragma once

#include <cstdint>
#include <string_view>

namespace ZBServer::Requests {

class Inventory;

class InventoryExtensions {
public:
    // The inventory's count of the item code; 0 for no inventory, no balances or an unknown code.
    static std::int32_t GetInventoryItemBalance(const Inventory* inventory, std::string_view code);
};

}  // namespace ZBServer::Requests
