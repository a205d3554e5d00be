#pragma once

#include "core/UI/Screen.h"

// A level-picking screen with no behaviour of its own; no flow of the game
// opens it yet.
class LevelSelectScreen final : public ZBCore::UI::Screen {
public:
    static constexpr const char* TYPE_NAME = "LevelSelectScreen";
    static void RegisterType();
};
