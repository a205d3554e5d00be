#pragma once

#include "core/UI/Screen.h"

#include <array>
#include <cstdint>
#include <string_view>

// The game's screens by id, each shown from its packaged template
// "Prefabs/Screens/<class name>" on the core's screen stack.
class GameScreenManager {
public:
    enum ScreenID : std::int32_t {
        NONE = 0,
        START_SCREEN = 1,
        GAME_SCREEN = 2,
        LEVEL_COMPLETE = 3,
        GAME_OVER = 4,
        LEVEL_SELECT = 5,
        UPGRADE_SCREEN = 6,
        CHARACTER_SELECT_SCREEN = 7,
    };

    static constexpr std::array<const char*, 8> ScreenDir = {
        "NONE",
        "Prefabs/Screens/StartScreen",
        "Prefabs/Screens/GameScreen",
        "Prefabs/Screens/LevelCompleteScreen",
        "Prefabs/Screens/GameOverScreen",
        "Prefabs/Screens/LevelSelectScreen",
        "Prefabs/Screens/UpgradeScreen",
        "Prefabs/Screens/CharacterSelectScreen",
    };

    // The template path; "NONE" for an id outside the table.
    static std::string_view GetScreenDir(ScreenID id);
    // The new screen, or null when the stack refused it (logged there).
    static ZBCore::UI::Screen* PushScreen(ScreenID id, bool pushBehind = false);
    static ZBCore::UI::Screen* ReplaceScreen(ScreenID id, bool pushBehind = false);
    // The new top screen, or null.
    static ZBCore::UI::Screen* PopScreen();
};
