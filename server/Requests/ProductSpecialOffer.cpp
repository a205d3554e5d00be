/*
 * Binds the server keys of a special offer and of its triggers to their fields.
 */
#include "server/Requests/ProductSpecialOffer.h"

namespace ZBServer::Requests {

// A trigger derives from ServerObjectBase, not from the document class, so it maps just these two
// keys and no id or times.
void ProductSpecialOffer::Trigger::AddMappings(KeyMapBuilder<Trigger>& map) {
    map.AddMapping("condition_type", &Trigger::conditionType);
    map.AddMapping("value", &Trigger::value);
}

void ProductSpecialOffer::AddMappings(KeyMapBuilder<ProductSpecialOffer>& map) {
    // Adds the keys shared by all documents; without this call an offer would map only its own.
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("product_code", &ProductSpecialOffer::productCode);
    map.AddMapping("old_product_code", &ProductSpecialOffer::oldProductCode);
    map.AddMapping("category_id", &ProductSpecialOffer::categoryID);
    map.AddMapping("image_url", &ProductSpecialOffer::imageURL);
    map.AddMapping("title", &ProductSpecialOffer::title);
    map.AddMapping("subtitle", &ProductSpecialOffer::subtitle);
    map.AddMapping("body", &ProductSpecialOffer::body);
    map.AddMapping("current_pricing_descriptor", &ProductSpecialOffer::currentPricingDescriptor);
    map.AddMapping("previous_pricing_descriptor", &ProductSpecialOffer::previousPricingDescriptor);
    map.AddMapping("locations", &ProductSpecialOffer::locations);
    map.AddMapping("triggers", &ProductSpecialOffer::triggers);
    // The counters from here on are plain integers starting at 0, so unlike the optional fields
    // they have no state for a value that was not sent.
    map.AddMapping("repeat_count", &ProductSpecialOffer::repeatCount);
    map.AddMapping("cooldown_timer", &ProductSpecialOffer::cooldownTimer);
    map.AddMapping("cooldown_sessions", &ProductSpecialOffer::cooldownSessions);
    map.AddMapping("cooldown_boots", &ProductSpecialOffer::cooldownBoots);
}

}  // namespace ZBServer::Requests
