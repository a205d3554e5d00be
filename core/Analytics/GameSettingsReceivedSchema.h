#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>

namespace ZBAnalytics::Analytics {

// A closed record of a settings document taken from the backend: how long the player waited
// for it since the loading screen's wait began (ms, time paused left out) and the boot count.
class GameSettingsReceivedSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_settings_received";
    // Its parameters.
    static constexpr const char* GAME_SETTINGS_DURATION = "game_settings_duration";
    static constexpr const char* GAME_BOOT_COUNT = "game_boot_count";

    GameSettingsReceivedSchema(float gameSettingsDuration, std::int32_t gameBootCount)
        : ClosedSchema(EVENT_NAME),
          m_gameSettingsDuration(gameSettingsDuration),
          m_gameBootCount(gameBootCount) {}

    float GameSettingsDuration() const { return m_gameSettingsDuration; }
    std::int32_t GameBootCount() const { return m_gameBootCount; }

private:
    float m_gameSettingsDuration;
    std::int32_t m_gameBootCount;
};

}  // namespace ZBAnalytics::Analytics
