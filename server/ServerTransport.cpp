// The backend client's transport: the address and signed payload of each send, the HTTP call,
// the answer's envelope and the special statuses.

#include "core/Debugger.h"
#include "core/Utils/Application.h"
#include "core/Utils/Crypto.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/WaitForThreadedTask.h"
#include "platform/device/Prefs.h"
#include "server/HTTP/Request.h"
#include "server/HTTP/Response.h"
#include "server/JSON.h"
#include "server/PopupForceUpgrade.h"
#include "server/Server.h"
#include "server/ServerBuildSettings.h"

#include <fmt/format.h>

#include <cctype>
#include <exception>

namespace ZBServer {

namespace {

void Log(const std::string& message) {
    ZBCore::Debugger::Log(message, SharedSystems::SERVER);
}

void Warn(const std::string& message) {
    ZBCore::Debugger::Warning(message, SharedSystems::SERVER);
}

// Takes an unsigned char because std::isalnum is undefined for most negative values, which a plain
// char may hold for the bytes of non-ASCII text.
bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
}

void AppendPercent(std::string& out, unsigned char byte) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    out.push_back('%');
    // The high four bits come first: byte 0x2F, a slash, gives digits 2 and 15, so "%2F".
    out.push_back(HEX[byte >> 4]);
    out.push_back(HEX[byte & 0x0F]);
}

// Form escaping of a query value: unreserved characters stay, a space is "+", every other byte
// is "%XX".
std::string FormEscape(std::string_view text) {
    std::string out;
    // Only a guess at the final size. Text made wholly of escaped bytes needs three times its
    // length, and the string then grows by itself.
    out.reserve(text.size() * 3 / 2);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (Unreserved(u)) {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            AppendPercent(out, u);
        }
    }
    return out;
}

// One path segment: an id can hold no "/", "?" or "#" of its own.
std::string PathEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (Unreserved(u)) {
            out.push_back(c);
        } else {
            // A space becomes "%20" here, not "+" as in FormEscape, because a plus sign in a path
            // stands for itself.
            AppendPercent(out, u);
        }
    }
    return out;
}

// A payload value as the query carries it: a text unchanged, a number or bool as its text, a
// table or list as JSON, null as "null".
std::string QueryText(const JsonValue& value) {
    // Handled before the JSON branch at the end, which would put quotes around the text and escape
    // it.
    if (value.IsString()) return std::string(value.AsString());
    if (value.IsNull()) return "null";
    if (value.IsBool()) return value.AsBool() ? "true" : "false";
    if (value.IsNumber()) return JSON::NumberToText(value);
    return JSON::JsonEncode(value).value_or("null");
}

JsonTable ErrorTable(int code, std::string_view status) {
    JsonTable error;
    error.Set("code", JsonValue(static_cast<std::int32_t>(code)));
    error.Set("status", JsonValue(status));
    return error;
}

std::int32_t IntOf(const JsonValue* value, std::int32_t fallback) {
    if (!value) return fallback;
    if (value->IsInteger()) return value->GetInt(fallback);
    // The fraction is cut off, not rounded: 404.9 gives 404.
    if (value->IsDouble()) return static_cast<std::int32_t>(value->AsDouble());
    return fallback;
}

// The "message" of an error body, or `fallback`.
std::string MessageOf(const std::string& body, std::string_view fallback) {
    bool success = false;
    const JsonValue value = JSON::JsonDecode(body, success);
    // Each step hands null to the next, so a body that is not JSON, a JSON value that is not a
    // table and a "message" that is not text all end at the fallback.
    const JsonTable* table = success ? value.AsTable() : nullptr;
    const JsonValue* message = table ? table->Find("message") : nullptr;
    return message && message->IsString() ? std::string(message->AsString())
                                          : std::string(fallback);
}

// Decodes `text` on a worker thread of its own; the routine looks once a frame.
struct Decoded {
    // Shared between the waiting routine and the worker's lambda, so the result has a place to go
    // whichever of them ends first. Until a decode has succeeded, `success` reads false, and a
    // decode that was never started counts as failed.
    JsonValue value;
    bool success = false;
};

}  // namespace

