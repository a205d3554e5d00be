#pragma once

#include "server/ServerObjectDocument.h"
#include "server/ServerRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {

// One product of the store's catalogue: its price, what buying it grants, display texts and
// extra requirements.
class Product : public ServerRecord<Product, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "product";

    // One price entry; the first is the one the store uses.
    class Cost : public ServerRecord<Cost, ServerObjectBase> {
    public:
        static void AddMappings(KeyMapBuilder<Cost>& map);

        std::int32_t value = 0;                        // the amount to pay
        std::optional<std::string> relatedObjectType;  // type name of what is paid with
        std::optional<std::string> relatedCode;        // the currency code paid with
        std::optional<std::string> id;
    };

    // What buying grants.
    class SideEffect : public ServerRecord<SideEffect, ServerObjectBase> {
    public:
        static void AddMappings(KeyMapBuilder<SideEffect>& map);

        std::int32_t quantity = 0;
        std::optional<std::string> relatedObjectType;  // type name of what is granted
        std::optional<std::string> relatedCode;        // the item or currency code granted
        std::optional<std::string> relatedObjectID;
    };

    class ExtraData : public ServerRecord<ExtraData, ServerObjectBase> {
    public:
        static void AddMappings(KeyMapBuilder<ExtraData>& map);

        std::optional<std::string> costUrl;
        bool costFacebookShare = false;
        bool costFacebookInvite = false;
        bool costFacebookLike = false;
        bool costTwitterFollow = false;
        std::int32_t costChallengeCount = 0;
        std::int32_t costPointCount = 0;
        std::int32_t costStarCount = 0;
        std::int32_t rewardVideoRequirement = 0;
        std::int32_t levelUnlockRequirement = 0;
    };

    // Display texts.
    class Descriptions : public ServerRecord<Descriptions, ServerObjectBase> {
    public:
        static void AddMappings(KeyMapBuilder<Descriptions>& map);

        std::optional<std::string> description1;
        std::optional<std::string> description2;
        std::optional<std::string> description3;
        std::optional<std::string> description4;
        std::optional<std::string> bannerText1;
        std::optional<std::string> bannerText2;
        std::optional<std::string> rosetteText1;
        std::optional<std::string> rosetteText2;
    };

    static void AddMappings(KeyMapBuilder<Product>& map);

    std::optional<std::string> clientID;  // the game's own id for the product
    // Sold through the platform's store rather than for soft currency.
    bool requiresStoreReceipt = false;
    bool consumable = false;
    bool active = false;  // inactive products are left out of shop lists unless asked for
    std::optional<std::string> code;
    std::optional<std::string> name;
    std::optional<std::string> imageUrl;
    std::optional<std::string> currencyCode;  // keys "currencyCode" and "priceCountry" are
    std::optional<std::string> priceCountry;  // written in camel case
    std::optional<std::string> description;
    std::optional<std::string> description2;
    std::optional<std::string> description3;
    std::optional<std::string> category;  // object id of a ProductCategory
    std::optional<std::string> subcategory;
    std::optional<std::string> productType;
    std::int32_t order = 0;
    std::optional<std::vector<std::unique_ptr<Cost>>> costs;
    std::optional<std::vector<std::unique_ptr<SideEffect>>> sideEffects;
    std::unique_ptr<ExtraData> extraData;
    std::unique_ptr<Descriptions> descriptions;
    bool showInShop = false;

    // No key fills these.
    std::optional<std::string> localizedPrice;
    double price = 0.0;
};

}  // namespace ZBServer::Requests
