#include "game/tools/InputExtension.h"

#include "platform/engine/Screen.h"
#include "platform/input/Input.h"

Engine::Vector3 InputExtension::unescaledMousePosition() {
    const Engine::Vector3 pointer = Engine::Input::mousePosition();
    // The device never reports an empty screen; the guard only keeps infinities out.
    const float width = static_cast<float>(Engine::Screen::width());
    if (width <= 0.0f) return {0.0f, 0.0f, pointer.z};
    return {pointer.x / width, pointer.y / width, pointer.z};
}
