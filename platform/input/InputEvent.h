#pragma once

#include "platform/engine/Vector2.h"
#include "platform/input/KeyCode.h"

#include <string>

namespace Engine {

// One thing the player did, as a host reports it: a finger, a mouse button
// or a key going down or up, or a finger or the mouse moving. Positions are
// screen pixels with the origin at the lower left (as the UI's). Hosts hand
// events to Input::QueueEvent; the frame that follows sees them.
struct InputEvent {
    enum class Kind {
        TouchDown,  // `index` is the finger
        TouchMove,
        TouchUp,
        MouseDown,  // `index` is the button (0 left, 1 right, 2 middle, 3 and 4 the side buttons)
        MouseMove,
        MouseUp,
        KeyDown,  // `key`
        KeyUp,
    };

    Kind kind = Kind::TouchDown;
    int index = 0;
    Vector2 position;
    KeyCode key = KeyCode::None;

    static InputEvent TouchDown(int finger, Vector2 at) { return {Kind::TouchDown, finger, at}; }
    static InputEvent TouchMove(int finger, Vector2 at) { return {Kind::TouchMove, finger, at}; }
    static InputEvent TouchUp(int finger, Vector2 at) { return {Kind::TouchUp, finger, at}; }
    static InputEvent MouseDown(int button, Vector2 at) { return {Kind::MouseDown, button, at}; }
    static InputEvent MouseMove(Vector2 at) { return {Kind::MouseMove, 0, at}; }
    static InputEvent MouseUp(int button, Vector2 at) { return {Kind::MouseUp, button, at}; }
    static InputEvent KeyDown(KeyCode k) { return {Kind::KeyDown, 0, {}, k}; }
    static InputEvent KeyUp(KeyCode k) { return {Kind::KeyUp, 0, {}, k}; }

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// "touch-down", "mouse-up", "key-down" ...: the kind as input scripts write it.
const char* ToString(InputEvent::Kind kind);
// One line of an input script without its frame ("touch-down 0 540 960").
std::string ToString(const InputEvent& event);

}  // namespace Engine