// ---- environment and addresses ------------------------------------------------------------------

void Server::SetURLForEnviroment() {
    // Every environment but LIVE uses the test address. Addresses are built from m_baseURI, so
    // this has to run after m_currentEnviroment changes.
    m_baseURI = m_currentEnviroment == LIVE ? ServerBuildSettings::LiveBaseURI()
                                            : ServerBuildSettings::TestBaseURI();
}

std::string Server::CreateAuthURLPrefix(std::string_view endpoint, std::string_view uriObject,
                                        std::string_view action) const {
    return m_baseURI + CreateAuthPath(endpoint, uriObject, action);
}

std::string Server::CreateAuthPath(std::string_view endpoint, std::string_view uriObject,
                                   std::string_view action) {
    std::string path(endpoint);
    // An empty part adds no slash. Endpoint "/level", object "a/b" and action "copy" give
    // "/level/a%2Fb/copy"; the action is appended unescaped, so slashes in it remain separators.
    if (!uriObject.empty()) path += "/" + PathEscape(uriObject);
    if (!action.empty()) {
        path += "/";
        path += action;
    }
    return path;
}

bool Server::CheckStatusCodeSuccess(int code) {
    // Applied both to HTTP statuses and to the code inside a decoded reply, which
    // ProcessResponseRecieved judges separately.
    return code == REQUEST_SUCCESS || code == CREATE_SUCCESS || code == UPDATE_SUCCESS ||
           code == AUTH_SUCCESS;
}

// More than a query: it stores the flag found in the answer and settles a freeze that was still
// unconfirmed. Call it once for each successful answer, even when the result is not needed.
bool Server::ShouldFreezeRequests(const JsonValue* extraData) {
    bool freeze = false;
    const JsonTable* table = extraData ? extraData->AsTable() : nullptr;
    if (const JsonValue* value = table ? table->Find("freeze_requests") : nullptr) {
        if (value->IsBool()) {
            freeze = value->AsBool();
        } else if (value->IsNumber()) {
            freeze = value->GetDouble(0) != 0;
        } else if (value->IsString()) {
            freeze = value->AsString() == "true" || value->AsString() == "1";
        }
    }
    // Starts from false, so an answer without the flag, or with one of another type, lifts a
    // freeze that was in force.
    m_authDetails.freezeRequests = freeze;
    if (freeze) ArmFreezeRecheck();
    if (m_freezeUnconfirmed) {
        // Cleared on the first answer that settles the matter, so later answers neither log it nor
        // refuse the held requests again.
        m_freezeUnconfirmed = false;
        Log(freeze ? "Server: the saved freeze stands; the requests held for it are refused"
                   : "Server: the saved freeze has lifted; the requests held for it go");
        if (freeze) RefuseHeldForFreeze();
    }
    return freeze;
}

// ---- the signed payload -------------------------------------------------------------------------

std::optional<JsonTable> Server::CreateAuthPayload(Request& request, const std::string& uri) {
    // The address and the time must be in place before GetJson, since the text it returns is what
    // gets signed and sent.
    request.requestData.uri = uri;
    const bool signs = !m_authDetails.authCreationKey.empty();
    // A signed call says when it was sent, on the backend's clock, which refuses old ones; the
    // request's own id, not its time, tells a repeat from a new one.
    if (signs) request.requestData.time = GetServerAdjustedEpochTimeMills();
    std::optional<std::string> requestData = request.requestData.GetJson();
    if (!requestData) return std::nullopt;
    // Signed over the very text that goes out, on every send: the address inside it changes
    // with the environment, and a restart reads the request back from the cache file.
    if (signs) {
        request.requestHash =
            ZBCore::Utils::Crypto::GetHMAC(m_authDetails.authCreationKey, *requestData);
    }
    JsonTable payload;
    payload.Set("install_id", JsonValue(m_authDetails.authInstallId));
    payload.Set("game_id", JsonValue(GAME_ID));
    payload.Set("game_edition_id", JsonValue(m_authDetails.authGameEditionId));
    payload.Set("game_edition_version",
                JsonValue(ZBCore::Utils::Application::GetApplicationVersion()));
    payload.Set("auth_resource_variant", JsonValue(m_authDetails.authResourceVariant));
    payload.Set("utc_offset", JsonValue(request.utcOffset));
    // Sent as a string holding JSON, not as a nested table, so the receiver can hash exactly the
    // same bytes. The move has to follow the signing above, which still reads the text.
    payload.Set("request_data", JsonValue(std::move(*requestData)));
    // Without a hash the key is left out rather than sent with an empty value.
    if (!request.requestHash.empty()) {
        payload.Set("request_data_hash", JsonValue(request.requestHash));
    }
    if (!m_authDetails.authPlayerId.empty()) {
        payload.Set("auth_player_id", JsonValue(m_authDetails.authPlayerId));
    }
    return payload;
}

