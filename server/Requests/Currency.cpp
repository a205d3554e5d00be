/*
 * Maps a currency's JSON keys to its fields, the base document's first. "purchase_rules" fills a
 * list of owned PurchaseRule records; the others are plain values.
 */
#include "server/Requests/Currency.h"

namespace ZBServer::Requests {

void Currency::AddMappings(KeyMapBuilder<Currency>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("purchase_rules", &Currency::purchaseRules);
    map.AddMapping("name", &Currency::name);
    map.AddMapping("plural", &Currency::plural);
    map.AddMapping("code", &Currency::code);
    map.AddMapping("gifted_at_registration", &Currency::giftedAtRegistration);
    map.AddMapping("image_url", &Currency::imageUrl);
}

}  // namespace ZBServer::Requests
