#pragma once

#include "core/Services/IServer.h"
#include "core/json/JsonValue.h"
#include "server/BaseOptions.h"
#include "server/Player.h"
#include "server/Request.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBServer {

class Server;

// Fetching players by id.
class UsersOptions : public BaseOptions {
public:
    // The base arguments, then "player_ids" (a list).
    void UpdateArgs(JsonTable& args) const override;

    std::vector<std::string> m_playerIDs;
};

// The player's own fields; each goes only when not empty.
class UpdateOptions : public BaseOptions {
public:
    void UpdateArgs(JsonTable& args) const override;

    std::string m_countryCode;
    std::string m_facebookBusinessToken;
    std::string m_name;
    std::string m_notificationToken;
    std::string m_facebookID;
    std::string m_facebookAuthCode;
    std::string m_advertisingID;
    std::string m_vendorID;
    std::string m_adjustID;
};

// One more acquisition entry for a player.
class UpdatePlayerAcquisitionDataOptions : public BaseOptions {
public:
    // The base arguments, then "acquisition" (every field of the entry).
    void UpdateArgs(JsonTable& args) const override;
    const std::string& GetPlayerID() const { return m_playerID; }

    std::string m_playerID;
    std::shared_ptr<Player::Acquisition> m_acquisition;
};

// A login with a social account: sent outside the signed payload.
class FBAuthOptions : public BaseOptions {
public:
    JsonTable GeneratePayload() const;

    std::string m_authPlayer;
    std::string m_facebookID;
    std::string m_businessToken;
    std::string m_authToken;
    std::string m_installID;
    std::string m_locale;
    std::string m_gameID;
    std::string m_gameEditionID;
    std::string m_gameEditionVersion;
};

// Wraps the creation's success callback so the client stores the new player's authentication
// details before any caller hears of the answer.
class NewUserCreatedInterupt {
public:
    explicit NewUserCreatedInterupt(ZBCore::Services::IServer::FinishedCallback successCallback)
        : m_successCallback(std::move(successCallback)) {}

    void InteruptSuccessCallback(ResponseObjectHandler& answer);

private:
    void DoInteruptTask(ResponseObjectHandler& answer);

    ZBCore::Services::IServer::FinishedCallback m_successCallback;
};

// The backend's "users" requests.
class PlayersRequest {
public:
    using ErrorCallback = ZBCore::Services::IServer::ErrorCallback;
    using FinishedCallback = ZBCore::Services::IServer::FinishedCallback;
    using CacheCallback = ZBCore::Services::IServer::CacheCallback;
    using NewUserCreatedCallback = std::function<void(ResponseObjectHandler& answer)>;

    static constexpr const char* USERS = "users";
    static constexpr const char* FACEBOOK_AUTHENTICATE = "facebook-authenticate";

    // The backend client's new-user hook (set when the client starts).
    static void SetNewUserCreatedServerCallback(NewUserCreatedCallback callback) {
        s_newUserCreatedServerCallback = std::move(callback);
    }
    static const NewUserCreatedCallback& GetNewUserCreatedServerCallback() {
        return s_newUserCreatedServerCallback;
    }

    // True when the creation answer holds a player: its first hit is a player record with an
    // id, and the answer carries a creation key.
    static bool IsPlayerCreated(ResponseObjectHandler& answer);

    // The creation request: a POST of "users" without arguments, sent without a player id;
    // "locale", "client_ab_groups" (only when groups are given) and "vendor_id" go outside the
    // signed request data. Its answer is taken whatever the freeze says: a player the backend
    // made must be kept.
    static std::shared_ptr<Request> MakeCreateUserRequest(const std::string& locale,
                                                          const std::optional<JsonTable>& abGroups,
                                                          const std::string& vendorID);
    // The creation again from its exact text (as Server::BuildRequestText made it), sent as it
    // stands.
    static std::shared_ptr<Request> MakeCreateUserRequestFromText(std::string text);
    // Queues a creation request on `server`. An answer without a player reaches `error` as
    // PLAYER_NOT_CREATED; a good one runs the new-user hook first, then `success`.
    static std::string QueueCreateUser(Server& server, std::shared_ptr<Request> request,
                                       ErrorCallback error, FinishedCallback success,
                                       CacheCallback cache);
    static std::string CreateUser(Server& server, const std::string& locale, ErrorCallback error,
                                  FinishedCallback success, CacheCallback cache,
                                  const std::optional<JsonTable>& abGroups);
    // GET "users/<id>": answered even while requests are frozen; never kept on disk.
    static std::string GetUsers(Server& server, const std::string& playerID,
                                const UsersOptions& options, ErrorCallback error,
                                FinishedCallback success, CacheCallback cache);
    // PUT "users/<id>" through the server access.
    static std::string UpdateUser(const std::string& playerID, const UpdateOptions& options,
                                  ErrorCallback error, FinishedCallback success,
                                  CacheCallback cache);
    static std::string UpdatePlayerAcquisitionData(
        const UpdatePlayerAcquisitionDataOptions& options, ErrorCallback error,
        FinishedCallback success);
    static std::string FacebookaAuthenticate(const FBAuthOptions& options, ErrorCallback error,
                                             FinishedCallback success, CacheCallback cache);

private:
    static inline NewUserCreatedCallback s_newUserCreatedServerCallback;
};

}  // namespace ZBServer
