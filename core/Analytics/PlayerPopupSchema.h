#pragma once

#include "core/Analytics/Schemas.h"

#include <string>
#include <utility>

namespace ZBAnalytics::Analytics {

// The open record of a pop-up, from the pop-up's creating it until it
// closes: its type (the pop-up class's full name), how it was closed and a
// value the pop-up sets.
class PlayerPopupSchema final : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "player_popup";

    PlayerPopupSchema() : OpenSchema(EVENT_NAME) {}
    explicit PlayerPopupSchema(std::string popupType)
        : OpenSchema(EVENT_NAME), m_popupType(std::move(popupType)) {}

    const std::string& PopupType() const { return m_popupType; }
    void SetPopupType(std::string popupType) { m_popupType = std::move(popupType); }
    const std::string& CloseType() const { return m_closeType; }
    void SetCloseType(std::string closeType) { m_closeType = std::move(closeType); }
    bool HasSetCloseType() const { return !m_closeType.empty(); }
    int Value() const { return m_value; }
    void SetValue(int value) { m_value = value; }
    const std::string& AppActionID() const { return m_appActionID; }
    void SetAppActionID(std::string id) { m_appActionID = std::move(id); }

private:
    std::string m_popupType;
    std::string m_closeType;
    int m_value = 0;
    std::string m_appActionID;
};

}  // namespace ZBAnalytics::Analytics
