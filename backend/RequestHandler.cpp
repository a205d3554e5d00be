/*
 * Answers the backend's HTTP calls: admin calls, stage files, offer pictures and the routes of a
 * fixed table. Handle sorts a call in that order; HandleAtOnce is a short cut for two plain reads.
 * Both end in HandleRoute, which wraps Dispatch in fault switches, the ration for unsigned calls
 * and a catch for exceptions. Dispatch has signed calls checked by Authenticate, then sends POST
 * and PUT through ApplyOnce, so that a resend gets the first answer again, and GET straight to
 * DispatchSigned. HandleRoute finally turns the Reply into an envelope.
 */
#include "backend/RequestHandler.h"

#include "backend/StageFiles.h"

#include "backend/Crypto.h"
#include "backend/Envelope.h"
#include "backend/JsonText.h"
#include "backend/QueryString.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace Backend {

namespace {

using nlohmann::json;

// What a matched route does. CREATE_PLAYER and TYPED_EVENTS are unsigned and handled in Dispatch
// itself; the others need a case in DispatchSigned, or they end in its 404.
enum class Action {
    CREATE_PLAYER,
    GET_PLAYER,
    UPDATE_PLAYER,
    BANK,
    INVENTORY,
    PARTIAL_ONLINE_DATA,
    CONSENT,
    CONTENT,
    AD_IMPRESSION,
    ANALYTICS,
    TYPED_EVENTS,
};

// Wall-clock time, because it is compared with times that clients send and is written into
// answers; a steady clock has no relation to a client's clock.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Empty segments are dropped, so "/users/p1", "/users/p1/" and "//users/p1" all give {"users",
// "p1"}, and "/" gives an empty list, which matches no route.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The path part of the address the client signed ("https://host:743/users/p1" -> "/users/p1").
std::string SignedPath(const std::string& uri) {
    std::string path = uri;
    if (const std::size_t scheme = uri.find("://"); scheme != std::string::npos) {
        const std::size_t slash = uri.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string("/") : uri.substr(slash);
    }
    // The query and fragment go, because the result is compared with a call's path, which is held
    // apart from its target.
    if (const std::size_t mark = path.find_first_of("?#"); mark != std::string::npos) {
        path.resize(mark);
    }
    return path;
}

// True when signedPath ends in path: "/api/users/p1" fits a call to "/users/p1". The size check
// comes first, since the subtraction would wrap around for a shorter signedPath.
bool SameAddress(const std::string& signedPath, const std::string& path) {
    // The base address may carry a prefix of its own (a proxy in front of the service).
    return signedPath.size() >= path.size() &&
           signedPath.compare(signedPath.size() - path.size(), path.size(), path) == 0;
}

// Message for the status a fault switch answers with. A status not listed, such as 429 or 500,
// gets the default text.
const char* StatusText(int status) {
    switch (status) {
        case 202:
            return "processing, try again later";
        case 421:
            return "this address does not serve this environment";
        case 423:
            return "locked";
        case 426:
            return "this client version must be upgraded";
        case 428:
            return "down for maintenance";
        case 503:
            return "down for maintenance";
        default:
            return "fault switch";
    }
}

HttpAnswer Json(int status, const json& body) {
    return {status, DumpJson(body)};
}

// Builds up a comma-separated note: "delayed" followed by "freeze" becomes "delayed, freeze".
void AddNote(std::string& notes, std::string_view note) {
    if (!notes.empty()) notes += ", ";
    notes += note;
}

// "request_id" of a parsed request_data: nullopt when absent, "" when it is not a usable id.
std::optional<std::string> RequestIdOf(const json& data) {
    const auto id = data.find("request_id");
    // A null id counts as absent. The difference matters to Authenticate: "" is refused with a
    // 400, while nullopt leaves the caller without an id, which is enough for a GET.
    if (id == data.end() || id->is_null()) return std::nullopt;
    if (!id->is_string()) return std::string();
    std::string text = id->get<std::string>();
    const bool usable = !text.empty() && text.size() <= RequestHandler::MAX_REQUEST_ID_LENGTH &&
                        std::all_of(text.begin(), text.end(), [](char c) {
                            // The cast is needed: isalnum is undefined for negative values, which
                            // a non-ASCII byte has where char is signed.
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
                        });
    return usable ? text : std::string();
}

// The special offers' pictures take the stage files' path check, PNG and JPEG only.
StageFiles::Folder OfferImagesFolder(const std::filesystem::path& root) {
    StageFiles::Folder folder;
    folder.root = root;
    folder.prefix = RequestHandler::OFFER_IMAGES;
    folder.maxFileBytes = RequestHandler::MAX_OFFER_IMAGE_BYTES;
    folder.types = {"image/png", "image/jpeg"};
    folder.missing = "no such picture";
    return folder;
}

}  // namespace

