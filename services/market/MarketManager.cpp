#include "services/market/MarketManager.h"

namespace ZBMarket {

void MarketManager::BuyProduct(const ProductPtr& product, PurchaseCallback finishedCallback) {
    if (!product) return;
    if (finishedCallback) finishedCallback(nullptr, CANNOT_AFFORD);
}

}  // namespace ZBMarket
