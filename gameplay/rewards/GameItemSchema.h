/*
 * Carries one item record to the analytics: the constructor moves its strings in and hands the
 * event name to ClosedSchema, and afterwards the values can only be read through the getters.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of an item given or declined: which item, how many, and why.
class GameItemSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_item";
    static constexpr const char* ITEM_CONTEXT = "game_item_context";
    static constexpr const char* ITEM_TYPE = "game_item_type";
    static constexpr const char* ITEM_VALUE = "game_item_value";

    GameItemSchema(std::string itemID, std::int32_t quantity, std::string context)
        : ClosedSchema(EVENT_NAME),
          m_itemID(std::move(itemID)),
          m_quantity(quantity),
          m_context(std::move(context)) {}

    const std::string& ItemID() const { return m_itemID; }
    std::int32_t Quantity() const { return m_quantity; }
    const std::string& Context() const { return m_context; }

private:
    std::string m_itemID;
    // PopUpProgressReward sends 1 for an awarded cosmetic and 0 for a declined one, so zero is a
    // meaningful value.
    std::int32_t m_quantity;
    std::string m_context;
};

}  // namespace ZBAnalytics::Analytics
