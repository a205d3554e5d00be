#pragma once

#include <optional>
#include <string_view>

namespace Engine {

// Keyboard keys, named as input scripts write them (KeyCodeName). The window
// host maps the desktop's keys onto these; a phone has only Escape (its back
// key).
enum class KeyCode : int {
    None = 0,
    Backspace,
    Tab,
    Return,
    Escape,
    Space,
    Delete,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count  // not a key
};

inline constexpr int KEY_CODE_COUNT = static_cast<int>(KeyCode::Count);

// "Escape", "Space", "A", "Alpha1", "F5" ...; "None" for None and for
// values outside the enumeration.
std::string_view KeyCodeName(KeyCode key);
// The key of that name, letter case ignored; nothing for an unknown name
// (and for "None" and "Count").
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace Engine