std::optional<std::string> Server::BuildRequestText(Request& request) {
    // Given before the payload is built, because the request data is turned into text there. An id
    // that already exists is kept, so building the text again does not make it a new request.
    if (request.requestData.requestId.empty()) {
        request.requestData.requestId = RequestData::NewRequestId();
    }
    std::optional<JsonTable> payload = CreateAuthPayload(
        request, CreateAuthURLPrefix(request.endpoint, request.uriObject, request.action));
    if (!payload) return std::nullopt;
    // These values go beside "request_data", not into it, so adding them after the signing leaves
    // the hash valid.
    if (request.unAuthPayload) {
        for (const auto& [key, value] : *request.unAuthPayload)
            payload->Set(key, value);
    }
    return JSON::JsonEncode(JsonValue(*payload));
}

std::string Server::SerializePayload(const JsonTable& payload) {
    std::string query;
    // Pairs follow the table's own order. A text "x y" under "a" and a true under "b" give
    // "a=x+y&b=true".
    for (const auto& [key, value] : payload) {
        if (!query.empty()) query.push_back('&');
        query += FormEscape(key);
        query.push_back('=');
        query += FormEscape(QueryText(value));
    }
    return query;
}

// ---- sending ------------------------------------------------------------------------------------

void Server::AuthRequest(const std::shared_ptr<QueueItem>& item) {
    Request& request = *item->request;
    const bool get = request.method == "GET";
    std::string address;
    std::optional<std::string> body;
    if (IsRovikRequest(request)) {
        // Built anew on each send, so a retry after ProcessRedirect goes to the new environment.
        item->uri = CreateAuthURLPrefix(request.endpoint, request.uriObject, request.action);
        std::optional<JsonTable> payload = CreateAuthPayload(request, item->uri);
        if (payload && request.unAuthPayload) {
            for (const auto& [key, value] : *request.unAuthPayload)
                payload->Set(key, value);
        }
        // The payload becomes the body only when there is no ready argument text; otherwise that
        // text is the whole body.
        if (payload && !get && request.requestData.argsString.empty()) {
            body = JSON::JsonEncode(JsonValue(*payload));
        } else if (!get) {
            body = request.requestData.argsString;
        }
        // Tested before the status and send count change, so an item that cannot be encoded is
        // never marked as in progress. It fails at once, without a retry.
        if (!payload || (!get && !body)) {
            Warn("Server: a request to " + request.endpoint + " cannot be encoded; not sent");
            QueueItemError(item, ErrorTable(UNENCODABLE_REQUEST, UNENCODABLE_REQUEST_TEXT));
            return;
        }
        address = item->uri;
        // A GET has no body, so its whole payload travels in the query. Other methods put just the
        // player id there, and only when one is known.
        if (get) {
            address += "?" + SerializePayload(*payload);
        } else if (!m_authDetails.authPlayerId.empty()) {
            address += "?auth_player_id=" + FormEscape(m_authDetails.authPlayerId);
        }
    } else {
        address = item->uri;
        if (!get) {
            // An empty argument text becomes the JSON word null, so a non-GET call has a body to
            // dereference when the HTTP request is made below.
            body = request.requestData.argsString.empty() ? std::string("null")
                                                          : request.requestData.argsString;
        }
    }

    item->status = QueueStatus::IN_PROGRESS;
    // Numbers this send. ResponseTimeout gets the number along with the item, because a retry can
    // send the same item again.
    const std::uint32_t send = ++item->sendCount;
    // Only the method's name changes for a HEAD. The choice between query and body above still
    // follows request.method.
    const std::string method = request.doHeadRequest ? std::string("HEAD") : request.method;
    auto httpRequest =
        get ? std::make_shared<HTTP::Request>(method, address)
            : std::make_shared<HTTP::Request>(method, address, std::string_view(*body));
    // A redirect would take the call, signature and all, to wherever the answer says.
    httpRequest->followRedirects = false;
    httpRequest->awaited = request.answerAwaited && !request.retryRequestFromDisk;
    // With no positive limit the HTTP request keeps its own default timeout and no ResponseTimeout
    // routine is started.
    if (item->responseTimeout > 0) {
        httpRequest->timeout = item->responseTimeout;
        Run(ResponseTimeout(item, send, Now() + item->responseTimeout, httpRequest));
    }
    std::weak_ptr<int> alive = m_lifetime;
    httpRequest->Send([this, alive, item](const std::shared_ptr<HTTP::Request>& done) {
        // The callback may run after the server object is gone. `this` is a raw pointer, so the
        // lifetime token has to be tested before any member is touched; the item is kept alive by
        // the captured shared_ptr.
        if (alive.expired()) return;
        Run(ProcessResponseRecieved(done, item));
    });
}

