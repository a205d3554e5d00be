#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ZBServer {

class ResponseObjectHandler;

// Who this installation and its player are to the backend, kept in the preferences store. The
// creation key signs every request once the player exists; it and the access token are secrets:
// never logged, and shown redacted by whatever shows preferences.
//
// The install's identity (install id, player id, creation key, and the creation's text while it
// is unanswered) is also kept in a file of its own beside the store, owner-only like it. A
// damaged store is set aside and a new one starts empty; without the file that would make a new
// install, a second player at the backend and the player's bank and progress gone from view.
// Loading takes the identity back from the file whenever the store has lost it.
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
    // The player's creation as it goes out, kept from before its first send until its answer is
    // stored, so a start after a kill sends the very same text and the backend answers with the
    // player it made then.
    static constexpr const char* AUTH_CREATION_REQUEST = "authCreationRequest";
    // Every preference these details own.
    static constexpr std::array<std::string_view, 9> PREFERENCE_KEYS = {
        AUTH_CREATION_KEY,         AUTH_PLAYER_ID,
        AUTH_INSTALL_ID,           AUTH_GAME_EDITION_ID,
        AUTH_GAME_EDITION_VERSION, FACEBOOK_ACCESS_TOKEN,
        AUTH_RESOURCE_VARIANT,     FREEZE_REQUESTS,
        AUTH_CREATION_REQUEST};

    // The identity file in the persistent data folder.
    static constexpr const char* IDENTITY_FILE = "install_identity.json";

    // Texts default to "" when absent; the freeze flag is set only by a stored 1. An identity the
    // store has lost is taken back from the identity file (logged) and saved into the store.
    void LoadFromPlayerPreferences();
    // The identity file when the identity changed, then the six texts (not the resource
    // variant), the freeze flag as 1 or 0 and the creation text (deleted when empty), then the
    // store saved. False when the save failed.
    bool SaveToPlayerPreferences() const;

    // The install id: HMAC-SHA256 keyed with the device time (epoch ms as text) over `seed`, in
    // Base64.
    void initAuthInstallId(std::string_view seed);
    // Takes the new player from a creation answer: the id of its first hit and its creation
    // key (the resource variant is read back from the store), forgets the creation text, then
    // saves. False, and nothing changed, when the answer lacks either.
    bool SaveAuth(ResponseObjectHandler& answer);
    // Forgets the installation and its player: deletes these details' own preferences (and
    // nothing else) and the identity file, and saves the store.
    void Logout();

    std::string authCreationKey;
    std::string authPlayerId;
    std::string authInstallId;
    std::string authGameEditionId;
    std::string authGameEditionVersion;  // version the cache was last initialised for
    std::string facebookAccessToken;
    std::string authResourceVariant;  // read, never written
    bool freezeRequests = false;
    std::string authCreationRequest;  // the creation's exact request text while it is unanswered

private:
    void TakeBackIdentity();
    bool KeepIdentity() const;

    mutable std::string m_identityKept;  // the identity file's text as last read or written
};

}  // namespace ZBServer
