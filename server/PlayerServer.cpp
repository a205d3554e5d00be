/*
 * Sends the player's creation, fetch and update requests and turns their answers into delegate
 * calls. Creation and fetch each keep their server, their failure count and a retry routine in
 * members, so a failed try can be repeated from that state; updates keep nothing and are not
 * repeated here. An error answer raises the count and starts a routine that waits on the server's
 * clock and then queues the same work again. Fetch and update answers meet in HandleAnswer, which
 * treats an answer without a player as a failure.
 */
#include "server/PlayerServer.h"

#include "core/Debugger.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "server/PlayersRequest.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerBuildSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ZBServer {

namespace {

void Log(const std::string& message) {
    ZBCore::Debugger::Log(message, SharedSystems::SERVER);
}

void Warn(const std::string& message) {
    ZBCore::Debugger::Warning(message, SharedSystems::SERVER);
}

// Calls `method` on the service while it lives.
template <class... A>
auto Bound(PlayerServer* self, std::weak_ptr<int> alive, void (PlayerServer::*method)(A...)) {
    // Takes its parameter types from the method, so a reference such as ResponseObjectHandler& is
    // passed on as a reference. The weak pointer is tested before `self` is touched, because the
    // service may be gone by then.
    return [self, alive = std::move(alive), method](A... args) {
        if (!alive.expired()) (self->*method)(args...);
    };
}

}  // namespace

PlayerServer::PlayerServer(IDelegate* del) : BaseServer("ZBServer.PlayerServer"), m_delegate(del) {}

PlayerServer::~PlayerServer() {
    // A waiting retry routine would resume on a destroyed service, so both are stopped here. Exist
    // is asked first, since the runner may already be gone at shutdown.
    if ((m_retry || m_fetchRetry) && ZBCore::Utils::CoroutineHelper::Exist()) {
        if (ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance()) {
            runner->Stop(m_retry);
            runner->Stop(m_fetchRetry);
        }
    }
}

double PlayerServer::RetryWait(int failures) {
    // With a scale of 1 the waits for 0, 1, 2 and 5 failures are 5, 10, 20 and 160 seconds; 6
    // would give 320 and is cut to 300. The exponent stops at 30, which keeps the power small
    // however long the failures go on. The scale is applied after the cap, so it stretches or
    // shrinks the longest wait too.
    return std::min(CREATE_RETRY_SECONDS * std::pow(2.0, std::min(failures, 30)),
                    CREATE_RETRY_MAX_SECONDS) *
           ServerBuildSettings::HoldScale();
}

// ---- creation -----------------------------------------------------------------------------------

void PlayerServer::CreatePlayer(Server& server, const std::optional<JsonTable>& abGroups) {
    // Kept as a plain pointer for the retries, so the server must outlive any routine that waits
    // on it.
    m_creationServer = &server;
    m_creationFailures = 0;
    AuthDetails& auth = server.GetAuthDetails();
    // A kept text takes precedence: the locale and the groups passed in now are not used, since a
    // changed text would no longer be a repeat of the first request.
    if (!auth.authCreationRequest.empty()) {
        // An earlier start sent this and heard nothing back: the backend may have made the
        // player already, and answers the very same text with it.
        Log("Players: sending the creation of an earlier start again");
        m_creationRequest = PlayersRequest::MakeCreateUserRequestFromText(auth.authCreationRequest);
        QueueCreation();
        return;
    }
    std::string locale;
    if (ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core())
        locale = core->DeviceGetLanguageCode().value_or("");
    m_creationRequest =
        PlayersRequest::MakeCreateUserRequest(locale, abGroups, server.GetVendorId());
    // Kept before it can first go, so a kill at any moment later cannot orphan a player.
    if (std::optional<std::string> text = server.BuildRequestText(*m_creationRequest)) {
        auth.authCreationRequest = *text;
        // A failed save does not stop the creation; the request still goes, only without the
        // protection against a kill.
        if (!auth.SaveToPlayerPreferences()) {
            Warn("Players: the creation could not be kept in the preferences store");
        }
        // Rebuilt from the kept text, so the first send and every repeat carry the same
        // characters. The text is moved only now, after its copy went into the authentication
        // details.
        m_creationRequest = PlayersRequest::MakeCreateUserRequestFromText(std::move(*text));
    }
    QueueCreation();
}