// One row of the route table. Rows may share a path and differ in method, and several rows share
// Action::CONTENT and differ in family, which is read for that action alone.
struct RequestHandler::Route {
    const char* method;
    std::vector<const char*> pattern;  // "*" is the object id
    const char* endpoint;              // the name fault switches use
    Action action;
    ContentFamily family = ContentFamily::SETTINGS;
};

// Built once, on the first call, and never changed afterwards, so pointers to its rows stay valid
// for as long as a call needs them. The order of the rows is also the order of methods in a 405's
// Allow header.
const std::vector<RequestHandler::Route>& RequestHandler::Routes() {
    static const std::vector<RequestHandler::Route> ROUTES = {
        {"POST", {"users"}, "users", Action::CREATE_PLAYER},
        {"GET", {"users", "*"}, "users", Action::GET_PLAYER},
        {"PUT", {"users", "*"}, "users", Action::UPDATE_PLAYER},
        {"GET", {"bank"}, "bank", Action::BANK},
        {"GET", {"currencies"}, "currencies", Action::CONTENT, ContentFamily::CURRENCIES},
        {"GET",
         {"inventory-items"},
         "inventory-items",
         Action::CONTENT,
         ContentFamily::INVENTORY_ITEMS},
        {"GET", {"inventory"}, "inventory", Action::INVENTORY},
        {"POST", {"partial-online-data"}, "partial-online-data", Action::PARTIAL_ONLINE_DATA},
        {"GET", {"products"}, "products", Action::CONTENT, ContentFamily::PRODUCTS},
        {"GET",
         {"cross-promotion"},
         "cross-promotion",
         Action::CONTENT,
         ContentFamily::CROSS_PROMOTION},
        {"GET", {"xpromo", "query"}, "xpromo/query", Action::CONTENT, ContentFamily::XPROMO},
        {"PUT", {"gdpr", "consent"}, "gdpr/consent", Action::CONSENT},
        {"GET", {"games-settings"}, "games-settings", Action::CONTENT, ContentFamily::SETTINGS},
        {"GET", {"dunmar", "levels"}, "dunmar/levels", Action::CONTENT, ContentFamily::LEVELS},
        {"POST", {"mopub-impressions"}, "mopub-impressions", Action::AD_IMPRESSION},
        {"POST", {"analytics_events"}, "analytics_events", Action::ANALYTICS},
        {"POST", {"zembra-uat-events"}, "zembra-uat-events", Action::TYPED_EVENTS},
    };
    return ROUTES;
}

HttpAnswer RequestHandler::Handle(const HttpCall& call) {
    // The server refuses longer bodies before reading them; this also covers a body that
    // grew past the limit on the way in.
    if (call.body.size() > m_maxBodyBytes) {
        return {413, Envelope::OuterError(413, "request body too large")};
    }
    // Comes before anything that asks the fault switches, so no switch can block the admin calls
    // that list and clear them.
    if (IsAdmin(call)) return Admin(call);
    // Stage files: unsigned, raw, under their own fault switches.
    if (StageFiles::IsFilesCall(call)) {
        // Only switches named for them: "files/<folder>" for one creative's files, "files"
        // for all. A switch for every endpoint is meant for the backend calls.
        const std::string folder = StageFiles::FolderEndpoint(call);
        bool named = false;
        for (const Fault& fault : m_faults.List()) {
            named = named || fault.endpoint == folder || fault.endpoint == StageFiles::ENDPOINT;
        }
        FaultPlan plan;
        if (named) {
            // The folder's own switch goes first; when it answers, the one for all files is not
            // asked. Otherwise the two are merged: the longer delay counts, not the sum, so 200 ms
            // and 500 ms wait 500 ms.
            plan = m_faults.Take(call.method, folder);
            if (!plan.answer) {
                const FaultPlan all = m_faults.Take(call.method, StageFiles::ENDPOINT);
                plan.delayMs = std::max(plan.delayMs, all.delayMs);
                plan.answer = all.answer;
            }
        }
        if (plan.delayMs > 0) m_faults.Delay(plan.delayMs);
        if (plan.answer) return FaultedAnswer(*plan.answer);
        return StageFiles(m_filesRoot).Serve(call);
    }
    // Offer pictures are served without asking the fault switches.
    if (IsOfferImage(call)) return StageFiles(OfferImagesFolder(m_offerImagesDir)).Serve(call);

    const std::vector<std::string> segments = Segments(call.path);
    const Route* route = nullptr;
    bool pathKnown = false;
    std::string allowed;  // the methods the path takes, for a 405
    std::string objectId;
    for (const Route& candidate : Routes()) {
        if (candidate.pattern.size() != segments.size()) continue;
        bool match = true;
        // Kept per candidate and copied to objectId only when path and method both fit, so a row
        // that was tried and dropped leaves nothing behind.
        std::string id;
        for (std::size_t i = 0; i < segments.size() && match; ++i) {
            if (std::string_view(candidate.pattern[i]) == "*") {
                id = segments[i];
            } else {
                match = segments[i] == candidate.pattern[i];
            }
        }
        if (!match) continue;
        // The path fits even if the method does not, and the search goes on to collect the other
        // methods. A POST to "/users/p1" passes the GET and the PUT row and ends as a 405 with
        // "GET, HEAD, PUT".
        pathKnown = true;
        allowed += allowed.empty() ? "" : ", ";
        allowed += candidate.method;
        if (std::string_view(candidate.method) == "GET") allowed += ", HEAD";
        if (call.method == candidate.method) {
            route = &candidate;
            objectId = id;
            break;
        }
    }
    if (route == nullptr) {
        if (!pathKnown) return {404, Envelope::OuterError(404, "unknown endpoint")};
        HttpAnswer refused{405, Envelope::OuterError(405, "method not allowed")};
        refused.headers.emplace_back("Allow", allowed);
        return refused;
    }
    return HandleRoute(*route, call, objectId, true);
}

