/*
 * Binds the three keys of a purchase rule to its fields, without the base document's mappings.
 */
#include "server/Requests/PurchaseRule.h"

namespace ZBServer::Requests {

void PurchaseRule::AddMappings(KeyMapBuilder<PurchaseRule>& map) {
    map.AddMapping("product_code", &PurchaseRule::productCode);
    map.AddMapping("multiplier", &PurchaseRule::multiplier);
    map.AddMapping("quantity", &PurchaseRule::quantity);
}

}  // namespace ZBServer::Requests
