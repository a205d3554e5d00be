#pragma once

#include "core/UI/Screen.h"

// A screen after a lost police scene: its one button reloads the police
// scene and closes the screen. No flow of the game opens it yet.
class GameOverScreen final : public ZBCore::UI::Screen {
public:
    static constexpr const char* TYPE_NAME = "GameOverScreen";
    static void RegisterType();

    // Reloads the current level's police scene and pops the top screen.
    void ResetGame();
};
