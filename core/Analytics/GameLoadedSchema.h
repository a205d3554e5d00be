#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>

namespace ZBAnalytics::Analytics {

// A closed record of the loading screen's settings wait ending: the boot it happened on and
// whether the settings arrived (false: the wait ran out).
class GameLoadedSchema final : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_loaded";
    // Its parameters.
    static constexpr const char* GAME_BOOT_COUNT = "game_boot_count";
    static constexpr const char* GAME_SETTINGS_RECEIVED = "game_settings_received";

    GameLoadedSchema(std::int32_t gameBootCount, bool gameSettingsReceived)
        : ClosedSchema(EVENT_NAME),
          m_gameBootCount(gameBootCount),
          m_gameSettingsReceived(gameSettingsReceived) {}

    std::int32_t GameBootCount() const { return m_gameBootCount; }
    bool GameSettingsReceived() const { return m_gameSettingsReceived; }

private:
    std::int32_t m_gameBootCount;
    bool m_gameSettingsReceived;
};

}  // namespace ZBAnalytics::Analytics
