#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>

namespace ZBAnalytics::Analytics {

// A closed record of a settings document taken from the backend: how long the player waited
// for it since the loading screen's wait began (ms, time paused left out) and the boot count.
class GameSettingsReceivedSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "game_settings_received";
    // Its parameters.
    static constexpr const char* GAME_SETTINGS_DURATION = "game_settings_duration";
    static constexpr const char* GAME_BOOT_COUNT = "game_boot_count";

    GameSettingsReceivedSchema(float gameSettingsDuration, std::int32_t gameBootCount)
        : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::GameSettingsDuration>(gameSettingsDuration);
        SetDictValue<P::GameBootCount>(gameBootCount);
    }

    float GameSettingsDuration() const { return GetDictValue<P::GameSettingsDuration, float>(); }
    std::int32_t GameBootCount() const { return GetDictValue<P::GameBootCount, std::int32_t>(); }
};

}  // namespace ZBAnalytics::Analytics