// ---- answers ------------------------------------------------------------------------------------

namespace {

// "Retry-After" as a number of seconds; 0 when absent or given as a date (the client's clock
// could not be trusted to read one anyway).
double RetryAfterSeconds(const HTTP::Response& response) {
    const std::string value = response.ReceivedHeader("Retry-After");
    // Nine digits at most keep the result below one billion, and a longer value counts as absent.
    if (value.empty() || value.size() > 9) return 0;
    double seconds = 0;
    for (const char c : value) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        // Builds the number digit by digit: "120" goes through 1 and 12 to 120.
        seconds = seconds * 10 + (c - '0');
    }
    return seconds;
}

}  // namespace

// True means the item has been dealt with here, by a retry, a time-out or a failure, and the
// caller must leave it alone. False means the caller goes on, either to decode the answer or to
// retry when there is no response object.
bool Server::CheckServerKnownErrors(HTTP::Request& httpRequest,
                                    const std::shared_ptr<QueueItem>& item) {
    if (!httpRequest.response) return false;
    const int status = httpRequest.response->status();
    const std::string text = httpRequest.response->Text();
    // Must come before the test for an empty answer: a timed-out call may also have no text and no
    // status, and would then be sent again.
    if (httpRequest.response->timedOut()) {
        // Past its deadline: failed once, not tried again (a slow peer would hold it for ever,
        // and a request the backend did get might be served twice).
        TimeOutItem(item);
        return true;
    }
    if (text.empty() && status == NOTHING) {
        // No answer at all (no connection, or it broke off): again, after a back-off.
        Log(fmt::format("Server: no answer from {} ({}); retrying", item->request->endpoint,
                        httpRequest.response->message()));
        RetryLater(item);
        return true;
    }
    switch (status) {
        case PROCESSING:
            // The hold is set before the item goes back for its retry, so it is already in force
            // by then. The maintenance and too-many-requests cases keep the same order.
            ProcessProcessing();
            RetryQueueItem(item, true);
            return true;
        case LIVE_REDIRECT_ERROR:
            // The environment moves first, so that the later retry is addressed to the new one.
            ProcessRedirect();
            RetryLater(item);
            return true;
        case VERSION_ERROR:
            ProcessUpdateAvailable();
            StopForTheRun(status, MessageOf(text, "Version error"));
            FailForTheRun(item);
            return true;
        case SOFT_SERVER_MAINTENANCE:
        case MAINTENANCE_ERROR:
            ProcessServerMaintenance(RetryAfterSeconds(*httpRequest.response));
            RetryQueueItem(item, true);
            return true;
        case TOO_MANY_REQUESTS:
            ProcessTooManyRequests(RetryAfterSeconds(*httpRequest.response));
            RetryQueueItem(item, true);
            return true;
        case LOCKED:
            Warn("Server: the backend answered 423 (locked); nothing more is sent in this run");
            ProcessUserLocked();
            StopForTheRun(status, MessageOf(text, "Locked"));
            FailForTheRun(item);
            return true;
        default:
            return false;
    }
}

