// What the client sends (addresses, the signed payload, escaping) and how it reads what comes
// back: the envelope, backend errors, the special statuses, freezing, refusals and guards.

#include "tests/platform/device/HttpTestSupport.h"
#include "tests/server/ServerTestSupport.h"

#include "core/Utils/Crypto.h"
#include "core/Utils/TimeUtils.h"
#include "server/HTTP/Request.h"
#include "server/HTTP/Response.h"
#include "server/JSON.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Gives an empty table when the text is not JSON or not a table, so a bad body shows up as failed
// comparisons in the test. The result is a copy, as the decoded value ends with the function.
JsonTable Decode(const std::string& text) {
    bool success = false;
    JsonValue value = JSON::JsonDecode(text, success);
    return success && value.IsTable() ? *value.AsTable() : JsonTable();
}

// A request without a body has no buffer at all, and that reads as an empty string here.
std::string BodyOf(const HTTP::Request& request) {
    return request.m_bodyRaw ? std::string(request.m_bodyRaw->begin(), request.m_bodyRaw->end())
                             : std::string();
}

class ServerTransportTest : public BackendClientFixture {
protected:
    // Records every HTTP exchange the client makes, as it finishes.
    void RecordExchanges() {
        // Needs m_server, so it is called after MakeServer, and before the first Queue so that no
        // exchange is missed. The values are copied because the request may change or end once the
        // exchange is over.
        m_server->SetResponseInterceptor([this](HTTP::Request& request) {
            m_sent.push_back(Sent{request.method, request.uri, BodyOf(request),
                                  request.GetHeader("content-type"),
                                  request.response ? request.response->status() : -1});
        });
    }
    struct Sent {
        std::string method;
        // The full address as sent, with its query, unlike requestData.uri, which has none.
        std::string uri;
        std::string body;
        std::string contentType;
        // -1 when the exchange left no response object, which is not the same as a response with
        // status 0.
        int status;
    };
    std::vector<Sent> m_sent;
};

