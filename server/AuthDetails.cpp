#include "server/AuthDetails.h"

#include "platform/device/Prefs.h"

namespace ZBServer {

void AuthDetails::LoadFromPlayerPreferences() {
    using Platform::Prefs;
    authCreationKey = Prefs::GetString(AUTH_CREATION_KEY);
    authPlayerId = Prefs::GetString(AUTH_PLAYER_ID);
    authInstallId = Prefs::GetString(AUTH_INSTALL_ID);
    authGameEditionId = Prefs::GetString(AUTH_GAME_EDITION_ID);
    authGameEditionVersion = Prefs::GetString(AUTH_GAME_EDITION_VERSION);
    facebookAccessToken = Prefs::GetString(FACEBOOK_ACCESS_TOKEN);
    authResourceVariant = Prefs::GetString(AUTH_RESOURCE_VARIANT);
    freezeRequests = Prefs::GetInt(FREEZE_REQUESTS, 0) == 1;
}

void AuthDetails::SaveToPlayerPreferences() const {
    using Platform::Prefs;
    Prefs::SetString(AUTH_CREATION_KEY, authCreationKey);
    Prefs::SetString(AUTH_PLAYER_ID, authPlayerId);
    Prefs::SetString(AUTH_INSTALL_ID, authInstallId);
    Prefs::SetString(AUTH_GAME_EDITION_ID, authGameEditionId);
    Prefs::SetString(AUTH_GAME_EDITION_VERSION, authGameEditionVersion);
    Prefs::SetString(FACEBOOK_ACCESS_TOKEN, facebookAccessToken);
    Prefs::SetInt(FREEZE_REQUESTS, freezeRequests ? 1 : 0);
    Prefs::Save();
}

}  // namespace ZBServer
