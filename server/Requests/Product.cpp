/*
 * Binds the keys of a product and of its four nested records to their members.
 * Product::AddMappings adds to the keys of ServerObjectDocument, while the nested records derive
 * from ServerObjectBase and list just their own. A product reaches its nested records through four
 * of its keys: two hold lists and two hold single objects.
 */
#include "server/Requests/Product.h"

namespace ZBServer::Requests {

// ProductExtensions reads `value` as the price and `related_code` as the currency of the first
// cost.
void Product::Cost::AddMappings(KeyMapBuilder<Cost>& map) {
    map.AddMapping("value", &Cost::value);
    map.AddMapping("related_object_type", &Cost::relatedObjectType);
    map.AddMapping("related_code", &Cost::relatedCode);
    map.AddMapping("id", &Cost::id);
}

// The related object's id has the key "related_object_id" here, whereas a Cost has a plain "id" of
// its own.
void Product::SideEffect::AddMappings(KeyMapBuilder<SideEffect>& map) {
    map.AddMapping("quantity", &SideEffect::quantity);
    map.AddMapping("related_object_type", &SideEffect::relatedObjectType);
    map.AddMapping("related_code", &SideEffect::relatedCode);
    map.AddMapping("related_object_id", &SideEffect::relatedObjectID);
}

// The keys mix two spellings: the cost_ ones use underscores, the two requirement keys at the end
// camel case. Each string has to match the document's key, so don't even them out.
void Product::ExtraData::AddMappings(KeyMapBuilder<ExtraData>& map) {
    map.AddMapping("cost_url", &ExtraData::costUrl);
    map.AddMapping("cost_facebook_share", &ExtraData::costFacebookShare);
    map.AddMapping("cost_facebook_invite", &ExtraData::costFacebookInvite);
    map.AddMapping("cost_facebook_like", &ExtraData::costFacebookLike);
    map.AddMapping("cost_twitter_follow", &ExtraData::costTwitterFollow);
    map.AddMapping("cost_challenge_count", &ExtraData::costChallengeCount);
    map.AddMapping("cost_point_count", &ExtraData::costPointCount);
    map.AddMapping("cost_star_count", &ExtraData::costStarCount);
    map.AddMapping("rewardVideoRequirement", &ExtraData::rewardVideoRequirement);
    map.AddMapping("levelUnlockRequirement", &ExtraData::levelUnlockRequirement);
}

// The underscore before the digit belongs to the key: "banner_text_1" fills bannerText1.
void Product::Descriptions::AddMappings(KeyMapBuilder<Descriptions>& map) {
    map.AddMapping("description_1", &Descriptions::description1);
    map.AddMapping("description_2", &Descriptions::description2);
    map.AddMapping("description_3", &Descriptions::description3);
    map.AddMapping("description_4", &Descriptions::description4);
    map.AddMapping("banner_text_1", &Descriptions::bannerText1);
    map.AddMapping("banner_text_2", &Descriptions::bannerText2);
    map.AddMapping("rosette_text_1", &Descriptions::rosetteText1);
    map.AddMapping("rosette_text_2", &Descriptions::rosetteText2);
}

// A new member stays at its default until it gets a line here, as localizedPrice and price do.
void Product::AddMappings(KeyMapBuilder<Product>& map) {
    ServerObjectDocument::AddMappings(map);
    map.AddMapping("client_id", &Product::clientID);
    map.AddMapping("requires_store_receipt", &Product::requiresStoreReceipt);
    map.AddMapping("consumable", &Product::consumable);
    map.AddMapping("active", &Product::active);
    map.AddMapping("code", &Product::code);
    map.AddMapping("name", &Product::name);
    map.AddMapping("image_url", &Product::imageUrl);
    map.AddMapping("currencyCode", &Product::currencyCode);
    map.AddMapping("priceCountry", &Product::priceCountry);
    map.AddMapping("description", &Product::description);
    // The nested Descriptions record has keys "description_2" and "description_3" too; those fill
    // its own members, not these.
    map.AddMapping("description_2", &Product::description2);
    map.AddMapping("description_3", &Product::description3);
    // The key ends in _id but the member is just `category`; it receives the id as text, not a
    // ProductCategory record.
    map.AddMapping("category_id", &Product::category);
    map.AddMapping("sub_category", &Product::subcategory);
    map.AddMapping("product_type", &Product::productType);
    map.AddMapping("order", &Product::order);
    // Both lists are optional and hold pointers, so readers must handle an unset list, an empty
    // one and a null element, as ProductExtensions does.
    map.AddMapping("costs", &Product::costs);
    map.AddMapping("side_effects", &Product::sideEffects);
    // Single owned records, null until filled; check them before use.
    map.AddMapping("extra_data", &Product::extraData);
    map.AddMapping("descriptions", &Product::descriptions);
    map.AddMapping("show_in_shop", &Product::showInShop);
}

}  // namespace ZBServer::Requests
