#pragma once

#include <string_view>

namespace Platform {

// The preference keys whose values are secrets: the backend creation key that
// signs every request, and access tokens. Whatever shows preferences (the
// `police prefs` viewer, a debug panel, a log line) shows these redacted.
// This is the one list: a service that stores another secret adds its key here.
inline constexpr std::string_view SECRET_PREF_KEYS[] = {
    "authCreationKey",
    "facebookAccessToken",
};

// Shown in place of a secret value.
inline constexpr std::string_view REDACTED_VALUE = "[redacted]";

// True for the keys above, and for any key naming an access token
// ("…AccessToken", "…_access_token", in any letter case).
bool IsSecretPrefKey(std::string_view key);

}  // namespace Platform