// Answers a GET of "/bank" or "/inventory" right away, or returns nullopt, which means the call
// has not been handled and has to go through Handle. It declines when the store cannot read beside
// a write or when a fault switch is set, as either could make the caller wait.
std::optional<HttpAnswer> RequestHandler::HandleAtOnce(const HttpCall& call) {
    if (call.method != "GET" || call.body.size() > m_maxBodyBytes || !m_store.ReadsBesideWrites()) {
        return std::nullopt;
    }
    const std::string_view path(call.path);
    const Route* route = nullptr;
    for (const Route& candidate : Routes()) {
        // Compares the raw path without splitting it, so the match is exact: "/bank" is taken
        // here, while "/bank/" is left to Handle, which ignores the empty segment.
        if ((candidate.action == Action::BANK || candidate.action == Action::INVENTORY) &&
            candidate.pattern.size() == 1 && path.size() > 1 && path.front() == '/' &&
            path.substr(1) == candidate.pattern.front()) {
            route = &candidate;
        }
    }
    // A switch set a moment later is met by the next call, as if this one came first.
    if (route == nullptr || m_faults.Any()) return std::nullopt;
    // These routes have no "*", so the object id is empty. Passing false leaves the fault plan
    // empty: no delay and no replaced answer.
    return HandleRoute(*route, call, std::string(), false);
}

// Shared end of Handle and HandleAtOnce. The order decides what a fault means: a switch that
// answers here at the start leaves nothing applied, while one marked `after` lets Dispatch do its
// work first and then replaces the answer.
HttpAnswer RequestHandler::HandleRoute(const Route& routeFound, const HttpCall& call,
                                       const std::string& objectId, bool faults) {
    const Route* route = &routeFound;
    // Taken before the rate limit, so a call that a switch answers at once uses up nothing of its
    // address's allowance.
    const FaultPlan plan = faults ? m_faults.Take(call.method, route->endpoint) : FaultPlan();
    if (plan.delayMs > 0) m_faults.Delay(plan.delayMs);
    if (plan.answer && !plan.answer->after) return FaultedAnswer(*plan.answer);

    // What needs no signature is what anyone can send: each address gets a ration.
    if (route->action == Action::CREATE_PLAYER || route->action == Action::TYPED_EVENTS) {
        std::chrono::seconds retryAfter{0};
        // The body's size is charged along with the call, and before any of it is parsed, so a
        // malformed body costs as much as a good one.
        if (!m_unsignedLimiter.Allow(call.remoteAddr, call.body.size(), retryAfter)) {
            m_log.Warn(fmt::format("{} {} from {}: over the rate limit for unsigned calls",
                                   call.method, call.path, call.remoteAddr));
            HttpAnswer limited{429,
                               Envelope::OuterError(429, "too many requests; try again later")};
            limited.headers.emplace_back("Retry-After", std::to_string(retryAfter.count()));
            return limited;
        }
    }

    Reply reply;
    // An exception from an endpoint or the store ends here as a 500. Its text goes to the log and
    // not to the client.
    try {
        reply = Dispatch(*route, call, objectId);
    } catch (const std::exception& error) {
        m_log.Error(fmt::format("{} {} failed: {}", call.method, call.path, error.what()));
        reply = Reply::Error(500, "internal error");
    }
    HttpAnswer answer;
    answer.note = reply.note;
    if (plan.delayMs > 0) AddNote(answer.note, "delayed");
    // TakeFreeze stands last in the condition, so it is asked only when the reply has an envelope
    // to carry the mark. An error or plain reply does not reach it.
    if (plan.freeze && !reply.outerError && !reply.plain &&
        m_faults.TakeFreeze(call.method, route->endpoint)) {
        // A reply may come without resources. The mark is added after ApplyOnce has stored its
        // copy, so a later repeat does not bring this freeze back.
        if (!reply.resources.is_object()) reply.resources = Envelope::Resources();
        reply.resources["extra_data"]["freeze_requests"] = true;
        AddNote(answer.note, "freeze");
    }
    if (plan.delayAfterMs > 0) {
        m_faults.Delay(plan.delayAfterMs);
        AddNote(answer.note, "delayed");
    }
    // Applied, and then the answer is lost or spoiled on the way back.
    if (plan.answer) {
        // Replaces the answer built so far, its notes included; the log note becomes "fault,
        // after".
        HttpAnswer faulted = FaultedAnswer(*plan.answer);
        AddNote(faulted.note, "after");
        return faulted;
    }
    // Read before the reply is moved away in the next statement. The clock is also read there,
    // after the delays, so the envelope carries the time of sending and not that of arrival.
    answer.status = reply.httpStatus;
    answer.body = Envelope::Serialize(std::move(reply), NowMs());
    return answer;
}

