#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of a step of the player's progression: what progressed (its
// action type, given at construction), in what context and to what value.
class ProgressionSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "progression";
    // Its parameters.
    static constexpr const char* ACTION_TYPE = "app_action_type";
    static constexpr const char* ACTION_CONTEXT = "app_action_context";
    static constexpr const char* ACTION_VALUE = "app_action_value";

    explicit ProgressionSchema(const std::string& itemName) : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::AppActionType>(itemName);
    }

    std::string ActionType() const { return GetDictValue<P::AppActionType, std::string>(); }
    std::string Description() const { return GetDictValue<P::AppActionContext, std::string>(); }
    void SetDescription(const std::string& description) {
        SetDictValue<P::AppActionContext>(description);
    }
    int Value() const { return GetDictValue<P::AppActionValue, std::int32_t>(); }
    void SetValue(int value) { SetDictValue<P::AppActionValue>(static_cast<std::int32_t>(value)); }
};

}  // namespace ZBAnalytics::Analytics
