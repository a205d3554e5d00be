#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>

namespace ZBAnalytics::Analytics {

// A closed record of the loading screen's settings wait ending: the boot it happened on and
// whether the settings arrived (false: the wait ran out).
class GameLoadedSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "game_loaded";
    // Its parameters.
    static constexpr const char* GAME_BOOT_COUNT = "game_boot_count";
    static constexpr const char* GAME_SETTINGS_RECEIVED = "game_settings_received";

    GameLoadedSchema(std::int32_t gameBootCount, bool gameSettingsReceived)
        : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::GameBootCount>(gameBootCount);
        SetDictValue<P::GameSettingsReceived>(gameSettingsReceived);
    }

    std::int32_t GameBootCount() const { return GetDictValue<P::GameBootCount, std::int32_t>(); }
    bool GameSettingsReceived() const { return GetDictValue<P::GameSettingsReceived, bool>(); }
};

}  // namespace ZBAnalytics::Analytics
