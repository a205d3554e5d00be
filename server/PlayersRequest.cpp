/*
 * Builds the calls to the backend's "users" endpoint and hands them to a request queue. Creating
 * and fetching players go to the Server the caller passes in; updates and the Facebook login go
 * through the global server access and return an empty string when there is none. Option objects
 * write their fields into the request's signed arguments, while creation and login put theirs into
 * unAuthPayload. A creation answer is first checked for a player, then passed to the static
 * new-user hook, and only then to the caller. That hook is shared by all creations and must be set
 * before an answer arrives to see it.
 */
#include "server/PlayersRequest.h"

#include "core/Debugger.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"

namespace ZBServer {

namespace {

void Warn(const std::string& message) {
    ZBCore::Debugger::Warning(message, SharedSystems::SERVER);
}

// An empty value leaves the key out instead of sending "", so an empty option field means "not
// part of this update".
void SetWhenNotEmpty(JsonTable& args, std::string_view key, const std::string& value) {
    if (!value.empty()) args.Set(key, JsonValue(value));
}

JsonTable ErrorTable(int code, std::string_view status) {
    JsonTable error;
    error.Set("code", JsonValue(static_cast<std::int32_t>(code)));
    error.Set("status", JsonValue(status));
    return error;
}

// Shared last step of the calls that get no Server from their caller. The request and callbacks
// are moved on, so the caller must not use them afterwards.
std::string AddThroughServerAccess(std::shared_ptr<Request> request, const std::string& groupId,
                                   PlayersRequest::ErrorCallback error,
                                   PlayersRequest::FinishedCallback success,
                                   PlayersRequest::CacheCallback cache, std::int64_t cacheTimeout) {
    ZBCore::Ziroduzi::ServerAccess* access = ZBCore::Ziroduzi::Server();
    if (!access) {
        // Reads the request before it is moved below. A login sets no uriObject, so its message
        // ends in "users/".
        Warn("Players: no server access; a request to users/" + request->uriObject +
             " is not queued");
        // Neither callback runs in this case; the empty string is the caller's only sign that
        // nothing was queued.
        return {};
    }
    return access->AddRequest(std::move(request), groupId, std::move(error), std::move(success),
                              std::move(cache), cacheTimeout, -1.0f);
}

}  // namespace

// ---- options ------------------------------------------------------------------------------------

void UsersOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    JsonList ids;
    // With ids "a" and "b" the argument is ["a", "b"]. With none the key is still set, to an empty
    // list.
    for (const std::string& id : m_playerIDs)
        ids.Add(JsonValue(id));
    args.Set("player_ids", JsonValue(std::move(ids)));
}

// With only m_name filled, the table gains just "name" on top of the base arguments.
void UpdateOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    SetWhenNotEmpty(args, "country", m_countryCode);
    SetWhenNotEmpty(args, "facebook_auth_code", m_facebookAuthCode);
    SetWhenNotEmpty(args, "facebook_id", m_facebookID);
    SetWhenNotEmpty(args, "facebook_business_token", m_facebookBusinessToken);
    SetWhenNotEmpty(args, "name", m_name);
    SetWhenNotEmpty(args, "push_notification_token", m_notificationToken);
    SetWhenNotEmpty(args, "advertising_id", m_advertisingID);
    SetWhenNotEmpty(args, "vendor_id", m_vendorID);
    SetWhenNotEmpty(args, "adjust_id", m_adjustID);
}

void UpdatePlayerAcquisitionDataOptions::UpdateArgs(JsonTable& args) const {
    BaseOptions::UpdateArgs(args);
    // The key is written even without an entry; it then holds a default-built JsonValue.
    args.Set("acquisition",
             m_acquisition ? JsonValue(m_acquisition->GenerateHashTable()) : JsonValue());
}

