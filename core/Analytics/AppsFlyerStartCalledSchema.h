#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <optional>

namespace ZBAnalytics::Analytics {

// Logged once when the install-attribution SDK is started, with the boot count so the starts can
// be told apart from re-installs. Without the core access (or its use statistics) the count is
// left out.
class AppsFlyerStartCalledSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "game_appsflyer_start_called";

    AppsFlyerStartCalledSchema();

    std::int32_t GameBootCount() const { return GetDictValue<P::GameBootCount, std::int32_t>(); }

private:
    static std::optional<std::int32_t> BootCount();
};

}  // namespace ZBAnalytics::Analytics
