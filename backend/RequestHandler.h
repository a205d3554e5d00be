#pragma once

#include "backend/Content.h"
#include "backend/Endpoints.h"
#include "backend/FaultSwitches.h"
#include "backend/Logger.h"
#include "backend/OpenFile.h"
#include "backend/RateLimiter.h"
#include "backend/Store.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Backend {

struct HttpCall {
    std::string method;
    std::string path;    // decoded path, "/users/abc"
    std::string target;  // the address as received, query included
    std::string body;
    std::string remoteAddr;
    std::string contentType;  // the "Content-Type" header as received
    std::string host;         // the "Host" header as received
};

struct HttpAnswer {
    HttpAnswer() = default;
    HttpAnswer(int status, std::string body) : status(status), body(std::move(body)) {}

    int status = 200;
    std::string body;
    // Sent from the disk in place of `body` (a stage file, an offer picture).
    std::shared_ptr<const OpenFile> file;
    bool dropConnection = false;  // close the connection without an answer
    std::vector<std::pair<std::string, std::string>> headers;
    // For the request log: what made this answer other than a plain one ("fault", "freeze",
    // "delayed", "repeat"); empty for a plain answer.
    std::string note;
};

// Routing, fault switches, signature checks and the wire form, independent of the HTTP
// library. Called from the server's worker threads.
//
// A signed request whose request_data "time" is further than the replay window from this
// service's clock is refused (401, in the response envelope, so its "time" tells the client
// the clock to keep to): a captured call cannot be sent again later. A signed POST or PUT must
// carry a request_data "request_id"; it is applied once per player and id, its effect and the
// id kept in one transaction, and the same id again gets the first answer.
class RequestHandler {
public:
    static constexpr std::int64_t DEFAULT_REPLAY_WINDOW_MS = 10 * 60 * 1000;
    static constexpr std::size_t MAX_REQUEST_ID_LENGTH = 64;

    RequestHandler(Store& store, Content& content, FaultSwitches& faults, Logger& log,
                   std::size_t maxBodyBytes, RateLimits unsignedLimits = {},
                   std::int64_t replayWindowMs = DEFAULT_REPLAY_WINDOW_MS);

    HttpAnswer Handle(const HttpCall& call);
    // The answer to a signed read of the player's bank or inventory while no fault switch is
    // set, made on the calling thread: such a read takes a reader connection and never waits
    // for a write, so it need not be handed to a worker and back. Nullopt for anything else.
    std::optional<HttpAnswer> HandleAtOnce(const HttpCall& call);

    // The body a request may bring, judged from its head before any of the body is read: the
    // full limit for a known player's signed call (its "auth_player_id" in the address names
    // a player), the typed-event limit for those uploads, a small one for everything else.
    // A body within the small limit needs no look-up (the event thread rarely waits for one).
    std::size_t BodyLimit(const HttpCall& head, std::size_t declared);
    static constexpr std::size_t UNKNOWN_CALLER_BODY_BYTES = 64 * 1024;

    // Admin calls: answered at once, never behind the requests a delay switch holds.
    static bool IsAdmin(const HttpCall& call);
    // "GET offer-images/<path>": the special offers' pictures, unsigned, PNG or JPEG files of
    // the content folder's "offer-images", under the same path rules as the stage files (a
    // path that is not a plain relative one, names no picture file, or takes a link is 404).
    static constexpr const char* OFFER_IMAGES = "/offer-images/";
    static constexpr std::size_t MAX_OFFER_IMAGE_BYTES = 4 * 1024 * 1024;
    static bool IsOfferImage(const HttpCall& call);
    static bool IsLoopback(const std::string& address);
    // A "Host" header naming this machine ("127.0.0.1:8080", "localhost", "[::1]:743"); a page
    // served under another name that was made to point here gives its own name.
    static bool IsLoopbackHost(const std::string& host);
    // Whether any request can meet the switch: a switch for an endpoint or method the
    // service does not have would be kept and never fire.
    static bool CanFire(const Fault& fault);
    // "application/json", in any case, with or without parameters ("; charset=utf-8").
    static bool IsJsonContentType(const std::string& contentType);

private:
    struct Route;
    static const std::vector<Route>& Routes();

    HttpAnswer Admin(const HttpCall& call);
    // A backend call after its route is found; switches are looked up only with `faults`.
    HttpAnswer HandleRoute(const Route& route, const HttpCall& call, const std::string& objectId,
                           bool faults);
    // A player's bank, inventory, journal index and applied journal indices, for tests that
    // check what the service holds after a run.
    HttpAnswer AdminPlayer(const std::string& playerId);
    // The answer a switch puts in place of the real one.
    static HttpAnswer FaultedAnswer(const Fault& fault);
    static constexpr const char* ADMIN_PLAYERS = "/_admin/players/";
    Reply Dispatch(const Route& route, const HttpCall& call, const std::string& objectId);
    Reply DispatchSigned(const Route& route, const Caller& caller, const std::string& objectId);
    // Applies a POST or PUT with a request id once; the first answer for every later one.
    Reply ApplyOnce(const Route& route, const HttpCall& call, const Caller& caller,
                    const std::string& objectId);
    std::variant<Caller, Reply> Authenticate(const IncomingRequest& request);
    std::mutex& RequestIdLock(const std::string& playerId, const std::string& requestId);

    Store& m_store;
    FaultSwitches& m_faults;
    Logger& m_log;
    std::size_t m_maxBodyBytes;
    RateLimiter m_unsignedLimiter;
    Endpoints m_endpoints;
    std::filesystem::path m_filesRoot;  // the stage files: <content>/files
    std::int64_t m_replayWindowMs;
    std::filesystem::path m_offerImagesDir;
    // Two requests with one id are applied one after the other, never side by side.
    std::array<std::mutex, 64> m_requestIdLocks;
};

}  // namespace Backend
