/*
 * Records one interaction as three parameters: system, action text and value. Both constructors
 * end in the free-text one, which does the writing; the enum form first turns its action into text
 * through ActionName and afterwards remembers the enum in a member. The text is therefore what the
 * table holds, while the enum lives only in this object.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// A closed record of what the player did with a system: the system's name
// ("Audio Music", "Haptics"), the action, and a value.
class PlayerInteractionSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "player_interaction";

    // The numbers are indexes into NAMES in ActionName. Keep both in the same order, and raise the
    // bound of 10 there when adding an action.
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

    PlayerInteractionSchema(const std::string& systemInteractWith,
                            InteractionAction interactionAction, int value)
        : PlayerInteractionSchema(systemInteractWith, std::string(ActionName(interactionAction)),
                                  value) {
        // Set in the body because a delegating constructor can't initialise members itself.
        m_interactionAction = interactionAction;
    }
    // A free-text action.
    PlayerInteractionSchema(const std::string& systemInteractWith,
                            const std::string& interactionAction, int value)
        : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::AppActionContext>(systemInteractWith);
        SetDictValue<P::AppActionType>(interactionAction);
        SetDictValue<P::AppActionValue>(static_cast<std::int32_t>(value));
    }

    std::string SystemInteractWith() const {
        return GetDictValue<P::AppActionContext, std::string>();
    }
    // NONE for a record built from free text, even when that text is "CLICK"; ActionText() gives
    // what was written.
    InteractionAction Action() const { return m_interactionAction; }
    std::string ActionText() const { return GetDictValue<P::AppActionType, std::string>(); }
    int Value() const { return GetDictValue<P::AppActionValue, std::int32_t>(); }

    // The action as the record writes it ("TOGGLED").
    static const char* ActionName(InteractionAction action) {
        static constexpr const char* NAMES[] = {"TOGGLED", "COLLECT", "DOUBLE",  "TRIPLE",
                                                "ACCEPT",  "DECLINE", "CORRECT", "WRONG",
                                                "CLICK",   "EXIT",    "NONE"};
        // The range check comes before the lookup, so -1 or 11 gives "NONE" instead of reading
        // outside the array; 8 gives "CLICK".
        const int i = static_cast<int>(action);
        return i >= 0 && i <= 10 ? NAMES[i] : "NONE";
    }

private:
    // The default stands whenever the free-text constructor is called directly.
    InteractionAction m_interactionAction = InteractionAction::NONE;
};

}  // namespace ZBAnalytics::Analytics