// Unlike UpdateOptions, empty fields are written too, so the payload has the same nine keys for
// each login.
JsonTable FBAuthOptions::GeneratePayload() const {
    JsonTable payload;
    payload.Set("auth_player_id", JsonValue(m_authPlayer));
    payload.Set("facebook_id", JsonValue(m_facebookID));
    payload.Set("facebook_business_token", JsonValue(m_businessToken));
    payload.Set("facebook_auth_code", JsonValue(m_authToken));
    payload.Set("install_id", JsonValue(m_installID));
    payload.Set("locale", JsonValue(m_locale));
    payload.Set("game_id", JsonValue(m_gameID));
    payload.Set("game_edition_id", JsonValue(m_gameEditionID));
    payload.Set("game_edition_version", JsonValue(m_gameEditionVersion));
    return payload;
}

// ---- the creation answer ------------------------------------------------------------------------

void NewUserCreatedInterupt::InteruptSuccessCallback(ResponseObjectHandler& answer) {
    // The hook and the caller get the same handler by reference, so the caller sees the answer as
    // the hook left it.
    DoInteruptTask(answer);
    if (m_successCallback) m_successCallback(answer);
}

void NewUserCreatedInterupt::DoInteruptTask(ResponseObjectHandler& answer) {
    // The hook is looked up when the answer arrives, not when the request is queued, so one set in
    // between still runs. An unset hook is skipped.
    if (const auto& hook = PlayersRequest::GetNewUserCreatedServerCallback()) hook(answer);
}

bool PlayersRequest::IsPlayerCreated(ResponseObjectHandler& answer) {
    const std::shared_ptr<Player> player = answer.GetHitFromIndex<Player>(0);
    const std::optional<std::string>& key = answer.GetCreationKey();
    // Each pointer or optional is tested before it is read. A player with id "p1" but an empty
    // creation key counts as not created, since both are needed.
    return player && player->objectID && !player->objectID->empty() && key && !key->empty();
}

// ---- builders -----------------------------------------------------------------------------------

std::shared_ptr<Request> PlayersRequest::MakeCreateUserRequest(
    const std::string& locale, const std::optional<JsonTable>& abGroups,
    const std::string& vendorID) {
    auto request = std::make_shared<Request>();
    request->method = "POST";
    request->endpoint = USERS;
    request->forceDoRequest = true;
    request->ignoreFrozenRequestsFlag = true;
    JsonTable payload;
    payload.Set("locale", JsonValue(locale));
    // No groups means no key, but an empty table that was given is still sent.
    if (abGroups) payload.Set("client_ab_groups", JsonValue(*abGroups));
    payload.Set("vendor_id", JsonValue(vendorID));
    request->unAuthPayload = std::move(payload);
    return request;
}

std::shared_ptr<Request> PlayersRequest::MakeCreateUserRequestFromText(std::string text) {
    auto request = std::make_shared<Request>();
    request->method = "POST";
    request->endpoint = USERS;
    request->forceDoRequest = true;
    request->ignoreFrozenRequestsFlag = true;
    // This text replaces the JSON of args both as the body and as the input of the request key, so
    // the same text leads to the same input. unAuthPayload stays unset, so no extra fields are
    // copied over it.
    request->requestData.argsString = std::move(text);
    return request;
}

std::string PlayersRequest::QueueCreateUser(Server& server, std::shared_ptr<Request> request,
                                            ErrorCallback error, FinishedCallback success,
                                            CacheCallback cache) {
    // Held by shared pointer because a std::function copies its closure: all copies then use one
    // wrapper, which lives as long as the last of them.
    auto interrupt = std::make_shared<NewUserCreatedInterupt>(std::move(success));
    // The error callback is captured by copy because the original is moved into the queue call
    // below. The queue can thus report its own failures, and this check can report an answer
    // without a player, to the same caller.
    FinishedCallback checked = [interrupt, error](ResponseObjectHandler& answer) {
        // Without a player (or its key) nothing can be stored: the creation failed.
        if (!IsPlayerCreated(answer)) {
            Warn("Players: the creation answer holds no player");
            // Calling an empty std::function throws, and callers may leave this callback out.
            if (error) {
                error(ErrorTable(Server::PLAYER_NOT_CREATED, Server::PLAYER_NOT_CREATED_TEXT));
            }
            // Leaves before the wrapper, so neither the new-user hook nor the success callback
            // sees such an answer.
            return;
        }
        interrupt->InteruptSuccessCallback(answer);
    };
    return server.QueueRequest(std::move(request), "", std::move(error), std::move(checked),
                               std::move(cache), 0, -1.0f);
}