void Server::ProcessProcessing() {
    const double hold = PROCESSING_HOLD_SECONDS * ServerBuildSettings::HoldScale();
    Log(fmt::format("Server: the backend is processing (202); the queue holds for {} s", hold));
    // The later end wins, so a new answer never shortens a hold. At time 70, with a hold until
    // 100, a new one of 20 would end at 90, and 100 stays.
    m_holdUntil = std::max(m_holdUntil, Now() + hold);
}

void Server::ProcessTooManyRequests(double retryAfter) {
    // RetryAfterSeconds gives 0 for a missing or unreadable header, which selects the default. The
    // maximum applies only to a wait the backend asked for.
    const double seconds =
        retryAfter > 0 ? std::min(retryAfter, TOO_MANY_HOLD_MAX_SECONDS) : TOO_MANY_HOLD_SECONDS;
    const double hold = seconds * ServerBuildSettings::HoldScale();
    m_holdUntil = std::max(m_holdUntil, Now() + hold);
    Warn(
        fmt::format("Server: the backend answered 429 (too many requests); the queue holds for "
                    "{} s",
                    hold));
}

void Server::ProcessServerMaintenance(double retryAfter) {
    // Held from now on; each maintenance answer in a row doubles the next hold. The backend's
    // own "Retry-After", when longer, is kept to.
    const double hold =
        std::max(m_maintenanceHold, std::min(retryAfter, MAINTENANCE_HOLD_MAX_SECONDS)) *
        ServerBuildSettings::HoldScale();
    m_holdUntil = std::max(m_holdUntil, Now() + hold);
    Warn(fmt::format("Server: the backend is in maintenance; the queue holds for {} s", hold));
    // Doubled after use and without the scale, so the scale does not build up. From a base of 10
    // and a maximum of 60, for example, the values would be 10, 20, 40, 60 and then 60 again; a
    // successful reply in ProcessResponseRecieved restores the base.
    m_maintenanceHold = std::min(m_maintenanceHold * 2, MAINTENANCE_HOLD_MAX_SECONDS);
}

void Server::ProcessRedirect() {
    // Remembered so that a pause made elsewhere is still in place when this method returns.
    const bool wasPaused = m_queuePaused;
    PauseQueue();
    ServerEnviromentID next = m_currentEnviroment;
    // One step for each answer: LIVE to UAT, then UAT to STAGING. From any other environment
    // nothing moves, and the item is simply tried again at the same address.
    if (m_currentEnviroment == LIVE) {
        next = UAT;
    } else if (m_currentEnviroment == UAT) {
        next = STAGING;
    }
    if (next != m_currentEnviroment) {
        // The status is no proof: from a stored live environment the move holds for this run.
        if (m_storedEnviroment == LIVE) {
            // m_storedEnviroment stays LIVE on this path, so a second step in the same run, from
            // UAT to STAGING, is not saved either.
            Warn(fmt::format("Server: redirected (421) from environment {} to {} for this run",
                             static_cast<int>(m_currentEnviroment), static_cast<int>(next)));
        } else {
            // The preference and its copy in memory change together; the next redirect reads the
            // copy to decide whether it may save.
            Platform::Prefs::SetInt(ENVIRONMENT_KEY, next);
            m_storedEnviroment = next;
            Log(fmt::format("Server: redirected (421) to environment {}", static_cast<int>(next)));
        }
        m_currentEnviroment = next;
    }
    // Has to follow the change of environment and come before the queue resumes, or the next sends
    // would still use the old address.
    SetURLForEnviroment();
    if (!wasPaused) UnPauseQueue();
}