// Builds the answer a switch asks for. The assignments in the cases replace the whole HttpAnswer,
// which is why headers are added after them and the note is set after the switch.
HttpAnswer RequestHandler::FaultedAnswer(const Fault& fault) {
    HttpAnswer faulted;
    switch (fault.kind) {
        case FaultKind::DROP_CONNECTION:
            faulted.dropConnection = true;
            break;
        case FaultKind::EMPTY_BODY:
            faulted = {200, ""};
            break;
        case FaultKind::MALFORMED_BODY:
            // A 200 whose body breaks off inside a quoted string, so a client's JSON parser has to
            // fail on it although the status says success.
            faulted = {200, "{\"response\": \"{\\\"status\\\": {\\\"code\\\": 200"};
            break;
        case FaultKind::REDIRECT:
            faulted = {302, ""};
            faulted.headers.emplace_back("Location", fault.location);
            break;
        default:
            faulted = {fault.status, Envelope::OuterError(fault.status, StatusText(fault.status))};
            // As the rate limit answers, so a client's wait can be tested.
            if (fault.status == 429) faulted.headers.emplace_back("Retry-After", "7");
    }
    faulted.note = "fault";
    return faulted;
}

// The logger is used by reference and must outlive the handler. Both picture and file folders are
// worked out here from content.Dir() and kept, so they do not follow a later change of that
// directory.
RequestHandler::RequestHandler(Store& store, Content& content, FaultSwitches& faults, Logger& log,
                               std::size_t maxBodyBytes, RateLimits unsignedLimits,
                               std::int64_t replayWindowMs)
    : m_store(store),
      m_faults(faults),
      m_log(log),
      m_maxBodyBytes(maxBodyBytes),
      m_unsignedLimiter(unsignedLimits),
      m_endpoints(store, content, log),
      m_filesRoot(content.Dir() / "files"),
      m_replayWindowMs(replayWindowMs),
      m_offerImagesDir(content.Dir() / "offer-images") {}

bool RequestHandler::IsOfferImage(const HttpCall& call) {
    return call.path.rfind(OFFER_IMAGES, 0) == 0;
}

// Decides from the head alone how much body to accept, before any of it is parsed. The larger
// m_maxBodyBytes goes to calls that name a player the store knows; whether the signature fits is
// seen later, in Authenticate, once the body is there.
std::size_t RequestHandler::BodyLimit(const HttpCall& head, std::size_t declared) {
    // The common case ends here without a look into the store: a body that claims to be small gets
    // the small limit, whoever sends it.
    if (declared <= UNKNOWN_CALLER_BODY_BYTES) return UNKNOWN_CALLER_BODY_BYTES;
    // Typed events are unsigned and name no player, so they have a limit of their own. max keeps
    // it from falling below what an unknown caller may send.
    if (head.method == "POST" && head.path == "/zembra-uat-events") {
        return std::max(Endpoints::MAX_TYPED_EVENTS_BYTES, UNKNOWN_CALLER_BODY_BYTES);
    }
    // Neither call is signed by a known player, so an auth_player_id in its query earns no larger
    // limit.
    if (IsAdmin(head) || (head.method == "POST" && head.path == "/users")) {
        return UNKNOWN_CALLER_BODY_BYTES;
    }
    const std::size_t mark = head.target.find('?');
    if (mark == std::string::npos) return UNKNOWN_CALLER_BODY_BYTES;
    const auto pairs = QueryString::Parse(std::string_view(head.target).substr(mark + 1));
    if (!pairs) return UNKNOWN_CALLER_BODY_BYTES;
    // The first auth_player_id decides and later ones are not looked at. An empty id or one above
    // 128 characters is not looked up at all.
    for (const auto& [name, value] : *pairs) {
        if (name != "auth_player_id") continue;
        // A look-up on a reader: the event thread never waits for a write.
        if (!value.empty() && value.size() <= 128 && m_store.CreationKey(value)) {
            return m_maxBodyBytes;
        }
        break;
    }
    return UNKNOWN_CALLER_BODY_BYTES;
}

// "/_admin" itself or anything below it; the slash in the prefix keeps a path like
// "/_administrator" out.
bool RequestHandler::IsAdmin(const HttpCall& call) {
    return call.path == "/_admin" || call.path.rfind("/_admin/", 0) == 0;
}

