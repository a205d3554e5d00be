/*
 * Reads a single balance from an inventory record without changing it.
 */
#include "server/Requests/InventoryExtensions.h"

#include "server/Requests/Inventory.h"

#include <string>

namespace ZBServer::Requests {

std::int32_t InventoryExtensions::GetInventoryItemBalance(const Inventory* inventory,
                                                          std::string_view code) {
    if (!inventory) return 0;
    // A find, unlike operator[], works on the const map and adds no zero entry for an unknown
    // code.
    auto found = inventory->balances.find(std::string(code));
    return found == inventory->balances.end() ? 0 : found->second;
}

}  // namespace ZBServer::Requests