void PlayerServer::QueueCreation() {
    // Zero tells GetNextCreationTime's callers that no retry is waiting, because the request is
    // being queued now.
    m_nextCreationTime = 0;
    std::weak_ptr<int> alive = m_lifetime;
    PlayersRequest::QueueCreateUser(
        *m_creationServer, m_creationRequest,
        [this, alive](const JsonTable& error) {
            if (!alive.expired()) NewPlayerError(error);
        },
        [this, alive](ResponseObjectHandler& answer) {
            if (!alive.expired()) NewPlayerSuccess(answer);
        },
        {});
}

Engine::Routine PlayerServer::RetryCreation(double at) {
    Server* server = m_creationServer;
    // `at` is a point in time on the server's clock, not a duration: a first failure at 100 with a
    // wait of 5 resumes once Now reaches 105.
    auto due = Engine::WaitUntil{[server, at] { return server->Now() >= at; }};
    co_await due;
    QueueCreation();
}

void PlayerServer::NewPlayerSuccess(ResponseObjectHandler& answer) {
    m_creationFailures = 0;
    // Dropping the request marks the creation as done: NewPlayerError schedules no retry without
    // one.
    m_creationRequest.reset();
    if (m_delegate) m_delegate->PlayerCreated(answer.GetHitFromIndex<Player>(0));
}

void PlayerServer::NewPlayerError(const JsonTable& error) {
    const JsonValue* code = error.Find("code");
    const JsonValue* status = error.Find("status");
    // A missing or non-numeric code is logged as -2, and a missing status as "none", so an error
    // table of any shape can be reported.
    const std::string codeText =
        code && code->IsNumber() ? std::to_string(code->GetInt(-2)) : std::string("-2");
    const std::string statusText =
        status && status->IsString() ? std::string(status->AsString()) : std::string("none");
    ZBCore::Debugger::Error("NewPlayerError code: " + codeText + ", status: " + statusText,
                            SharedSystems::SERVER);
    ZBCore::Debugger::Error("Exception: NewPlayerError", SharedSystems::SERVER);
    if (m_delegate) m_delegate->Error();

    // Without a player most requests cannot go: try again in this run.
    if (!m_creationServer || !m_creationRequest) return;
    // Read before the count goes up, so the first retry waits the base time and not twice that.
    const double wait = RetryWait(m_creationFailures);
    ++m_creationFailures;
    m_nextCreationTime = m_creationServer->Now() + wait;
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    if (!runner) {
        Warn("Players: no routine runner while quitting; the creation is not tried again");
        return;
    }
    // Stops the earlier routine before its handle is overwritten; otherwise two could wait and
    // send the creation twice.
    if (m_retry) runner->Stop(m_retry);
    Log(fmt::format("Players: creating the player again in {} s", wait));
    m_retry = runner->Run(RetryCreation(m_nextCreationTime));
}

// ---- fetch and updates --------------------------------------------------------------------------

void PlayerServer::GetPlayer(Server& server, const std::string& playerID) {
    // The server and the id are stored because a retry runs long after this call has returned and
    // has only the members to work from.
    m_fetchServer = &server;
    m_fetchPlayerId = playerID;
    m_fetchFailures = 0;
    QueueFetch();
}

void PlayerServer::QueueFetch() {
    UsersOptions options;
    options.m_playerIDs = {m_fetchPlayerId};
    PlayersRequest::GetUsers(*m_fetchServer, m_fetchPlayerId, options,
                             Bound(this, m_lifetime, &PlayerServer::GetPlayerError),
                             Bound(this, m_lifetime, &PlayerServer::GetPlayerSuccess), {});
}

Engine::Routine PlayerServer::RetryFetch(double at) {
    Server* server = m_fetchServer;
    auto due = Engine::WaitUntil{[server, at] { return server->Now() >= at; }};
    co_await due;
    QueueFetch();
}

