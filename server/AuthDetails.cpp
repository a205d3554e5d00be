#include "server/AuthDetails.h"

#include "core/Debugger.h"
#include "core/Utils/Crypto.h"
#include "core/Utils/TimeUtils.h"
#include "platform/device/Prefs.h"
#include "server/ResponseObjectHandler.h"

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
    authCreationRequest = Prefs::GetString(AUTH_CREATION_REQUEST);
}

bool AuthDetails::SaveToPlayerPreferences() const {
    using Platform::Prefs;
    Prefs::SetString(AUTH_CREATION_KEY, authCreationKey);
    Prefs::SetString(AUTH_PLAYER_ID, authPlayerId);
    Prefs::SetString(AUTH_INSTALL_ID, authInstallId);
    Prefs::SetString(AUTH_GAME_EDITION_ID, authGameEditionId);
    Prefs::SetString(AUTH_GAME_EDITION_VERSION, authGameEditionVersion);
    Prefs::SetString(FACEBOOK_ACCESS_TOKEN, facebookAccessToken);
    Prefs::SetInt(FREEZE_REQUESTS, freezeRequests ? 1 : 0);
    if (authCreationRequest.empty()) {
        Prefs::DeleteKey(AUTH_CREATION_REQUEST);
    } else {
        Prefs::SetString(AUTH_CREATION_REQUEST, authCreationRequest);
    }
    return Prefs::Save();
}

void AuthDetails::initAuthInstallId(std::string_view seed) {
    authInstallId = ZBCore::Utils::Crypto::GetHMAC(
        std::to_string(ZBCore::Utils::TimeUtils::GetEpochTimeMills()), seed);
}

bool AuthDetails::SaveAuth(ResponseObjectHandler& answer) {
    const std::optional<std::string> playerId = answer.GetObjectId();
    const std::optional<std::string>& creationKey = answer.GetCreationKey();
    if (!playerId || playerId->empty() || !creationKey || creationKey->empty()) {
        ZBCore::Debugger::Warning(
            "Auth: the creation answer has no player id or creation key; "
            "nothing stored",
            SharedSystems::SERVER);
        return false;
    }
    authPlayerId = *playerId;
    authCreationKey = *creationKey;
    authCreationRequest.clear();
    authResourceVariant = Platform::Prefs::GetString(AUTH_RESOURCE_VARIANT);
    SaveToPlayerPreferences();
    ZBCore::Debugger::Log("Auth: player " + authPlayerId + " stored", SharedSystems::SERVER);
    return true;
}

void AuthDetails::Logout() {
    for (std::string_view key : PREFERENCE_KEYS)
        Platform::Prefs::DeleteKey(key);
    *this = AuthDetails();
    Platform::Prefs::Save();
}

}  // namespace ZBServer
