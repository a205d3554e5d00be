/*
 * Turns the answer to a prompt into a single text parameter when the record is built, and reads it
 * back as text.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// The player's answer to the push-notification prompt; no caller in this game.
class PlayerNotificationSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "player_notification";

    enum class PushNotificationAcceptance : int { ACCEPTED = 0, REJECTED = 1 };

    explicit PlayerNotificationSchema(PushNotificationAcceptance acceptance)
        : ClosedSchema(EVENT_NAME) {
        // Only ACCEPTED gives "accepted"; any other value, even one outside the enum, is written
        // as "rejected".
        SetDictValue<P::AppActionContext>(
            acceptance == PushNotificationAcceptance::ACCEPTED ? "accepted" : "rejected");
    }

    std::string Acceptance() const { return GetDictValue<P::AppActionContext, std::string>(); }
};

}  // namespace ZBAnalytics::Analytics