std::string PlayersRequest::CreateUser(Server& server, const std::string& locale,
                                       ErrorCallback error, FinishedCallback success,
                                       CacheCallback cache,
                                       const std::optional<JsonTable>& abGroups) {
    return QueueCreateUser(server, MakeCreateUserRequest(locale, abGroups, server.GetVendorId()),
                           std::move(error), std::move(success), std::move(cache));
}

std::string PlayersRequest::GetUsers(Server& server, const std::string& playerID,
                                     const UsersOptions& options, ErrorCallback error,
                                     FinishedCallback success, CacheCallback cache) {
    // The method is not set and stays at the default, GET. The id in the address and the
    // "player_ids" argument are independent: the first comes from playerID, the second from the
    // options.
    auto request = std::make_shared<Request>();
    request->endpoint = USERS;
    request->uriObject = playerID;
    options.UpdateArgs(request->requestData.args);
    request->ignoreFrozenRequestsFlag = true;
    request->cacheToDisk = false;
    return server.QueueRequest(std::move(request), options.requestGroupId, std::move(error),
                               std::move(success), std::move(cache), options.cacheTimeOut, -1.0f);
}

std::string PlayersRequest::UpdateUser(const std::string& playerID, const UpdateOptions& options,
                                       ErrorCallback error, FinishedCallback success,
                                       CacheCallback cache) {
    auto request = std::make_shared<Request>();
    request->method = "PUT";
    request->endpoint = USERS;
    request->uriObject = playerID;
    options.UpdateArgs(request->requestData.args);
    request->cacheToDisk = false;
    // The caller's cacheTimeOut is passed on here, whereas the acquisition update and the login
    // below pass 0.
    return AddThroughServerAccess(std::move(request), options.requestGroupId, std::move(error),
                                  std::move(success), std::move(cache), options.cacheTimeOut);
}

std::string PlayersRequest::UpdatePlayerAcquisitionData(
    const UpdatePlayerAcquisitionDataOptions& options, ErrorCallback error,
    FinishedCallback success) {
    auto request = std::make_shared<Request>();
    request->method = "PUT";
    request->endpoint = USERS;
    // The player comes from the options themselves, so m_playerID has to be filled in before the
    // call.
    request->uriObject = options.GetPlayerID();
    options.UpdateArgs(request->requestData.args);
    // There is no cache callback to offer, so an empty one is passed.
    return AddThroughServerAccess(std::move(request), options.requestGroupId, std::move(error),
                                  std::move(success), {}, 0);
}

std::string PlayersRequest::FacebookaAuthenticate(const FBAuthOptions& options, ErrorCallback error,
                                                  FinishedCallback success, CacheCallback cache) {
    auto request = std::make_shared<Request>();
    request->method = "POST";
    request->endpoint = USERS;
    request->action = FACEBOOK_AUTHENTICATE;
    // Only the base arguments are signed; the login fields travel in unAuthPayload, set on the
    // next line.
    options.BaseOptions::UpdateArgs(request->requestData.args);
    request->unAuthPayload = options.GeneratePayload();
    return AddThroughServerAccess(std::move(request), options.requestGroupId, std::move(error),
                                  std::move(success), std::move(cache), 0);
}

}  // namespace ZBServer
