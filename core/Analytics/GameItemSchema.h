/*
 * Carries one item event in the inherited parameter table: the constructor writes three
 * parameters, and the getters read them back by the same tags.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of an item given or declined: which item, how many, and why.
class GameItemSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "game_item";
    static constexpr const char* ITEM_CONTEXT = "game_item_context";
    static constexpr const char* ITEM_TYPE = "game_item_type";
    static constexpr const char* ITEM_VALUE = "game_item_value";

    GameItemSchema(const std::string& itemID, std::int32_t quantity, const std::string& context)
        : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::GameItemContext>(context);
        // The item's id travels as the type and its count as the value. ItemID() and Quantity()
        // depend on this pairing, so change both sides together.
        SetDictValue<P::GameItemType>(itemID);
        SetDictValue<P::GameItemValue>(quantity);
    }

    std::string ItemID() const { return GetDictValue<P::GameItemType, std::string>(); }
    std::int32_t Quantity() const { return GetDictValue<P::GameItemValue, std::int32_t>(); }
    std::string Context() const { return GetDictValue<P::GameItemContext, std::string>(); }
};

}  // namespace ZBAnalytics::Analytics
