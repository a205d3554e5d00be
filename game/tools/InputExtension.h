#pragma once

#include "platform/engine/Vector3.h"

// The pointer position free of the screen's resolution, for gestures that
// must feel the same on every phone.
class InputExtension {
public:
    InputExtension() = delete;

    // The pointer position with x and y both divided by the screen width, so
    // x runs 0..1 and y 0..height / width (z as the engine gives it).
    static Engine::Vector3 unescaledMousePosition();
};