// Expects the numeric text of a peer's address, since it compares prefixes and parses nothing.
// Names from a Host header belong in IsLoopbackHost. RateLimiter::Allow tests the same three forms
// for its exemption.
bool RequestHandler::IsLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" ||
           address.rfind("::ffff:127.", 0) == 0;
}

// Takes the value of a Host header, with or without a port, and returns true when it names this
// machine. What is neither a form of localhost nor a numeric address is refused; no name is looked
// up.
bool RequestHandler::IsLoopbackHost(const std::string& host) {
    std::string name = host;
    if (!name.empty() && name.front() == '[') {
        // "[::1]:8080" gives the name "::1" and the rest ":8080". A missing bracket, or a rest
        // that does not start with ":", is refused.
        const std::size_t close = name.find(']');
        if (close == std::string::npos) return false;
        const std::string rest = name.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        name = name.substr(1, close - 1);
    } else if (const std::size_t colon = name.find(':');
               colon != std::string::npos && name.find(':', colon + 1) == std::string::npos) {
        // Exactly one colon means a port follows: "localhost:8080" becomes "localhost". Two or
        // more mean a bare IPv6 address such as "::1", which must stay whole.
        name.resize(colon);
    }
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "localhost" || name == "localhost.") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

// Tells whether some call could ever meet this switch, so that Admin can refuse a mistyped one
// instead of keeping it without effect. For "bank", GET or an empty method passes and POST does
// not.
bool RequestHandler::CanFire(const Fault& fault) {
    const bool anyEndpoint = fault.endpoint.empty() || fault.endpoint == "*";
    // File folders are not in the route table, so they are matched by prefix and for GET. Whether
    // the folder exists is not checked.
    if ((fault.endpoint == StageFiles::ENDPOINT ||
         fault.endpoint.rfind(std::string(StageFiles::ENDPOINT) + "/", 0) == 0) &&
        (fault.method.empty() || fault.method == "GET")) {
        return true;
    }
    for (const Route& route : Routes()) {
        if ((anyEndpoint || fault.endpoint == route.endpoint) &&
            (fault.method.empty() || fault.method == route.method)) {
            return true;
        }
    }
    return false;
}

// Ignores parameters, blanks around the type and letter case: "Application/JSON; charset=utf-8" is
// accepted. Without a ";" find returns npos and the whole text is kept.
bool RequestHandler::IsJsonContentType(const std::string& contentType) {
    std::string_view type(contentType);
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    constexpr std::string_view JSON = "application/json";
    // Equal sizes make type[i] valid in the loop below and rule out longer types that merely begin
    // the same way.
    if (type.size() != JSON.size()) return false;
    for (std::size_t i = 0; i < JSON.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(type[i])) != JSON[i]) return false;
    }
    return true;
}

Reply RequestHandler::Dispatch(const Route& route, const HttpCall& call,
                               const std::string& objectId) {
    // Typed events get the raw body: they skip IncomingRequest::Parse, so a body without the usual
    // request fields is no 400 here.
    if (route.action == Action::TYPED_EVENTS) return m_endpoints.TypedEvents(call.body);

    std::string error;
    const auto request =
        IncomingRequest::Parse(call.method, call.path, call.target, call.body, error);
    if (!request) return Reply::Error(400, "malformed request: " + error);
    if (route.action == Action::CREATE_PLAYER) {
        // Unsigned as well. The endpoint gets the address in the form the rate limiter counts by,
        // so an IPv6 caller is known by its /64 here too.
        return m_endpoints.CreatePlayer(*request, RateLimiter::AddressKey(call.remoteAddr));
    }

    // Holds either the refusal or the caller. The reference taken below points into it, so it has
    // to live until the call is done.
    auto auth = Authenticate(*request);
    if (auto* refused = std::get_if<Reply>(&auth)) return *refused;
    const Caller& caller = std::get<Caller>(auth);
    // Every signed POST and PUT changes what is kept: without an id, one captured within the
    // replay window could be applied again (and undo a later change).
    if (std::string_view(route.method) == "POST" || std::string_view(route.method) == "PUT") {
        if (caller.requestId.empty()) {
            return Reply::Error(400, "malformed request: a POST or PUT needs a request_id");
        }
        return ApplyOnce(route, call, caller, objectId);
    }
    return DispatchSigned(route, caller, objectId);
}

// Picks one of a fixed set of mutexes by hash. The same player and id always meet the same mutex;
// different pairs may share one, which costs a wait and nothing more. The line feed cannot occur
// in a checked request id, so "ab" with "c" and "a" with "bc" give different texts.
std::mutex& RequestHandler::RequestIdLock(const std::string& playerId,
                                          const std::string& requestId) {
    const std::size_t hash = std::hash<std::string>{}(playerId + "\n" + requestId);
    return m_requestIdLocks[hash % m_requestIdLocks.size()];
}

