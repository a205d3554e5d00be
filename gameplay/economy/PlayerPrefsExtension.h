#pragma once

#include <cstdint>
#include <string_view>

namespace ZBGameplay {

// 64-bit and boolean values kept straight in the device's preferences store
// (not in a save bucket), which holds only 32-bit numbers and texts.
class PlayerPrefsExtension {
public:
    PlayerPrefsExtension() = delete;

    // The stored text as a signed 64-bit decimal number: `defaultValue` when
    // the key is missing or holds an empty text (or no text), 0 when the text
    // is not such a number (spaces around it and a leading '+' are allowed).
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
    // Kept as its decimal text.
    static void SetLong(std::string_view key, std::int64_t value);

    // Kept as the number 1 or 0; true only for a stored 1.
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetBool(std::string_view key, bool value);
};

}  // namespace ZBGameplay