void Server::ProcessUpdateAvailable() {
    // Nothing in this method resumes the queue, unlike ProcessRedirect, and the pause comes before
    // the early returns so that it applies without a pop-up too.
    PauseQueue();
    Warn("Server: the backend wants a newer client (426); nothing more is sent in this run");
    // One pop-up for the run, however many answers say so.
    if (m_forceUpgradeShown) return;
    ServerInterface* host = m_delegate.Get();
    if (!host) return;
    const Engine::TemplateRef popUp = host->GetForceUpgradePopUp();
    if (popUp.empty()) return;
    // Set only once there is a host and a template, so an answer that came too early to show
    // anything leaves the pop-up to a later one. A handler, when set, takes the place of the
    // built-in pop-up.
    m_forceUpgradeShown = true;
    if (s_forceUpgradeHandler) {
        s_forceUpgradeHandler(popUp);
    } else {
        PopupForceUpgrade::Show(popUp);
    }
}

// Both parameters are taken by value because this is a coroutine: its frame must keep the request
// and the item alive across each co_await.
Engine::Routine Server::ProcessResponseRecieved(std::shared_ptr<HTTP::Request> httpRequest,
                                                std::shared_ptr<QueueItem> item) {
    // An answer to a send that timed out meanwhile has no one to go to.
    if (item->status != QueueStatus::IN_PROGRESS) co_return;
    // Runs before anything reads the response and gets the request by mutable reference, so
    // whatever it changes is what the code below sees.
    if (m_responseInterceptor) m_responseInterceptor(*httpRequest);
    const Request& request = *item->request;
    const bool rovik = IsRovikRequest(request);
    // A hold stops what is sent next, not what was already answered: this answer is handled.
    if (rovik && CheckServerKnownErrors(*httpRequest, item)) co_return;
    if (!httpRequest->response) {
        RetryQueueItem(item, false);
        co_return;
    }
    const HTTP::Response& response = *httpRequest->response;
    const int httpStatus = response.status();
    // Reached only when there is a response and it was not one of the special statuses, so the
    // count of forced retries starts over.
    item->forcedRetries = 0;

    // Other addresses do not use the backend's envelope: the text is handed over undecoded, and an
    // error carries only the HTTP status.
    if (!rovik) {
        if (CheckStatusCodeSuccess(httpStatus)) {
            ResponseObjectHandler answer(*m_cache);
            answer.SetRawText(response.Text());
            FinishItem(item, answer);
        } else {
            JsonTable error;
            error.Set("code", JsonValue(static_cast<std::int32_t>(httpStatus)));
            QueueItemError(item, error);
        }
        co_return;
    }

    auto outer = std::make_shared<Decoded>();
    {
        auto text = std::make_shared<std::string>(response.Text());
        // Short texts are decoded in place, which spares them the wait for a worker. For longer
        // ones the lambda holds its own shared pointers to the text and the result.
        if (text->size() <= INLINE_DECODE_BYTES) {
            outer->value = JSON::JsonDecode(*text, outer->success);
        } else {
            ZBCore::Utils::WaitForThreadedTask decode(
                [text, outer] { outer->value = JSON::JsonDecode(*text, outer->success); });
            co_await decode;
        }
    }
    const JsonTable* envelope = outer->success ? outer->value.AsTable() : nullptr;
    if (!envelope) {
        // A success status with nothing readable is no success: the client's no-code value.
        QueueItemError(
            item, ErrorTable(CheckStatusCodeSuccess(httpStatus) ? NO_CODE_RETURNED : httpStatus,
                             response.message()));
        co_return;
    }
    // A "message" at this level marks an error whatever the HTTP status was. The envelope's own
    // "status" is used as the code when it is a number, and the HTTP status otherwise.
    if (const JsonValue* message = envelope->Find("message")) {
        const std::string text =
            message->IsString() ? std::string(message->AsString()) : message->DebugString();
        QueueItemError(item, ErrorTable(IntOf(envelope->Find("status"), httpStatus), text));
        co_return;
    }

    auto inner = std::make_shared<Decoded>();
    // The reply is JSON text inside a JSON string, so it needs a second decoding. If the field is
    // missing or not text, inner->success stays false and the item fails as malformed below.
    if (const JsonValue* responseText = envelope->Find("response");
        responseText && responseText->IsString()) {
        auto text = std::make_shared<std::string>(responseText->AsString());
        if (text->size() <= INLINE_DECODE_BYTES) {
            inner->value = JSON::JsonDecode(*text, inner->success);
        } else {
            ZBCore::Utils::WaitForThreadedTask decode(
                [text, inner] { inner->value = JSON::JsonDecode(*text, inner->success); });
            co_await decode;
        }
    }
    // These pointers reach into inner->value, so `inner` must stay alive and unchanged while they
    // are in use.
    JsonTable* reply = inner->success ? inner->value.AsTable() : nullptr;
    JsonTable* status = reply ? reply->GetTable("status") : nullptr;
    JsonTable* resources = reply ? reply->GetTable("resources") : nullptr;
    if (!status || !resources) {
        // Left in progress it would hold the queue's clearing for ever.
        Warn("Server: an answer from " + request.endpoint + " has no status or resources");
        QueueItemError(item, ErrorTable(NO_CODE_RETURNED, "Malformed response"));
        co_return;
    }
    if (const JsonValue* time = reply->Find("time"); time && time->IsNumber()) {
        // Server time minus local time, in milliseconds: 5000 there and 4200 here give 800. The
        // double is the fallback for a number not held as an integer.
        m_lastServerTimeOffset = time->GetLong(static_cast<std::int64_t>(time->GetDouble())) -
                                 ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    }
    if (!status->Contains("code")) status->Set("code", JsonValue(NO_CODE_RETURNED));
    const std::int32_t code = IntOf(status->Find("code"), NO_CODE_RETURNED);
    const std::string message(status->GetString("message"));

    // Success is judged by the code inside the reply; the HTTP status no longer counts here.
    if (CheckStatusCodeSuccess(code)) {
        m_maintenanceHold = MAINTENANCE_HOLD_SECONDS;
        // ShouldFreezeRequests stands first on purpose: with the operands swapped, a request that
        // ignores the freeze would skip it and the stored flag would not be updated.
        if (ShouldFreezeRequests(resources->Find("extra_data")) &&
            !request.ignoreFrozenRequestsFlag) {
            Log("Server: the backend froze requests; an answer from " + request.endpoint +
                " is not delivered");
            QueueItemError(item, ErrorTable(REQUESTS_FROZEN, REQUESTS_FROZEN_TEXT));
            co_return;
        }
        std::optional<std::string> dependantID;
        if (item->dependantObject) {
            // The id is copied out before the object leaves the cache, since the handler created
            // below needs it.
            dependantID = item->dependantObject->GetObjectID();
            m_cache->RemoveServerObject(*item->dependantObject);
        }
        std::shared_ptr<ResponseObjectHandler> answer = m_cache->CreateObjectHandler(
            std::move(*resources), item->cacheKey, request, std::move(dependantID));
        // Done before FinishItem, so the cached matches are already in the answer when it is
        // delivered.
        if (request.hitCacheSearch && request.hitCacheSearch->includeInServerResponse) {
            answer->SearchCache(&*request.hitCacheSearch, request.helperCacheSearch);
        }
        FinishItem(item, *answer);
        co_return;
    }
    if (code == NOTHING) {
        // A code of NOTHING is reported as NO_CODE_RETURNED, with the reply's own message kept.
        QueueItemError(item, ErrorTable(NO_CODE_RETURNED, message));
        co_return;
    }
    JsonTable error = ErrorTable(code, message);
    // Whoever receives the error also gets the resources sent with it. They are moved, so
    // `resources` must not be read after this.
    error.Set("resources", JsonValue(std::move(*resources)));
    QueueItemError(item, error);
}

}  // namespace ZBServer