// Runs a signed change at most once per player and request id. Needs a non-empty caller.requestId,
// which Dispatch checks; with an empty one, unrelated calls of a player would be taken for
// repeats.
Reply RequestHandler::ApplyOnce(const Route& route, const HttpCall& call, const Caller& caller,
                                const std::string& objectId) {
    // Held from the look-up to the commit. Of two copies arriving together, the second waits and
    // then finds the first one's answer; without the lock both could find nothing and both be
    // applied.
    std::lock_guard lock(RequestIdLock(caller.playerId, caller.requestId));
    if (std::optional<AppliedRequest> first =
            m_store.FindAppliedRequest(caller.playerId, caller.requestId)) {
        m_log.Info(
            fmt::format("{} {}: request {} seen before; answered with its first answer, "
                        "not applied again",
                        call.method, call.path, caller.requestId));
        Reply reply = Reply::Success(std::move(first->resources), first->code, first->message);
        // Success is given the stored code and message, and the HTTP status is restored
        // separately, so the repeat matches the first answer in all four stored parts.
        reply.httpStatus = first->httpStatus;
        reply.note = "repeat";
        return reply;
    }
    // The effect and its id go in one transaction: a resend after a kill finds both or neither.
    Store::RequestUnit unit(m_store);
    // If this throws, neither Commit is reached and no id is stored; the exception goes on to
    // HandleRoute, which answers 500.
    Reply reply = DispatchSigned(route, caller, objectId);
    // Only what was applied is kept under the id: a refusal may go the other way when sent
    // again.
    if (reply.outerError || reply.plain || reply.httpStatus != 200) {
        // Ends the unit without storing an id, so the same request is dispatched afresh when it is
        // sent again.
        unit.Commit(nullptr);
        return reply;
    }
    AppliedRequest applied;
    applied.playerId = caller.playerId;
    applied.requestId = caller.requestId;
    applied.method = call.method;
    applied.path = call.path;
    applied.httpStatus = reply.httpStatus;
    applied.code = reply.code;
    applied.message = reply.message;
    // Stored as an object even if the reply had none, so a repeat has resources to return.
    applied.resources = reply.resources.is_object() ? reply.resources : Envelope::Resources();
    unit.Commit(&applied);
    m_log.Info(fmt::format("applied {} {} request {}", call.method, call.path, caller.requestId));
    return reply;
}

// Hands a checked caller to the endpoint of its route. Content routes pass the family alone, as
// their answer does not depend on the player. The default covers the unsigned actions, which
// Dispatch has already dealt with.
Reply RequestHandler::DispatchSigned(const Route& route, const Caller& caller,
                                     const std::string& objectId) {
    switch (route.action) {
        case Action::GET_PLAYER:
            return m_endpoints.GetPlayer(caller, objectId);
        case Action::UPDATE_PLAYER:
            return m_endpoints.UpdatePlayer(caller, objectId);
        case Action::BANK:
            return m_endpoints.GetBank(caller);
        case Action::INVENTORY:
            return m_endpoints.GetInventory(caller);
        case Action::PARTIAL_ONLINE_DATA:
            return m_endpoints.PartialOnlineData(caller);
        case Action::CONSENT:
            return m_endpoints.UpdateConsent(caller);
        case Action::CONTENT:
            return m_endpoints.ServeContent(route.family);
        case Action::AD_IMPRESSION:
            return m_endpoints.AdImpression(caller);
        case Action::ANALYTICS:
            return m_endpoints.AnalyticsEvents(caller);
        default:
            return Reply::Error(404, "unknown endpoint");
    }
}

