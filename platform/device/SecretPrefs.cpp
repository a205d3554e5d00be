/*
 * Decides whether a preference key holds a secret: an exact, case-sensitive search of the key list
 * comes first, then a suffix test that ignores letter case.
 */
#include "platform/device/SecretPrefs.h"

#include <algorithm>
#include <cctype>

namespace Platform {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool IsSecretPrefKey(std::string_view key) {
    if (std::find(std::begin(SECRET_PREF_KEYS), std::end(SECRET_PREF_KEYS), key) !=
        std::end(SECRET_PREF_KEYS))
        return true;
    // The suffix may be the whole key, so "Access_Token" counts, while "accessTokenExpiry" does
    // not.
    return EndsWithIgnoringCase(key, "accesstoken") || EndsWithIgnoringCase(key, "access_token");
}

}  // namespace Platform
