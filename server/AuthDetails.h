#pragma once

#include <string>

namespace ZBServer {

// Who this installation and its player are to the backend, kept in the preferences store. The
// creation key signs every request once the player exists; it is a secret and is never logged.
class AuthDetails {
public:
    static constexpr const char* AUTH_CREATION_KEY = "authCreationKey";
    static constexpr const char* AUTH_PLAYER_ID = "authPlayerId";
    static constexpr const char* AUTH_INSTALL_ID = "authInstallId";
    static constexpr const char* AUTH_GAME_EDITION_ID = "authGameEditionId";
    static constexpr const char* AUTH_GAME_EDITION_VERSION = "authGameEditionVersion";
    static constexpr const char* FACEBOOK_ACCESS_TOKEN = "facebookAccessToken";
    static constexpr const char* AUTH_RESOURCE_VARIANT = "authResourceVariant";
    static constexpr const char* FREEZE_REQUESTS = "freezeRequests";

    // Texts default to "" when absent; the freeze flag is set only by a stored 1.
    void LoadFromPlayerPreferences();
    // The six texts (not the resource variant), the freeze flag as 1 or 0, then the store saved.
    void SaveToPlayerPreferences() const;

    std::string authCreationKey;
    std::string authPlayerId;
    std::string authInstallId;
    std::string authGameEditionId;
    std::string authGameEditionVersion;  // version the cache was last initialised for
    std::string facebookAccessToken;
    std::string authResourceVariant;  // read, never written
    bool freezeRequests = false;
};

}  // namespace ZBServer