// Returns the checked caller, or the Reply that refuses it. Who is calling and the signature come
// first; the content of request_data is parsed only once the signature fits, so what is read from
// it (uri, time, request_id, args) is what the holder of the key signed.
std::variant<Caller, Reply> RequestHandler::Authenticate(const IncomingRequest& request) {
    const json* playerField = request.Field("auth_player_id");
    if (playerField != nullptr && !playerField->is_string()) {
        return Reply::Error(400, "malformed request: auth_player_id must be a text");
    }
    std::string playerId = playerField ? playerField->get<std::string>() : std::string();
    // The id may stand in the address, in the body or in both. If both are there they must agree,
    // since the address's id has already been used by BodyLimit and the signature is checked for
    // one player.
    if (request.addressPlayerId) {
        if (playerField != nullptr && *request.addressPlayerId != playerId) {
            return Reply::Error(401, "auth_player_id of the address and of the body differ");
        }
        playerId = *request.addressPlayerId;
    }
    if (playerId.empty()) return Reply::Error(401, "missing auth_player_id");

    const json* hashField = request.Field("request_data_hash");
    if (hashField == nullptr || !hashField->is_string() || hashField->get<std::string>().empty()) {
        return Reply::Error(401, "missing signature");
    }
    const json* dataField = request.Field("request_data");
    if (dataField == nullptr || !dataField->is_string()) {
        return Reply::Error(400, "malformed request: request_data must be a text");
    }

    Caller caller;
    caller.playerId = playerId;
    caller.requestData = dataField->get<std::string>();
    caller.requestHash = hashField->get<std::string>();

    // The player's creation key is the secret the signature is made with; without a stored key
    // there is nothing to check against.
    const std::optional<std::string> key = m_store.CreationKey(playerId);
    if (!key) return Reply::Error(401, "unknown player");
    // Over the exact text received; a re-serialised copy could differ by a byte.
    const std::string expected = Crypto::HmacSha256Base64(*key, caller.requestData);
    // An empty result means no signature could be computed, and it must not count as a match.
    if (expected.empty() || !Crypto::SecureEquals(expected, caller.requestHash)) {
        return Reply::Error(401, "invalid signature");
    }

    std::string error;
    json data = ParseJson(caller.requestData, &error);
    // ParseJson reports bad text by a discarded value and not by an exception, so this has to be
    // checked before the value is used.
    if (data.is_discarded()) {
        return Reply::Error(400, "malformed request: request_data is not JSON: " + error);
    }
    if (!data.is_object()) {
        return Reply::Error(400, "malformed request: request_data is not a JSON object");
    }
    const auto uri = data.find("uri");
    if (uri == data.end() || !uri->is_string()) {
        return Reply::Error(400, "malformed request: request_data has no uri");
    }
    // A signature is only good for the address it was made for.
    if (!SameAddress(SignedPath(uri->get<std::string>()), request.path)) {
        return Reply::Error(401, "request_data was signed for another address");
    }
    // ... and for the time it was made at: a captured call cannot be sent again later.
    const auto time = data.find("time");
    if (time == data.end() || !time->is_number_integer()) {
        return Reply::Error(400, "malformed request: request_data has no time");
    }
    // A positive number may be stored as unsigned. One above INT64_MAX would turn negative in a
    // plain cast; it is cut to INT64_MAX, which the window below then refuses as too far ahead.
    const std::int64_t sent = time->is_number_unsigned()
                                  ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                        time->get<std::uint64_t>(), INT64_MAX))
                                  : time->get<std::int64_t>();
    const std::int64_t now = NowMs();
    // Allows for clocks that are off in either direction. With a window of 300000 ms, a time
    // exactly 300 s away still passes and one a millisecond further is refused.
    if (sent < now - m_replayWindowMs || sent > now + m_replayWindowMs) {
        // In the envelope, so that its "time" gives the client this service's clock.
        Reply stale = Reply::Success(Envelope::Resources(), 401,
                                     fmt::format("request_data time is more than {} s from the "
                                                 "server's clock",
                                                 m_replayWindowMs / 1000));
        // The envelope's code is 401 already; the HTTP status has to be set as well, or the
        // refusal would go out with the status Success gives.
        stale.httpStatus = 401;
        return stale;
    }
    // With no id at all, caller.requestId stays empty: a GET goes on, and Dispatch refuses a POST
    // or PUT.
    if (const std::optional<std::string> id = RequestIdOf(data)) {
        if (id->empty()) {
            return Reply::Error(400, fmt::format("malformed request: request_id must be up to {} "
                                                 "letters, digits and dashes",
                                                 MAX_REQUEST_ID_LENGTH));
        }
        caller.requestId = *id;
    }
    // Absent and null args are the same and leave caller.args at its default. Another type is
    // refused here, so endpoints can rely on an object when args were sent.
    if (const auto args = data.find("args"); args != data.end() && !args->is_null()) {
        if (!args->is_object()) {
            return Reply::Error(400, "malformed request: request_data args must be an object");
        }
        caller.args = std::move(*args);
    }
    return caller;
}

