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

// A timed offer of one product, with the conditions and cooldowns of its showing.
class ProductSpecialOffer : public ServerRecord<ProductSpecialOffer, ServerObjectDocument> {
public:
    static constexpr std::string_view OBJECT_TYPE = "product_special_offer";

    // One condition for showing the offer.
    class Trigger : public ServerRecord<Trigger, ServerObjectBase> {
    public:
        static void AddMappings(KeyMapBuilder<Trigger>& map);

        std::optional<std::string> conditionType;  // "boot_count", "time_since_install", ...
        std::int64_t value = 0;                    // a count, or ms for the "time_" conditions
    };

    static void AddMappings(KeyMapBuilder<ProductSpecialOffer>& map);

    std::optional<std::string> productCode;     // the offered product
    std::optional<std::string> oldProductCode;  // the product it replaces (the "before" price)
    std::optional<std::string> categoryID;
    std::optional<std::string> imageURL;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> body;
    std::optional<std::string> currentPricingDescriptor;
    std::optional<std::string> previousPricingDescriptor;
    // Where the offer may show; none or empty: anywhere.
    std::optional<std::vector<std::string>> locations;
    std::optional<std::vector<std::unique_ptr<Trigger>>> triggers;
    std::int32_t repeatCount = 0;    // -1: no limit
    std::int64_t cooldownTimer = 0;  // ms between showings
    std::int32_t cooldownSessions = 0;
    std::int32_t cooldownBoots = 0;
};

}  // namespace ZBServer::Requests