// The shared way out for the single-field updates below. Each fills in one option, and the answer,
// which holds the whole record, reaches the delegate through UpdatePlayerSuccess.
void PlayerServer::Update(const std::string& playerID, const UpdateOptions& options) {
    PlayersRequest::UpdateUser(playerID, options,
                               Bound(this, m_lifetime, &PlayerServer::UpdatePlayerError),
                               Bound(this, m_lifetime, &PlayerServer::UpdatePlayerSuccess), {});
}

void PlayerServer::UpdatePlayerAdvertisingID(const std::string& playerID, const std::string& hash) {
    UpdateOptions options;
    options.m_advertisingID = hash;
    Update(playerID, options);
}

void PlayerServer::UpdatePlayerNotificationToken(const std::string& playerID,
                                                 const std::string& token) {
    UpdateOptions options;
    options.m_notificationToken = token;
    Update(playerID, options);
}

void PlayerServer::UpdatePlayerVendorID(const std::string& playerID, const std::string& vendorID) {
    UpdateOptions options;
    options.m_vendorID = vendorID;
    Update(playerID, options);
}

void PlayerServer::UpdatePlayer(const std::string& playerID, const std::string& countryCode) {
    UpdateOptions options;
    options.m_countryCode = countryCode;
    Update(playerID, options);
}

void PlayerServer::UpdateAcquisition(const std::string& playerID,
                                     std::shared_ptr<Player::Acquisition> acquisition) {
    UpdatePlayerAcquisitionDataOptions options;
    options.m_playerID = playerID;
    options.m_acquisition = std::move(acquisition);
    // Both callbacks are empty, so the delegate hears of neither success nor failure and the
    // player record held by the handler stays as it was.
    PlayersRequest::UpdatePlayerAcquisitionData(
        options, [](const JsonTable&) {}, [](ResponseObjectHandler&) {});
}

void PlayerServer::HandleAnswer(ResponseObjectHandler& answer, bool fetch) {
    std::shared_ptr<Player> player = answer.GetHitFromIndex<Player>(0);
    if (!player) {
        Warn("Players: the player answer holds no player");
        if (fetch) {
            // Takes the same path as a failed fetch, back-off included. The empty table has no
            // code, so the log shows -2.
            GetPlayerError(JsonTable());
        } else if (m_delegate) {
            m_delegate->Error();
        }
        return;
    }
    // Only a good fetch ends the fetch back-off; an update that succeeds in between leaves the
    // count alone.
    if (fetch) m_fetchFailures = 0;
    if (m_delegate) m_delegate->HandlePlayer(player, answer);
}

void PlayerServer::GetPlayerSuccess(ResponseObjectHandler& answer) {
    HandleAnswer(answer, true);
}

void PlayerServer::GetPlayerError(const JsonTable& error) {
    Log(fmt::format("Players: fetching the player failed (code {})", error.GetInt("code", -2)));
    if (m_delegate) m_delegate->Error();
    // A retry needs both the server and the id that GetPlayer stored.
    if (!m_fetchServer || m_fetchPlayerId.empty()) return;
    const double wait = RetryWait(m_fetchFailures);
    ++m_fetchFailures;
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    if (!runner) return;
    // Keeps one fetch retry at most: a second error replaces the waiting routine instead of adding
    // another.
    if (m_fetchRetry) runner->Stop(m_fetchRetry);
    Log(fmt::format("Players: fetching the player again in {} s", wait));
    m_fetchRetry = runner->Run(RetryFetch(m_fetchServer->Now() + wait));
}

void PlayerServer::UpdatePlayerSuccess(ResponseObjectHandler& answer) {
    HandleAnswer(answer, false);
}

void PlayerServer::UpdatePlayerError(const JsonTable& error) {
    Log(fmt::format("Players: updating the player failed (code {})", error.GetInt("code", -2)));
    // The delegate is told and the matter ends here; a later device event may send the value
    // again, as the player record still holds the old one.
    if (m_delegate) m_delegate->Error();
}

}  // namespace ZBServer