// Serves the local admin calls. Three checks come before any path is looked at: the peer's
// address, the host the call names, and the content type of a POST. They apply to all admin paths,
// so a new one added below is covered as well.
HttpAnswer RequestHandler::Admin(const HttpCall& call) {
    if (!IsLoopback(call.remoteAddr)) {
        m_log.Warn(fmt::format("admin call from {} refused", call.remoteAddr));
        return {403, Envelope::OuterError(403, "admin calls are accepted from this machine only")};
    }
    // A page of another site can be made to resolve to this machine (DNS rebinding); its
    // requests then come from here but name the page's host.
    if (!call.host.empty() && !IsLoopbackHost(call.host)) {
        m_log.Warn(fmt::format("admin call for host \"{}\" refused", call.host));
        return {403,
                Envelope::OuterError(
                    403, "admin calls must address this machine by 127.0.0.1, ::1 or localhost")};
    }
    // A web page can send a form or text POST to any address without asking first; a JSON
    // POST it cannot, so that keeps pages in a browser on this machine from setting faults.
    if (call.method == "POST" && !IsJsonContentType(call.contentType)) {
        return {415, Envelope::OuterError(415, "admin calls take content-type application/json")};
    }
    if (call.path == "/_admin/faults" || call.path == "/_admin/faults/") {
        if (call.method == "GET") {
            json list = json::array();
            for (const Fault& fault : m_faults.List())
                list.push_back(fault.ToJson());
            // "delayed" comes from the switches' own count and is reported beside the list, so a
            // test can see both with one call.
            return Json(200, {{"faults", list}, {"delayed", m_faults.Delayed()}});
        }
        if (call.method == "DELETE") {
            m_faults.Clear();
            return Json(200, {{"faults", json::array()}});
        }
        if (call.method == "POST") {
            std::string error;
            const json body = ParseJson(call.body, &error);
            if (body.is_discarded()) {
                return {400, Envelope::OuterError(400, "the body is not JSON: " + error)};
            }
            // The items are collected first and added after all have passed. If the third of three
            // is wrong, the answer is a 400 and the first two are not set either.
            std::vector<Fault> faults;
            // One fault object, or a list of them.
            const json items = body.is_array() ? body : json::array({body});
            for (const json& item : items) {
                auto fault = Fault::FromJson(item, error);
                if (!fault) return {400, Envelope::OuterError(400, error)};
                // Refuses a well-formed switch that no route could meet, and names the method and
                // endpoint in the answer.
                if (!CanFire(*fault)) {
                    return {400,
                            Envelope::OuterError(
                                400, fmt::format("no {}request goes to endpoint \"{}\"",
                                                 fault->method.empty() ? "" : fault->method + " ",
                                                 fault->endpoint))};
                }
                faults.push_back(*fault);
            }
            for (const Fault& fault : faults) {
                m_faults.Add(fault);
                m_log.Info(fmt::format("fault switch set: {}", DumpJson(fault.ToJson())));
            }
            return Json(200, {{"added", faults.size()}});
        }
        HttpAnswer refused{405, Envelope::OuterError(405, "method not allowed")};
        refused.headers.emplace_back("Allow", "GET, HEAD, POST, DELETE");
        return refused;
    }
    if (call.path.rfind(ADMIN_PLAYERS, 0) == 0 && call.method == "GET") {
        // What follows the prefix is taken as the player id; AdminPlayer checks that it is a
        // single, non-empty segment.
        return AdminPlayer(call.path.substr(std::string_view(ADMIN_PLAYERS).size()));
    }
    if (call.method == "GET" &&
        (call.path == "/_admin/consents" || call.path == "/_admin/consents/")) {
        json players = json::array();
        // Goes through all players and makes one consent look-up for each, so the cost grows with
        // their number. Players without consents are left out of the list.
        for (const PlayerRow& player : m_store.Players()) {
            json consents = json::array();
            for (const ConsentElement& c : m_store.Consents(player.id))
                consents.push_back({{"consent_id", c.consentId},
                                    {"status", c.status},
                                    {"device_time", c.deviceTime}});
            if (!consents.empty())
                players.push_back({{"player_id", player.id}, {"consents", consents}});
        }
        return Json(200, {{"players", players}});
    }
    if (call.method == "GET" && call.path == "/_admin/consents/log") {
        return Json(200, {{"elements", m_endpoints.consentLog().ToJson()}});
    }
    if (call.path == "/_admin/faults/clear" && call.method == "POST") {
        m_faults.Clear();
        m_log.Info("fault switches cleared");
        return Json(200, {{"faults", json::array()}});
    }
    // Also the answer for a known admin path with a method not handled above; a 405 is given for
    // the faults path alone.
    return {404, Envelope::OuterError(404, "unknown admin call")};
}

// Reports one player's stored state as it is, without changing it. An empty id or one with a
// further "/" is not a player call and gets the same 404 as an unknown path.
HttpAnswer RequestHandler::AdminPlayer(const std::string& playerId) {
    if (playerId.empty() || playerId.find('/') != std::string::npos) {
        return {404, Envelope::OuterError(404, "unknown admin call")};
    }
    // Checked before the documents are read, so an unknown id gives a 404 and not an answer full
    // of empty balances.
    if (!m_store.FindPlayer(playerId)) {
        return {404, Envelope::OuterError(404, "no such player")};
    }
    // A row whose body is not an object is shown as {}, so a reader finds objects under "bank" and
    // "inventory" in either case.
    const auto balances = [](const DocumentRow& row) {
        return row.body.is_object() ? row.body : json::object();
    };
    // Its body is a bare number and not an object; anything but an integer is reported as index 0.
    const DocumentRow state = m_store.MutationState(playerId);
    return Json(200, {{"player_id", playerId},
                      {"bank", balances(m_store.Bank(playerId))},
                      {"inventory", balances(m_store.Inventory(playerId))},
                      {"current_mutation_index",
                       state.body.is_number_integer() ? state.body.get<int>() : 0},
                      {"applied_mutation_indexes", m_store.AppliedMutationIndexes(playerId)}});
}

}  // namespace Backend
