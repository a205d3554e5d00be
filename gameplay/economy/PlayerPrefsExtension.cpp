/*
 * Stores 64-bit integers as decimal text and booleans as small integers through Platform::Prefs.
 * On reading, an empty text gives the caller's default, while a text that cannot be parsed in full
 * gives 0.
 */
#include "gameplay/economy/PlayerPrefsExtension.h"

#include "platform/device/Prefs.h"

#include <charconv>
#include <string>

namespace ZBGameplay {

namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view SPACES = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(SPACES);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(SPACES);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::int64_t PlayerPrefsExtension::GetLong(std::string_view key, std::int64_t defaultValue) {
    const std::string stored = Platform::Prefs::GetString(key);
    if (stored.empty()) return defaultValue;
    std::string_view text = Trimmed(stored);
    // from_chars takes a minus sign but no plus, so a leading plus is dropped first. "+5" reads as
    // 5, while "+-5" keeps its plus and ends as 0 instead of -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12abc" stops at the 'a' and gives 0, not 12. A
    // number beyond the int64 range sets the error and gives 0 too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

void PlayerPrefsExtension::SetLong(std::string_view key, std::int64_t value) {
    Platform::Prefs::SetString(key, std::to_string(value));
}

bool PlayerPrefsExtension::GetBool(std::string_view key, bool defaultValue) {
    return Platform::Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PlayerPrefsExtension::SetBool(std::string_view key, bool value) {
    Platform::Prefs::SetInt(key, value ? 1 : 0);
}

}  // namespace ZBGameplay
