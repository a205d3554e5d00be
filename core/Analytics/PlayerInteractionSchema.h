#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of what the player did with a system: the system's name
// ("Audio Music", "Haptics"), the action, and a value.
class PlayerInteractionSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_interaction";

    enum class InteractionAction : int {
        TOGGLED = 0,
        COLLECT = 1,
        DOUBLE = 2,
        TRIPLE = 3,
        ACCEPT = 4,
        DECLINE = 5,
        CORRECT = 6,
        WRONG = 7,
        CLICK = 8,
        EXIT = 9,
        NONE = 10
    };

    PlayerInteractionSchema(std::string systemInteractWith, InteractionAction interactionAction,
                            int value)
        : ClosedSchema(EVENT_NAME),
          m_systemInteractWith(std::move(systemInteractWith)),
          m_interactionAction(interactionAction),
          m_value(value) {}

    const std::string& SystemInteractWith() const { return m_systemInteractWith; }
    InteractionAction Action() const { return m_interactionAction; }
    int Value() const { return m_value; }

    // The action as the record writes it ("TOGGLED").
    static const char* ActionName(InteractionAction action) {
        static constexpr const char* NAMES[] = {"TOGGLED", "COLLECT", "DOUBLE",  "TRIPLE",
                                                "ACCEPT",  "DECLINE", "CORRECT", "WRONG",
                                                "CLICK",   "EXIT",    "NONE"};
        const int i = static_cast<int>(action);
        return i >= 0 && i <= 10 ? NAMES[i] : "NONE";
    }

private:
    std::string m_systemInteractWith;
    InteractionAction m_interactionAction;
    int m_value;
};

}  // namespace ZBAnalytics::Analytics
