/*
 * Translates between key codes and the names used in input scripts. Both directions share one
 * table indexed by the enum's value: KeyCodeName reads an entry directly, and KeyCodeFromName
 * searches for it.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>

namespace Engine {

namespace {

// The order must match KeyCode exactly: Escape is 4 and so is the fifth entry. Too many names fail
// to compile, but too few would leave empty ones at the end.
constexpr std::array<std::string_view, KEY_CODE_COUNT> NAMES = {
    "None",       "Backspace", "Tab",        "Return",      "Escape",
    "Space",      "Delete",    "UpArrow",    "DownArrow",   "LeftArrow",
    "RightArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",    "RightAlt",  "Alpha0",     "Alpha1",      "Alpha2",
    "Alpha3",     "Alpha4",    "Alpha5",     "Alpha6",      "Alpha7",
    "Alpha8",     "Alpha9",    "A",          "B",           "C",
    "D",          "E",         "F",          "G",           "H",
    "I",          "J",         "K",          "L",           "M",
    "N",          "O",         "P",          "Q",           "R",
    "S",          "T",         "U",          "V",           "W",
    "X",          "Y",         "Z",          "F1",          "F2",
    "F3",         "F4",        "F5",         "F6",          "F7",
    "F8",         "F9",        "F10",        "F11",         "F12"};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because std::tolower is undefined for negative values other than EOF,
        // which a plain char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    const int i = static_cast<int>(key);
    return i > 0 && i < KEY_CODE_COUNT ? NAMES[static_cast<std::size_t>(i)] : NAMES[0];
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // Starts at 1 so that "None" is not accepted as a key.
    for (int i = 1; i < KEY_CODE_COUNT; ++i) {
        if (EqualsIgnoringCase(NAMES[static_cast<std::size_t>(i)], name))
            return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

}  // namespace Engine
