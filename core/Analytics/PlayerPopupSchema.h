#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// The open record of a pop-up, from the pop-up's creating it until it
// closes: its type (the pop-up class's full name, also its join-key name), how it was closed
// and a value the pop-up sets.
class PlayerPopupSchema final : public OpenSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "player_popup";

    PlayerPopupSchema() : OpenSchema(EVENT_NAME) {}
    explicit PlayerPopupSchema(const std::string& popupType) : OpenSchema(EVENT_NAME) {
        SetPopupType(popupType);
    }

    std::string PopupType() const { return GetDictValue<P::AppActionType, std::string>(); }
    void SetPopupType(const std::string& popupType) { SetDictValue<P::AppActionType>(popupType); }
    std::string CloseType() const { return GetDictValue<P::AppActionContext, std::string>(); }
    void SetCloseType(const std::string& closeType) {
        SetDictValue<P::AppActionContext>(closeType);
    }
    bool HasSetCloseType() const { return !CloseType().empty(); }
    int Value() const { return GetDictValue<P::AppActionValue, std::int32_t>(); }
    void SetValue(int value) { SetDictValue<P::AppActionValue>(static_cast<std::int32_t>(value)); }
    std::string AppActionID() const { return GetDictValue<P::AppActionID, std::string>(); }
    void SetAppActionID(const std::string& id) { SetDictValue<P::AppActionID>(id); }

    std::string GetUniqueKeyForJoin() const override { return PopupType(); }
};

}  // namespace ZBAnalytics::Analytics
