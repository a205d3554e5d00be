#pragma once

#include "platform/engine/Component.h"

// A development aid that turns its object (a light) with the function keys:
// F1 puts its rotation back to zero; while F2 or F3 is held it turns about
// its own X axis by +5 or -5 degrees a second of game time, F4 and F5 about
// its own Y axis, F6 and F7 about its own Z axis. Each key acts on its own,
// F1 first. Nothing presses them in the shipped game.
class SunControl final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "SunControl";
    static void RegisterType();

    // Degrees a second while a turning key is held.
    static constexpr float TURN_SPEED = 5.0f;

    void OnUpdate() override;
};
