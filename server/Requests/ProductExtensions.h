#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {

class Product;

// Small reads of a product's costs and side effects. A null product reads as one without
// costs or side effects.
class ProductExtensions {
public:
    // The value of the first cost; -1 without costs.
    static std::int32_t GetCost(const Product* product);
    // The currency code of the first cost; "" without costs.
    static std::string GetCostCurrency(const Product* product);
    // The related code of every side effect, in order (an absent code as ""); side effects that
    // are not records are skipped.
    static std::vector<std::string> GetInventoryItemCodes(const Product* product);
    // The quantities of the side effects granting that code, summed (held within 32 bits).
    static std::int32_t GetCurrencyQuantity(const Product* product, std::string_view currencyCode);
};

}  // namespace ZBServer::Requests