TEST_F(ServerTransportTest, AGetCarriesTheSignedPayloadAsItsQuery) {
    MakeServer();
    RecordExchanges();
    auto request = Get("users");
    request->uriObject = m_player.id;
    Queue(request, "get");
    ASSERT_TRUE(RunUntil([&] { return Answered("get"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:get"));
    ASSERT_EQ(m_sent.size(), 1u);
    const std::string address = m_service.BaseUrl() + "users/" + m_player.id;
    // Pins install_id as the first entry of the query. The checks after it look for neighbouring
    // entries, so they also fix parts of the order.
    EXPECT_THAT(m_sent[0].uri, StartsWith(address + "?install_id="));
    EXPECT_THAT(m_sent[0].uri, HasSubstr("&game_id=dunmar&game_edition_id=android&"));
    // The escaped text is the start of {"args", so the signed data travels as one JSON text inside
    // a single query entry.
    EXPECT_THAT(m_sent[0].uri, HasSubstr("&utc_offset=0&request_data=%7B%22args%22"));
    EXPECT_THAT(m_sent[0].uri, HasSubstr("&request_data_hash="));
    EXPECT_THAT(m_sent[0].uri, HasSubstr("&auth_player_id=" + m_player.id));
    EXPECT_EQ(m_sent[0].body, "");
    // The signed data names the address without its query. The query could not be part of it,
    // since it carries the signature itself.
    EXPECT_EQ(request->requestData.uri, address);
    // Recomputes the signature from the caller's own object, which the client filled in while
    // sending. GetJson must give the same text that was signed, character for character.
    EXPECT_EQ(request->requestHash,
              ZBCore::Utils::Crypto::GetHMAC(m_player.key, *request->requestData.GetJson()));
}

TEST_F(ServerTransportTest, APostSendsThePayloadAsItsBodyWithThePlayerInTheAddress) {
    MakeServer();
    RecordExchanges();
    auto request = Get("users");
    request->method = "PUT";
    request->uriObject = m_player.id;
    request->requestData.args.Set("country", JsonValue("GB"));
    Queue(request, "put");
    ASSERT_TRUE(RunUntil([&] { return Answered("put"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:put"));
    ASSERT_EQ(m_sent.size(), 1u);
    // The player id stands in the address as well as in the body, where it is checked below. The
    // rest of the payload stays out of the query.
    EXPECT_EQ(m_sent[0].uri,
              m_service.BaseUrl() + "users/" + m_player.id + "?auth_player_id=" + m_player.id);
    EXPECT_EQ(m_sent[0].contentType, "application/json");
    const JsonTable body = Decode(m_sent[0].body);
    EXPECT_EQ(body.GetString("game_id"), "dunmar");
    EXPECT_EQ(body.GetString("auth_player_id"), m_player.id);
    // The signature covers the text of request_data as it arrived. Decoding and encoding it again
    // could change spacing or order and would no longer match.
    EXPECT_EQ(body.GetString("request_data_hash"),
              ZBCore::Utils::Crypto::GetHMAC(m_player.key, body.GetString("request_data")));
    // Signed with the rest: its id, and the time of the send on the backend's clock.
    const JsonTable data = Decode(std::string(body.GetString("request_data")));
    // request_data is JSON text inside the JSON body, so it takes a second decoding to reach its
    // fields.
    EXPECT_EQ(data.GetString("request_id"), request->requestData.requestId);
    EXPECT_FALSE(request->requestData.requestId.empty());
    // Allows 5000 ms for the time between the send and this check.
    EXPECT_NEAR(static_cast<double>(data.GetLong("time", 0)),
                static_cast<double>(m_server->GetServerAdjustedEpochTimeMills()), 5000.0);
}

TEST_F(ServerTransportTest, BeforeThePlayerExistsACreationGoesUnsignedWithoutAQuery) {
    MakeServer(false);
    RecordExchanges();
    auto request = std::make_shared<Request>();
    request->method = "POST";
    request->endpoint = "users";
    // Lets the request go although there is no player yet. A plain request in that state is
    // refused with NO_PLAYER, and a player could then not be created at all.
    request->forceDoRequest = true;
    // These entries end up at the top level of the body, beside the client's own such as
    // install_id, and not inside request_data.
    request->unAuthPayload = JsonTable{{"locale", JsonValue("en")}, {"vendor_id", JsonValue("v")}};
    Queue(request, "create");
    ASSERT_TRUE(RunUntil([&] { return Answered("create"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:create"));
    EXPECT_EQ(m_callbacks.entries[0].hits, 1);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].uri, m_service.BaseUrl() + "users");
    const JsonTable body = Decode(m_sent[0].body);
    // Without a player there is no key to sign with, so neither the signature nor the player id
    // may appear in the body.
    EXPECT_FALSE(body.Contains("request_data_hash"));
    EXPECT_FALSE(body.Contains("auth_player_id"));
    EXPECT_EQ(body.GetString("locale"), "en");
    EXPECT_EQ(body.GetString("install_id"), m_server->GetAuthInstallId());
}

TEST_F(ServerTransportTest, ThePlayerIdIsEscapedInTheAddressAndItsQuery) {
    MakeServer();
    // Holds characters with a meaning in an address: "&" and "=" could split the query, and "/../"
    // could climb to another path.
    m_server->GetAuthDetails().authPlayerId = "p&x=1/../a b";
    // The slashes inside the id become %2F, so the whole id stays one step of the path. The dots
    // may stay as they are, since without real slashes around them they do not form a step of
    // their own.
    EXPECT_EQ(m_server->CreateAuthURLPrefix("users", "p&x=1/../a b", "act"),
              m_service.BaseUrl() + "users/p%26x%3D1%2F..%2Fa%20b/act");
    // The slash in the endpoint is kept, because the endpoint is a path already. Empty parts add
    // no slash at the end.
    EXPECT_EQ(m_server->CreateAuthURLPrefix("dunmar/levels", "", ""),
              m_service.BaseUrl() + "dunmar/levels");
    RecordExchanges();
    auto request = Get("users");
    request->method = "PUT";
    request->uriObject = "p&x=1/../a b";
    Queue(request, "escaped");
    ASSERT_TRUE(RunUntil([&] { return Answered("escaped"); }));
    ASSERT_EQ(m_sent.size(), 1u);
    // The same id is escaped in two ways: a space becomes %20 in the path and "+" in the query,
    // where form rules apply.
    EXPECT_EQ(
        m_sent[0].uri,
        m_service.BaseUrl() + "users/p%26x%3D1%2F..%2Fa%20b?auth_player_id=p%26x%3D1%2F..%2Fa+b");
    EXPECT_THAT(m_callbacks.What(), ElementsAre("error:escaped"));  // no such player
}

// The values show one case for each kind. The "é" is escaped byte by byte as %C3%A9, the long
// number keeps all its digits with no exponent, and a null is written as the word null and not
// left out.
TEST(SerializePayloadTest, FormEscapesEveryEntryInOrder) {
    JsonTable payload;
    payload.Set("text", JsonValue("a b&c=d/é"));
    payload.Set("long", JsonValue(std::int64_t{1700000000000}));
    payload.Set("negative", JsonValue(-3));
    payload.Set("flag", JsonValue(true));
    payload.Set("none", JsonValue());
    // Keys are escaped like values, and the four marks in the value pass unchanged.
    payload.Set("a key", JsonValue("~._-"));
    EXPECT_EQ(Server::SerializePayload(payload),
              "text=a+b%26c%3Dd%2F%C3%A9&long=1700000000000&negative=-3&flag=true&none=null&"
              "a+key=~._-");
}

// Answers the service gives that the client must turn into error tables.
struct ErrorAnswerCase {
    const char* name;
    std::string fault;  // JSON of a fault switch, "" for none
    // Replaces the id in the client's details when not empty, while the key stays the real
    // player's.
    std::string playerId;
    int code;
    // The text expected in the error table. For an unreadable body it is still "OK", so callers
    // must go by the code to see the failure.
    std::string status;
};

void PrintTo(const ErrorAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorAnswerTest : public BackendClientFixture,
                        public ::testing::WithParamInterface<ErrorAnswerCase> {};

TEST_P(ErrorAnswerTest, ReachesTheErrorCallbacks) {
    const ErrorAnswerCase& c = GetParam();
    MakeServer();
    if (!c.playerId.empty()) m_server->GetAuthDetails().authPlayerId = c.playerId;
    if (!c.fault.empty()) AddFault(c.fault);
    const std::string key = Queue(Get("bank"), "failed");
    ASSERT_TRUE(RunUntil([&] { return Answered("failed"); }));
    ASSERT_THAT(m_callbacks.What(), ElementsAre("error:failed"));
    EXPECT_EQ(m_callbacks.entries[0].code, c.code);
    EXPECT_EQ(m_callbacks.entries[0].status, c.status);
    // ERROR and not REPEAT: these answers end the entry and are not tried again, unlike a dropped
    // connection or the statuses that hold the queue.
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ErrorAnswerTest,
    // A success status with nothing readable is no success: the client's no-code value.
    ::testing::Values(ErrorAnswerCase{"EmptyBody", R"({"endpoint": "bank", "kind": "empty_body"})",
                                      "", Server::NO_CODE_RETURNED, "OK"},
                      ErrorAnswerCase{"MalformedBody",
                                      R"({"endpoint": "bank", "kind": "malformed_body"})", "",
                                      Server::NO_CODE_RETURNED, "OK"},
                      ErrorAnswerCase{"UnknownPlayer", "", "nobody", 401, "unknown player"},
                      ErrorAnswerCase{"ServerError",
                                      R"({"endpoint": "bank", "kind": "status", "status": 500})",
                                      "", 500, "fault switch"}),
    [](const ::testing::TestParamInfo<ErrorAnswerCase>& info) {
        // The case name becomes part of the test's name, so it must be unique in the list and hold
        // just letters, digits or underscores.
        return std::string(info.param.name);
    });

// A peer that answers with a fixed status and body, for envelopes the stand-in never sends.
class FixedAnswerTest : public BackendClientFixture {
protected:
    void SetUp() override {
        // Must come first, since it resets the global state and sets the addresses that are
        // replaced below.
        BackendClientFixture::SetUp();
        auto server = std::make_unique<httplib::Server>();
        auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on the peer's side while the test may be changing the answer, so
            // the status and body are read under the lock as one pair.
            std::lock_guard lock(m_mutex);
            m_bodies.push_back(request.body);
            response.status = m_status;
            response.set_content(m_body, "application/json");
        };
        // Matches all paths, so the same answer goes out whatever endpoint is asked. Only GET and
        // POST are served; a test with another method needs a handler of its own.
        server->Get(R"(/.*)", answer);
        server->Post(R"(/.*)", answer);
        m_peer = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
        ZBServer::ServerBuildSettings::SetBaseURIs(m_peer->Url("/"));
    }
    void TearDown() override {
        // The handlers use this object's members, so the client and the peer are stopped before
        // the members go away. The base class repeats the first two steps, which by then have
        // nothing left to do.
        m_server.reset();
        Platform::HttpClient::Shutdown();
        if (m_peer) m_peer->Stop();
        BackendClientFixture::TearDown();
    }
    // Holds for all later requests until it is called again, so it must be set before the request
    // it is meant for.
    void Answer(int status, std::string body) {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    // An envelope whose "response" text is `inner`.
    static std::string Envelope(const std::string& inner) {
        // The inner text is set as a string, so encoding escapes it and the client has to decode
        // twice, first the outer object and then the text in "response".
        JsonTable outer;
        outer.Set("response", JsonValue(inner));
        return *JSON::JsonEncode(JsonValue(outer));
    }

    std::unique_ptr<TestSupport::LoopbackServer> m_peer;
    std::mutex m_mutex;
    int m_status = 200;
    std::string m_body;
    // The request bodies as the peer received them, in order of arrival, for checks of what was
    // really sent.
    std::vector<std::string> m_bodies;
};

struct EnvelopeCase {
    const char* name;
    std::string body;
    int code;
    std::string status;
    // Whether the error table hands on the resources of the envelope. A failed request may still
    // carry some, as a code of 409 does below.
    bool hasResources;
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) {
    *os << c.name;
}

class EnvelopeTest : public FixedAnswerTest, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeTest, FailsTheEntryInsteadOfLeavingItInProgress) {
    const EnvelopeCase& c = GetParam();
    Answer(200, c.body);
    MakeServer();
    JsonTable seen;
    // Queued directly, as m_callbacks keeps just the code and status of an error and the test
    // needs to look for "resources" as well.
    const std::string key = m_server->QueueRequest(
        Get("bank"), "tests", [&](const JsonTable& error) { seen = error; },
        m_callbacks.Finished("x"), {}, 0, -1);
    // Ends on a success too, so an envelope that is wrongly accepted fails the checks at once and
    // does not use up the whole wait.
    ASSERT_TRUE(RunUntil([&] { return !seen.Empty() || Answered("x"); }));
    // The fallback of 12345 is none of the expected codes, so a table without a code cannot pass
    // by chance.
    EXPECT_EQ(seen.GetInt("code", 12345), c.code);
    EXPECT_EQ(seen.GetString("status"), c.status);
    EXPECT_EQ(seen.Contains("resources"), c.hasResources);
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::ERROR);
    // Nothing in progress holds the quiet tick's clearing back.
    ASSERT_TRUE(RunUntil([&] { return m_server->GetRequestQueue().empty(); }, 3));
}

// The broken envelopes all come with HTTP status 200, so the failure has to be found in the body.
// A code of 0 counts as no code: the caller gets -1 but still the message "zero". The last case
// has no envelope at all, and its own status and message become the error.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, EnvelopeTest,
    ::testing::Values(
        EnvelopeCase{"NoStatus", R"({"response": "{\"resources\": {}}"})", -1, "Malformed response",
                     false},
        EnvelopeCase{"NoResources", R"({"response": "{\"status\": {\"code\": 200}}"})", -1,
                     "Malformed response", false},
        EnvelopeCase{"ResponseNotText", R"({"response": {"status": {}, "resources": {}}})", -1,
                     "Malformed response", false},
        EnvelopeCase{"ResponseNotJson", R"({"response": "not json"})", -1, "Malformed response",
                     false},
        EnvelopeCase{"NoResponse", R"({"other": 1})", -1, "Malformed response", false},
        EnvelopeCase{
            "CodeZero",
            R"({"response": "{\"status\": {\"code\": 0, \"message\": \"zero\"}, \"resources\": {}}"})",
            -1, "zero", false},
        EnvelopeCase{
            "MessageWithoutCode",
            R"({"response": "{\"status\": {\"message\": \"nope\"}, \"resources\": {\"a\": 1}}"})",
            -1, "nope", true},
        EnvelopeCase{
            "EnvelopeError",
            R"({"response": "{\"status\": {\"code\": 409, \"message\": \"taken\"}, \"resources\": {}}"})",
            409, "taken", true},
        EnvelopeCase{"ErrorForm", R"({"message": "go away", "status": 403})", 403, "go away",
                     false}),
    [](const ::testing::TestParamInfo<EnvelopeCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(FixedAnswerTest, TheBackendsTimeSetsTheClockOffset) {
    const std::int64_t ahead = 3600000;
    // An hour ahead of the local clock, so the offset the client must work out is about 3600000
    // ms, far more than the allowed difference of 5000.
    const std::int64_t backendTime = ZBCore::Utils::TimeUtils::GetEpochTimeMills() + ahead;
    Answer(200, Envelope(R"({"status": {"code": 200, "message": "OK"}, "resources": {"hits": {},)"
                         R"( "order": []}, "time": )" +
                         std::to_string(backendTime) + "}"));
    MakeServer();
    Queue(Get("bank"), "timed");
    ASSERT_TRUE(RunUntil([&] { return Answered("timed"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:timed"));
    EXPECT_NEAR(static_cast<double>(m_server->GetUTCOffset()), static_cast<double>(ahead), 5000);
    // The next request carries it.
    auto next = Get("bank", {{"n", JsonValue(2)}});
    Queue(next, "next");
    // No frame has run since Queue, so the offset is put on the request when it is queued and not
    // when it is sent.
    EXPECT_EQ(next->utcOffset, m_server->GetUTCOffset());
}

// The offset follows each answer's time: when the backend's clock steps back, an answer kept
// under the earlier offset seems to come from the future, and is still not fresh for a time-out
// of zero.
TEST_F(FixedAnswerTest, AnAnswerFromBeforeTheClockSteppedBackIsNotFreshForNoTimeOut) {
    // Prepares an empty but valid answer that carries the given time, so the client's offset
    // follows it when the answer is read.
    const auto answerAt = [this](std::int64_t backendTime) {
        Answer(200, Envelope(R"({"status": {"code": 200, "message": "OK"}, "resources": )"
                             R"({"hits": {}, "order": []}, "time": )" +
                             std::to_string(backendTime) + "}"));
    };
    const std::int64_t ahead = 3600000;
    answerAt(ZBCore::Utils::TimeUtils::GetEpochTimeMills() + ahead);
    MakeServer();
    Queue(Get("bank"), "ahead");
    ASSERT_TRUE(RunUntil([&] { return Answered("ahead"); }));
    answerAt(ZBCore::Utils::TimeUtils::GetEpochTimeMills());
    // A different endpoint, so the new offset arrives without replacing the cached answer for
    // "bank", which keeps its earlier time.
    Queue(Get("currencies"), "back");
    ASSERT_TRUE(RunUntil([&] { return Answered("back"); }));
    ASSERT_NEAR(static_cast<double>(m_server->GetUTCOffset()), 0.0, 5000);

    // The cached answer was stamped about an hour ahead of the present clock, so its age comes out
    // near -3600000. A plain test for an age below or equal to the time-out would take that as
    // fresh even for 0.
    Queue(Get("bank"), "again", 0);
    // "cache:again" shows that the answer was handed over as stale, and the wait below shows that
    // the request still went out.
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:ahead", "finished:back", "cache:again"));
    ASSERT_TRUE(RunUntil([&] { return Answered("again"); }));
    EXPECT_EQ(m_callbacks.What().back(), "finished:again");
}

// An answer too large to decode on the spot goes to a worker and arrives whole, like a small one.
TEST_F(FixedAnswerTest, ALargeAnswerIsDecodedOnAWorkerAndArrivesWhole) {
    // Twice the limit from the filler alone, so the answer is over it whatever the envelope adds.
    const std::string filler(Server::INLINE_DECODE_BYTES * 2, 'x');
    Answer(200, Envelope(R"({"status": {"code": 200, "message": "OK"}, "resources": {"hits": {},)"
                         R"( "order": [], "filler": ")" +
                         filler + R"("}, "time": 1})"));
    MakeServer();
    Queue(Get("bank"), "large");
    ASSERT_TRUE(RunUntil([&] { return Answered("large"); }));
    // One finished callback and no error, so the caller cannot tell which way the answer was
    // decoded.
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:large"));
}

// An override address gets the raw body and plain status handling.
TEST_F(FixedAnswerTest, AnOverrideAddressGetsTheRawBodyAndPlainStatuses) {
    // No player is given, so the request depends on forceDoRequest to be allowed out.
    MakeServer(false);
    auto request = std::make_shared<Request>();
    request->method = "POST";
    request->urlOverride = m_peer->Url("/events");
    // Given as ready text, which goes out as the body unchanged, as the check of m_bodies shows.
    // It is not wrapped in the payload that backend requests use.
    request->requestData.argsString = R"({"events": [1, 2]})";
    request->forceDoRequest = true;
    request->ignoreFrozenRequestsFlag = true;
    Answer(200, "anything");
    Queue(request, "ok");
    ASSERT_TRUE(RunUntil([&] { return Answered("ok"); }));
    ASSERT_THAT(m_callbacks.What(), ElementsAre("finished:ok"));
    // The body is not read as an envelope, so there are no objects to count, and the text
    // "anything" is no error although it is not JSON.
    EXPECT_EQ(m_callbacks.entries[0].hits, 0);
    EXPECT_EQ(m_callbacks.entries[0].rawText, "anything");
    EXPECT_THAT(m_bodies, ElementsAre(R"({"events": [1, 2]})"));

    Answer(500, "");
    auto failing = std::make_shared<Request>(*request);
    // Other arguments than the first request, so the copy is a request of its own and not a repeat
    // of the one just answered.
    failing->requestData.argsString = R"({"events": [3]})";
    JsonTable seen;
    // The finished and cache callbacks are left empty, so the client has to accept requests whose
    // caller listens for errors alone.
    m_server->QueueRequest(
        failing, "", [&](const JsonTable& error) { seen = error; }, {}, {}, 0, -1);
    ASSERT_TRUE(RunUntil([&] { return !seen.Empty(); }));
    EXPECT_EQ(seen.GetInt("code"), 500);
    // The table holds the code without a status text, so error callbacks for override addresses
    // must not count on finding one.
    EXPECT_FALSE(seen.Contains("status"));
}

// 428 and 503 hold the queue for a while, longer after each one in a row, and then it goes on.
class MaintenanceTest : public BackendClientFixture, public ::testing::WithParamInterface<int> {};

TEST_P(MaintenanceTest, HoldsWithAGrowingBackOffAndThenTriesAgain) {
    const int status = GetParam();
    MakeServer();
    // "always" keeps the fault on for all calls until ClearFaults, as the hold can grow only when
    // failures follow one another.
    AddFault(R"({"endpoint": "bank", "kind": "status", "always": true, "status": )" +
             std::to_string(status) + "}");
    const std::string key = Queue(Get("bank"), "held");
    const std::vector<double> holds = {30, 60, 120};
    for (std::size_t i = 0; i < holds.size(); ++i) {
        // Exactly i + 1 calls: one send for each hold, with nothing slipping out while the queue
        // was held.
        ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == static_cast<int>(i + 1); }));
        ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
        EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::REPEAT);
        // The clock has not moved since the answer came in, so the hold is measured from here. The
        // holds run from 1000 to 1030, from there to 1090, and then to 1210.
        const double start = m_now;
        m_now = start + holds[i] - 0.01;
        EXPECT_TRUE(m_server->IsQueuePaused()) << "hold " << i + 1;
        // Set from start and not added to m_now, so the end is hit exactly and no rounding from
        // the step before remains.
        m_now = start + holds[i];
        EXPECT_FALSE(m_server->IsQueuePaused()) << "hold " << i + 1;
    }
    // No frame has run since the last hold ended, so the next send cannot have gone out yet and
    // will meet a service without faults.
    ClearFaults();
    ASSERT_TRUE(RunUntil([&] { return Answered("held"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:held"));

    // After a success the hold starts over at its first length.
    AddFault(R"({"endpoint": "bank", "kind": "status", "status": )" + std::to_string(status) + "}");
    // The extra argument makes it a new request, so no cached answer is used and it really meets
    // the fault.
    Queue(Get("bank", {{"n", JsonValue(2)}}), "again");
    ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
    const double start = m_now;
    // 30 again and not 240, which would be the next step had the success not reset the count.
    m_now = start + 30;
    EXPECT_FALSE(m_server->IsQueuePaused());
    ASSERT_TRUE(RunUntil([&] { return Answered("again"); }));
}

INSTANTIATE_TEST_SUITE_P(Statuses, MaintenanceTest,
                         ::testing::Values(Server::SOFT_SERVER_MAINTENANCE,
                                           Server::MAINTENANCE_ERROR));

// A 429 holds the queue for as long as its "Retry-After" says (7 s from the stand-in), not
// the maintenance back-off, and the request then goes again.
TEST_F(BackendClientFixture, TooManyRequestsHoldsForRetryAfterAndThenTriesAgain) {
    MakeServer();
    AddFault(R"({"endpoint": "bank", "kind": "status", "status": 429})");
    const std::string key = Queue(Get("bank"), "limited");
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == 1; }));
    ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::REPEAT);
    const double start = m_now;
    // Just short of the 7 s, and far below the 30 s that a maintenance status would give, so the
    // two kinds of hold cannot be confused.
    m_now = start + 6.99;
    EXPECT_TRUE(m_server->IsQueuePaused());
    m_now = start + 7;
    EXPECT_FALSE(m_server->IsQueuePaused());
    ASSERT_TRUE(RunUntil([&] { return Answered("limited"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:limited"));
}

// 426 and 423 stop the client for the run: the entry and every one that waits fail with the
// status, later requests fail at once, and only requests kept for later runs stay queued (a
// bounded number of them).
class FinalStatusTest : public BackendClientFixture, public ::testing::WithParamInterface<int> {};

TEST_P(FinalStatusTest, StopsSendingForTheRestOfTheRunAndFailsWhatWaits) {
    const int status = GetParam();
    MakeServer();
    AddFault(R"({"endpoint": "bank", "kind": "status", "status": )" + std::to_string(status) + "}");
    // An entry waiting for its next try when the stop comes (or sent again after it).
    AddFault(R"({"endpoint": "currencies", "kind": "drop_connection"})");
    // Queued before the request that stops the client. Its connection is dropped and the test
    // clock stands still, so a back-off would keep it waiting without end; it can be answered here
    // only because the stop fails it.
    Queue(Get("currencies"), "waiting");
    const std::string key = Queue(Get("bank"), "stopped");
    ASSERT_TRUE(RunUntil([&] { return Answered("stopped") && Answered("waiting"); }));
    EXPECT_EQ(m_callbacks.Find("error:waiting")->code, status);
    EXPECT_TRUE(m_server->IsQueuePaused());
    // Tells a stop from a hold: IsQueuePaused is true for both, but here the status that caused it
    // is kept as well.
    EXPECT_EQ(m_server->StoppedStatus(), status);
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::ERROR);

    // Not marked to be kept, so it must fail without being sent.
    Queue(Get("bank", {{"n", JsonValue(2)}}), "later");
    auto saved = Get("gdpr", {{"n", JsonValue(0)}});
    saved->retryRequestFromDisk = true;
    const std::string savedKey = Queue(saved, "saved");
    // Each n makes a separate entry. With "saved" that is 6 requests more than may be kept, so the
    // bound has to take effect.
    for (int i = 1; i <= static_cast<int>(Server::MAX_KEPT_WHILE_STOPPED) + 5; ++i) {
        auto more = Get("gdpr", {{"n", JsonValue(i)}});
        more->retryRequestFromDisk = true;
        Queue(more, "more");
    }
    // Far longer than the holds used elsewhere, so a stop that ended with time would show up as a
    // second call.
    m_now += 100000;
    RunFor(1.2);
    EXPECT_EQ(Calls("GET /bank"), 1);
    ASSERT_NE(m_callbacks.Find("error:later"), nullptr);
    EXPECT_EQ(m_callbacks.Find("error:later")->code, status);
    EXPECT_EQ(m_callbacks.Find("error:stopped")->code, status);
    // All of these callers are told of the failure, also those whose request stays queued. An
    // error here does not mean that the request has been given up.
    EXPECT_EQ(m_callbacks.Count("error:more"), Server::MAX_KEPT_WHILE_STOPPED + 5);
    // Every caller heard; the kept requests wait for a later run, in the cache file.
    EXPECT_EQ(m_server->GetQueueItem(savedKey)->status, QueueStatus::NEW_REQUEST);
    std::size_t kept = 0;
    // Failed entries can still be in the queue, so its size would be too high. Counting the active
    // ones gives what is really kept.
    for (const auto& [queuedKey, item] : m_server->GetRequestQueue())
        kept += ZBServer::IsActive(item->status) ? 1 : 0;
    EXPECT_EQ(kept, Server::MAX_KEPT_WHILE_STOPPED);
    // The snapshot must agree with the queue: as many requests for the cache file as are active,
    // and none of those that were turned away.
    EXPECT_EQ(m_server->GetServerCache().BuildSnapshot().localCache.size(),
              Server::MAX_KEPT_WHILE_STOPPED);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FinalStatusTest,
                         ::testing::Values(Server::VERSION_ERROR, Server::LOCKED));

// The host's interface object with a force-upgrade template.
class UpgradeInterface : public ZBServer::ServerInterface {
public:
    void SetPopUp(std::string path) { m_prefabForceUpgradePopUp.path = std::move(path); }
};

TEST_F(ServerTransportTest, AVersionErrorShowsTheHostsForceUpgradePopUp) {
    std::vector<std::string> shown;
    // The handler is shared by all clients and refers to the local list, so ResetStatics clears it
    // after the test.
    Server::SetForceUpgradeHandler(
        [&](const Engine::TemplateRef& popUp) { shown.push_back(popUp.path); });
    auto* host = Engine::GameObject::Create("ServerInterface")->AddComponent<UpgradeInterface>();
    host->SetPopUp("Prefabs/Popups/PopupForceUpgrade");
    // Built by hand and not by MakeServer, because Initialise has to be given the host object. The
    // order is the same: clock, Initialise, player.
    m_server = std::make_unique<Server>();
    m_server->SetClock([this] { return m_now; });
    m_server->Initialise(Engine::Ref<ZBServer::ServerInterface>(host));
    GivePlayer(*m_server, m_player);
    AddFault(R"({"endpoint": "bank", "kind": "status", "status": 426})");
    Queue(Get("bank"), "upgrade");
    ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
    // Exactly one entry, so the pop-up is asked for once.
    EXPECT_THAT(shown, ElementsAre("Prefabs/Popups/PopupForceUpgrade"));
}

TEST(ShouldFreezeRequestsTest, FreezesOnlyOnATrueValue) {
    struct Case {
        const char* extraData;
        bool frozen;
    };
    const Case cases[] = {
        {R"({"freeze_requests": true})", true},
        {R"({"freeze_requests": 1})", true},
        {R"({"freeze_requests": "true"})", true},
        {R"({"freeze_requests": false})", false},
        {R"({"freeze_requests": 0})", false},
        {R"({"freeze_requests": "false"})", false},
        {R"({"freeze_requests": null})", false},
        {R"({"other": true})", false},
        {"[1]", false},
    };
    // Not initialised, as reading the flag needs neither settings nor a running service.
    Server server;
    for (const Case& c : cases) {
        // Starts from the opposite value, so the check below proves that the call changed the
        // stored flag and did not just find it right.
        server.GetAuthDetails().freezeRequests = !c.frozen;
        const JsonValue value = JSON::JsonDecode(c.extraData);
        EXPECT_EQ(server.ShouldFreezeRequests(&value), c.frozen) << c.extraData;
        EXPECT_EQ(server.GetRequestsFrozen(), c.frozen) << c.extraData;
    }
    // An answer without extra data gives null here and must not freeze anything.
    EXPECT_FALSE(server.ShouldFreezeRequests(nullptr));
}

TEST_F(ServerTransportTest, AFreezingAnswerReachesTheErrorCallbackAndLaterRequestsAreRefused) {
    MakeServer();
    AddFault(R"({"endpoint": "bank", "kind": "freeze_requests"})");
    Queue(Get("bank"), "frozen");
    // The request was answered by the service, yet it ends in the error callback, so callers do
    // not get the resources of a freezing answer.
    ASSERT_TRUE(RunUntil([&] { return Answered("frozen"); }));
    ASSERT_THAT(m_callbacks.What(), ElementsAre("error:frozen"));
    EXPECT_EQ(m_callbacks.entries[0].code, Server::REQUESTS_FROZEN);
    EXPECT_TRUE(m_server->GetRequestsFrozen());

    // Refused at once, with its own code; nothing is sent.
    Queue(Get("currencies"), "refused");
    // Checked with no frame in between, so the refusal happens inside the Queue call.
    ASSERT_THAT(m_callbacks.What(), ElementsAre("error:frozen", "error:refused"));
    EXPECT_EQ(m_callbacks.entries[1].code, Server::REQUESTS_FROZEN);

    // One that ignores the freeze goes, and its answer (without the flag) lifts it.
    auto exempt = Get("bank", {{"n", JsonValue(2)}});
    // Without such a request a freeze could not end during the run: the flag is changed by
    // answers, and all others are held back.
    exempt->ignoreFrozenRequestsFlag = true;
    Queue(exempt, "exempt");
    ASSERT_TRUE(RunUntil([&] { return Answered("exempt"); }));
    EXPECT_EQ(m_callbacks.entries.back().what, "finished:exempt");
    EXPECT_FALSE(m_server->GetRequestsFrozen());
    // The refused request is not kept for later either, since lifting the freeze did not send it.
    EXPECT_EQ(Calls("GET /currencies"), 0);
}

TEST_F(ServerTransportTest, WhileFrozenACachedAnswerOfAnyAgeIsFinal) {
    MakeServer();
    Queue(Get("bank"), "first");
    ASSERT_TRUE(RunUntil([&] { return Answered("first"); }));
    // Set directly, after an answer has been cached, so no freezing answer takes part in the test.
    m_server->GetAuthDetails().freezeRequests = true;
    // With a time-out of 0 this would normally give "cache:cached" and a new send. While frozen no
    // newer answer can come, so the cached one has to go to the finished callback.
    Queue(Get("bank"), "cached", 0);
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:first", "finished:cached"));
    RunFor(0.6);
    EXPECT_EQ(Calls("GET /bank"), 1);
}

TEST_F(ServerTransportTest, RequestsThatCannotGoReachTheErrorCallbackWithTheirOwnCodes) {
    MakeServer(false);
    Queue(Get("bank"), "no-player");
    ASSERT_EQ(m_callbacks.entries.size(), 1u);
    EXPECT_EQ(m_callbacks.entries[0].what, "error:no-player");
    EXPECT_EQ(m_callbacks.entries[0].code, Server::NO_PLAYER);

    // Given now, so that the next request gets past the player check and fails for its depth
    // alone.
    GivePlayer(*m_server, m_player);
    // Nested deeper than the codec writes.
    JsonTable deep;
    // Each pass wraps the table built so far in another one, so the result is MAX_ENCODE_DEPTH + 2
    // tables inside each other. Moving them avoids copying the whole nest on each pass.
    for (int i = 0; i < JSON::MAX_ENCODE_DEPTH + 2; ++i) {
        JsonTable outer;
        outer.Set("d", JsonValue(std::move(deep)));
        deep = std::move(outer);
    }
    const std::string key = Queue(Get("bank", {{"deep", JsonValue(std::move(deep))}}), "deep");
    // The key is made from the encoded request, so without an encoding there is no key and no
    // entry. Callers must not use an empty key to look one up.
    EXPECT_EQ(key, "");
    ASSERT_EQ(m_callbacks.entries.size(), 2u);
    EXPECT_EQ(m_callbacks.entries[1].code, Server::UNENCODABLE_REQUEST);
    EXPECT_TRUE(m_server->GetRequestQueue().empty());
    RunFor(0.6);
    EXPECT_EQ(Calls("GET /bank"), 0);
}

// One caller's throwing callback leaves the other callers and the tick alone.
struct ThrowingCase {
    const char* name;
    std::string fault;
    // 0 sends the request again, while a large value lets the cached answer end it inside the
    // Queue call.
    std::int64_t cacheTimeout;
    std::string expectedOther;
};

void PrintTo(const ThrowingCase& c, std::ostream* os) {
    *os << c.name;
}

class ThrowingCallbackTest : public BackendClientFixture,
                             public ::testing::WithParamInterface<ThrowingCase> {};

TEST_P(ThrowingCallbackTest, TheOtherCallersAndLaterRequestsGoOn) {
    const ThrowingCase& c = GetParam();
    MakeServer();
    // Puts an answer in the cache, which the fresh-cache case needs. In the cases with a time-out
    // of 0 the throwing cache callback is run by it as well.
    Queue(Get("bank", {{"warm", JsonValue(true)}}), "warm");
    ASSERT_TRUE(RunUntil([&] { return Answered("warm"); }));
    if (!c.fault.empty()) AddFault(c.fault);
    // Takes arguments of all kinds, so the one object fits the three different callback types.
    const auto thrower = [](auto&&...) { throw std::runtime_error("caller bug"); };
    // Queued before "other" and with the same arguments, so where the two share an entry the
    // throwing callback runs first. The test has no catch, so a throw inside this call must not
    // come out of it.
    m_server->QueueRequest(Get("bank", {{"warm", JsonValue(true)}}), "tests", thrower, thrower,
                           thrower, c.cacheTimeout, -1);
    Queue(Get("bank", {{"warm", JsonValue(true)}}), "other", c.cacheTimeout);
    ASSERT_TRUE(RunUntil([&] { return Answered("other"); }));
    // The last entry is compared, because a "cache:other" may come before it when the cached
    // answer is stale.
    EXPECT_EQ(m_callbacks.entries.back().what, c.expectedOther);

    Queue(Get("currencies"), "later");
    // Needs further ticks, so it shows that the exception did not stop the queue.
    ASSERT_TRUE(RunUntil([&] { return Answered("later"); }));
    EXPECT_EQ(m_callbacks.entries.back().what, "finished:later");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ThrowingCallbackTest,
    ::testing::Values(ThrowingCase{"Finished", "", 0, "finished:other"},
                      ThrowingCase{"FreshCacheFinished", "", 600000, "finished:other"},
                      ThrowingCase{"Error", R"({"endpoint": "bank", "kind": "malformed_body"})", 0,
                                   "error:other"}),
    [](const ::testing::TestParamInfo<ThrowingCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(ServerTransportTest, WithoutInternetEntriesWaitAndGoOnceItIsBack) {
    MakeServer();
    Platform::Device::EditProfile([](Platform::DeviceProfile& profile) {
        profile.reachability = Platform::NetworkReachability::NotReachable;
    });
    const std::string key = Queue(Get("bank"), "offline");
    RunFor(1.2);
    EXPECT_FALSE(m_server->HasInternet());
    // Still NEW_REQUEST and not REPEAT: being offline does not count as a try, so no back-off has
    // to run out once the connection returns.
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::NEW_REQUEST);
    EXPECT_EQ(Calls("GET /bank"), 0);
    Platform::Device::EditProfile([](Platform::DeviceProfile& profile) {
        // A mobile connection is enough for sending; the client does not wait for another kind.
        profile.reachability = Platform::NetworkReachability::ReachableViaCarrierDataNetwork;
    });
    ASSERT_TRUE(RunUntil([&] { return Answered("offline"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:offline"));
}

TEST_F(ServerTransportTest, AResponseTimeOutFailsTheEntryAndTheLateAnswerIsDropped) {
    MakeServer();
    AddFault(R"({"endpoint": "bank", "kind": "delay", "delay_ms": 1500})");
    // The time-out of 2 counts on the client's clock and the delay of 1500 ms on the real one, so
    // the test decides which comes first.
    const std::string key = Queue(Get("bank"), "slow", 0, 2.0f);
    // The clock must not be moved before the request is out, or there would be no exchange under
    // way to time out.
    ASSERT_TRUE(
        RunUntil([&] { return m_server->GetQueueItem(key)->status == QueueStatus::IN_PROGRESS; }));
    RunFor(0.2);
    EXPECT_FALSE(Answered("slow"));
    // Uses up the whole time-out in one step, while the service is still holding its answer back.
    m_now += 2.0;
    ASSERT_TRUE(RunUntil([&] { return Answered("slow"); }));
    ASSERT_THAT(m_callbacks.What(), ElementsAre("error:slow"));
    EXPECT_EQ(m_callbacks.entries[0].code, Server::REQUEST_TIMEOUT);
    EXPECT_EQ(m_callbacks.entries[0].status, "Max specified timeout reached");
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::TIMEOUT);
    // Waits for the service to give its late answer; without this the last check would prove
    // nothing about dropping it.
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == 1; }));
    // Gives the client time to receive that answer. The entry has already told its caller of the
    // failure, so a second callback would be wrong.
    RunFor(0.3);
    EXPECT_THAT(m_callbacks.What(), ElementsAre("error:slow"));
}

TEST_F(ServerTransportTest, ARequestKeptForRetryIsSentAndVerifiedAfterARestart) {
    MakeServer();
    // The next client gets no GivePlayer, so it can sign only with the details stored here.
    m_server->GetAuthDetails().SaveToPlayerPreferences();
    // Keeps the request from being sent in this run, so the single call counted at the end belongs
    // to the next one.
    m_server->PauseQueue();
    auto request = Get("bank");
    request->retryRequestFromDisk = true;
    Queue(request, "before");
    m_server->DoOnApplicationPause(true);  // the cache file holds the undelivered request
    EXPECT_TRUE(std::filesystem::exists(m_data.Path() / "rovik_cache.dat.gz1"));
    // The old client is gone before the new one is built, as in a real restart, and the service
    // has seen no call so far.
    m_server.reset();
    EXPECT_EQ(Calls("GET /bank"), 0);

    // The next run reads it back, queues it again, and the service accepts its signature.
    m_server = std::make_unique<Server>();
    m_server->SetClock([this] { return m_now; });
    m_server->Initialise(nullptr);
    // Checked before a frame runs, so the request is read back during Initialise.
    ASSERT_EQ(m_server->GetRequestQueue().size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == 1; }));
    ASSERT_TRUE(RunUntil([&] {
        // The callbacks belonged to the first client and are not restored, so Answered would wait
        // in vain. The status of the one entry is watched, and the queue may be empty once a
        // finished entry has been cleared.
        const auto& queue = m_server->GetRequestQueue();
        return !queue.empty() && queue.begin()->second->status == QueueStatus::FINISHED;
    }));
    // Status 200 shows that the service accepted the signature, which a count of calls alone would
    // not.
    EXPECT_EQ(CallsAnswered("GET /bank", 200), 1);
}

TEST_F(ServerTransportTest, InitialiseStoresLiveWhenNoEnvironmentIsStoredAndMakesAnInstall) {
    MakeServer(false);
    // SetUp has cleared the preferences, so this value was written by Initialise itself.
    EXPECT_EQ(Platform::Prefs::GetInt(Server::ENVIRONMENT_KEY), Server::LIVE);
    EXPECT_TRUE(m_server->IsCurrentEnvironmentLive());
    EXPECT_EQ(m_server->BaseURI(), m_service.BaseUrl());
    EXPECT_EQ(m_server->GetAuthInstallId().size(), 44u);
    EXPECT_EQ(m_server->GetAuthGameEditionId(), "android");
    EXPECT_EQ(Platform::Prefs::GetString("authInstallId"), m_server->GetAuthInstallId());
    EXPECT_TRUE(m_server->IsNewVersion());

    // A later start keeps the install and reads the stored environment.
    const std::string install = m_server->GetAuthInstallId();
    // Set between the two starts, since the client reads it as it starts. The install id is copied
    // before that, because MakeServer replaces the client it comes from.
    Platform::Prefs::SetInt(Server::ENVIRONMENT_KEY, Server::UAT);
    // Given without a slash at the end, to show that BaseURI adds one. Endpoints are appended
    // directly, so the address has to end in a slash. No request is queued, so nothing needs to
    // listen there.
    ZBServer::ServerBuildSettings::SetTestBaseURI("http://127.0.0.1:1/test");
    MakeServer(false);
    EXPECT_EQ(m_server->GetAuthInstallId(), install);
    EXPECT_EQ(m_server->CurrentEnviroment(), Server::UAT);
    EXPECT_EQ(m_server->BaseURI(), "http://127.0.0.1:1/test/");
    // The first start recorded the version, so the same version is no longer new on the second.
    EXPECT_FALSE(m_server->IsNewVersion());
}

}  // namespace
}  // namespace ServerTest
