/*
 * Ties the type names of the store and promotion records to their classes in ServerObjectFactory.
 * The names come from each class's OBJECT_TYPE, so a name is written in one place.
 */
#include "server/Requests/RecordTypes.h"

#include "server/Requests/Bank.h"
#include "server/Requests/CrossPromotionAd.h"
#include "server/Requests/CrossPromotionLocationInfo.h"
#include "server/Requests/Currency.h"
#include "server/Requests/Inventory.h"
#include "server/Requests/InventoryCategory.h"
#include "server/Requests/InventoryGroup.h"
#include "server/Requests/InventoryItem.h"
#include "server/Requests/ItemRarity.h"
#include "server/Requests/MutationHistoryData.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductCategory.h"
#include "server/Requests/ProductSpecialOffer.h"
#include "server/Requests/PurchaseRule.h"
#include "server/Requests/XPromoCreative.h"
#include "server/Requests/XPromoStruct.h"
#include "server/ServerObjectFactory.h"

namespace ZBServer::Requests {

// The first registration of a name wins, so a game that wants its own class for one of these names
// must register it before this call. For the same reason the names must differ from each other: a
// second class under a used name would be ignored.
void RegisterStoreAndPromotionRecords() {
    using F = ServerObjectFactory;
    F::RegisterType<Product>(Product::OBJECT_TYPE);
    F::RegisterType<Bank>(Bank::OBJECT_TYPE);
    F::RegisterType<Currency>(Currency::OBJECT_TYPE);
    F::RegisterType<ProductCategory>(ProductCategory::OBJECT_TYPE);
    F::RegisterType<InventoryItem>(InventoryItem::OBJECT_TYPE);
    F::RegisterType<Inventory>(Inventory::OBJECT_TYPE);
    F::RegisterType<InventoryGroup>(InventoryGroup::OBJECT_TYPE);
    F::RegisterType<InventoryCategory>(InventoryCategory::OBJECT_TYPE);
    F::RegisterType<PurchaseRule>(PurchaseRule::OBJECT_TYPE);
    F::RegisterType<ItemRarity>(ItemRarity::OBJECT_TYPE);
    F::RegisterType<MutationHistoryData>(MutationHistoryData::OBJECT_TYPE);
    // The offer's Trigger has no type name and is not registered; it is held as a typed list in
    // the offer.
    F::RegisterType<ProductSpecialOffer>(ProductSpecialOffer::OBJECT_TYPE);
    F::RegisterType<CrossPromotionAd>(CrossPromotionAd::OBJECT_TYPE);
    F::RegisterType<CrossPromotionLocationInfo>(CrossPromotionLocationInfo::OBJECT_TYPE);
    F::RegisterType<XPromoStruct>(XPromoStruct::OBJECT_TYPE);
    // Stage and Timer are likewise reached only through the creative's typed lists.
    F::RegisterType<XPromoCreative>(XPromoCreative::OBJECT_TYPE);
}

}  // namespace ZBServer::Requests
