#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of a step of the player's progression: what progressed (its
// action type, given at construction), in what context and to what value.
class ProgressionSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "progression";
    // Its parameters.
    static constexpr const char* ACTION_TYPE = "app_action_type";
    static constexpr const char* ACTION_CONTEXT = "app_action_context";
    static constexpr const char* ACTION_VALUE = "app_action_value";

    explicit ProgressionSchema(std::string itemName)
        : ClosedSchema(EVENT_NAME), m_actionType(std::move(itemName)) {}

    const std::string& ActionType() const { return m_actionType; }
    const std::string& Description() const { return m_description; }
    void SetDescription(std::string description) { m_description = std::move(description); }
    int Value() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    std::string m_actionType;
    std::string m_description;
    int m_value = 0;
};

}  // namespace ZBAnalytics::Analytics
