/*
 * Answers price and reward questions about a product by reading its cost and side effect lists,
 * without changing it. The two cost readers share FirstCost, so they agree on which entry counts.
 * The side effect readers walk the whole list and skip null entries.
 */
#include "server/Requests/ProductExtensions.h"

#include "server/Requests/Product.h"

#include <algorithm>
#include <limits>

namespace ZBServer::Requests {

namespace {

// Null covers four cases alike: no product, no list, an empty list and a null first entry. Later
// costs are not tried.
const Product::Cost* FirstCost(const Product* product) {
    if (!product || !product->costs || product->costs->empty()) return nullptr;
    return product->costs->front().get();
}

}  // namespace

std::int32_t ProductExtensions::GetCost(const Product* product) {
    const Product::Cost* cost = FirstCost(product);
    // -1 keeps "no cost" apart from a real cost of 0.
    return cost ? cost->value : -1;
}

std::string ProductExtensions::GetCostCurrency(const Product* product) {
    const Product::Cost* cost = FirstCost(product);
    return cost && cost->relatedCode ? *cost->relatedCode : std::string();
}

std::vector<std::string> ProductExtensions::GetInventoryItemCodes(const Product* product) {
    std::vector<std::string> codes;
    if (!product || !product->sideEffects) return codes;
    for (const auto& sideEffect : *product->sideEffects) {
        if (sideEffect) codes.push_back(sideEffect->relatedCode.value_or(std::string()));
    }
    return codes;
}

std::int32_t ProductExtensions::GetCurrencyQuantity(const Product* product,
                                                    std::string_view currencyCode) {
    if (!product || !product->sideEffects) return 0;
    // Summed wide: content with huge quantities must not overflow.
    std::int64_t sum = 0;
    for (const auto& sideEffect : *product->sideEffects) {
        // An unset code equals no string, so asking for "" doesn't count side effects without a
        // code.
        if (sideEffect && sideEffect->relatedCode == currencyCode) sum += sideEffect->quantity;
    }
    // Two grants of 2,000,000,000 sum to 4,000,000,000 and come back as 2,147,483,647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace ZBServer::Requests
