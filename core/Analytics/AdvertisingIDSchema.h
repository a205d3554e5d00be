#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// Logged when the device's advertising identifier is new to the player: only its hash (upper-case
// MD5 hex of the upper-cased identifier), never the identifier.
class AdvertisingIDSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "hashed_ad_id";

    explicit AdvertisingIDSchema(const std::string& hashedAdvertisingID)
        : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::GameAdvertiserID>(hashedAdvertisingID);
    }

    std::string HashedAdvertisingID() const {
        return GetDictValue<P::GameAdvertiserID, std::string>();
    }
};

}  // namespace ZBAnalytics::Analytics
