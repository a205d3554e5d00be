#pragma once

#include "core/Analytics/Schemas.h"

#include <string>
#include <utility>

namespace ZBAnalytics::Analytics {

// Logged when the device's advertising identifier is new to the player: only its hash (upper-case
// MD5 hex of the upper-cased identifier), never the identifier.
class AdvertisingIDSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "hashed_ad_id";

    explicit AdvertisingIDSchema(std::string hashedAdvertisingID)
        : ClosedSchema(EVENT_NAME), m_hashedAdvertisingID(std::move(hashedAdvertisingID)) {}

    const std::string& HashedAdvertisingID() const { return m_hashedAdvertisingID; }

private:
    std::string m_hashedAdvertisingID;
};

}  // namespace ZBAnalytics::Analytics
