// The request queue against the stand-in backend over real HTTP: keying and joining, cached
// answers, the tick, retries and the special statuses.

#include "tests/server/ServerTestSupport.h"

#include "server/HTTP/Request.h"
#include "server/HTTP/Response.h"

#include <gmock/gmock.h>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;

// Tests that wait run frames on the wall clock, while holds and back-offs follow m_now, which
// stands still until a test moves it. So a test can let several ticks pass inside a hold and then
// end the hold in one step.
class ServerQueueTest : public BackendClientFixture {};

TEST_F(ServerQueueTest, TwoIdenticalRequestsBeforeATickMakeOneCallAndBothCallersHearInOrder) {
    MakeServer();
    const std::string first = Queue(Get("bank"), "a");
    const std::string second = Queue(Get("bank"), "b");
    EXPECT_FALSE(first.empty());
    // Get builds a new object on each call, so equal keys show that requests are matched by what
    // they ask for and not by identity.
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_server->GetRequestQueue().size(), 1u);

    ASSERT_TRUE(RunUntil([&] { return Answered("a") && Answered("b"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:a", "finished:b"));
    // Both callers get the answer of the one exchange. Entry 0 belongs to "a", which joined first.
    EXPECT_EQ(m_callbacks.entries[0].hits, 1);
    EXPECT_EQ(Calls("GET /bank"), 1);
}

// The POST is built with the same arguments as the first GET, so the method alone sets those two
// apart. The size of 3 also covers the pair that is not compared directly, since two equal keys
// would have left 2 entries.
TEST_F(ServerQueueTest, OtherArgumentsOrAnotherMethodMakeAnotherEntry) {
    MakeServer();
    const std::string get = Queue(Get("bank"), "get");
    const std::string other = Queue(Get("bank", {{"filter_by", JsonValue("x")}}), "other");
    auto post = Get("bank");
    post->method = "POST";
    const std::string posted = Queue(post, "post");
    EXPECT_NE(get, other);
    EXPECT_NE(get, posted);
    EXPECT_EQ(m_server->GetRequestQueue().size(), 3u);
}

TEST_F(ServerQueueTest, AFreshCachedAnswerGoesToFinishedAtOnceAndNothingIsSent) {
    MakeServer();
    Queue(Get("bank"), "first");
    ASSERT_TRUE(RunUntil([&] { return Answered("first"); }));
    ASSERT_EQ(Calls("GET /bank"), 1);

    const std::string key = Queue(Get("bank"), "again", 60000);
    // Answered inside the call, from the cache.
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:first", "finished:again"));
    EXPECT_EQ(m_callbacks.entries[1].hits, 1);
    // The finished entry of "first" may still be queued or may already be cleared, and both are
    // accepted. What must not be there is an entry that waits to be sent.
    auto queued = m_server->GetQueueItem(key);
    EXPECT_TRUE(!queued || queued->status == QueueStatus::FINISHED);
    RunFor(1.2);  // two ticks
    EXPECT_EQ(Calls("GET /bank"), 1);
}

TEST_F(ServerQueueTest, AStaleCachedAnswerGoesToTheCacheCallbackAndTheRequestIsStillSent) {
    MakeServer();
    Queue(Get("bank"), "first");
    ASSERT_TRUE(RunUntil([&] { return Answered("first"); }));

    Queue(Get("bank"), "again", 0);  // a time-out of 0 never counts an answer as fresh
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:first", "cache:again"));
    ASSERT_TRUE(RunUntil([&] { return Answered("again"); }));
    // The stale answer came inside the Queue call, before a frame ran, and the fresh one follows
    // from the network. One caller therefore hears twice, and code that uses the cache callback
    // must expect a second call.
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:first", "cache:again", "finished:again"));
    EXPECT_EQ(Calls("GET /bank"), 2);
}

TEST_F(ServerQueueTest, AnIdenticalRequestAfterTheFirstFinishedReplacesItAndIsSentAgain) {
    MakeServer();
    const std::string key = Queue(Get("bank"), "first");
    ASSERT_TRUE(RunUntil([&] { return Answered("first"); }));
    // Holds because RunUntil stops as soon as "first" is answered, before a later tick has cleared
    // the entry.
    ASSERT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::FINISHED);
    Queue(Get("bank"), "second", 0);
    // No frame has run since the call, so the new entry is seen before a tick can send it. It sits
    // under the same key as the finished one.
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::NEW_REQUEST);
    ASSERT_TRUE(RunUntil([&] { return Answered("second"); }));
    EXPECT_EQ(Calls("GET /bank"), 2);
    // A quiet tick then clears the finished entry.
    ASSERT_TRUE(RunUntil([&] { return m_server->GetRequestQueue().empty(); }, 3));
}

TEST_F(ServerQueueTest, ProcessingHoldsTheQueueForThirtySecondsOfTheClientsClock) {
    MakeServer();
    // The fault answers one call and is then used up, which is why the second send below succeeds.
    AddFault(R"({"endpoint": "bank", "kind": "status", "status": 202})");
    const std::string key = Queue(Get("bank"), "held");
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == 1; }));
    // The service logs a call before the client has necessarily read the answer, so seeing the
    // call is not enough. The pause shows that the 202 was handled.
    ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
    EXPECT_EQ(m_server->GetQueueItem(key)->status, QueueStatus::REPEAT);

    // Ticks keep coming, the client's clock stands just short of the hold: nothing is sent.
    m_now += Server::PROCESSING_HOLD_SECONDS - 0.01;
    // About 144 frames, enough for two ticks. They do not shorten the hold, because m_now is not
    // moved by frames.
    RunFor(1.2);
    EXPECT_EQ(Calls("GET /bank"), 1);
    EXPECT_FALSE(Answered("held"));

    // Adds the missing hundredth of a second, so the hold ends when its full length is reached.
    m_now += 0.01;
    ASSERT_TRUE(RunUntil([&] { return Answered("held"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:held"));
    EXPECT_EQ(Calls("GET /bank"), 2);
}

// A redirect from the live address moves the client to the test address; the retry there is
// signed anew for its new address, and a move away from a stored live environment is not stored.
struct RedirectCase {
    // Written to the preferences before the client starts, which makes it the environment the
    // client starts in.
    int storedEnvironment;
    Server::ServerEnviromentID expected;
    // What the preferences must hold after the move. In the first case the client runs on UAT but
    // LIVE stays stored, so a later start begins at live again; in the second, STAGING replaces
    // UAT.
    int expectedStored;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// RedirectCase. The cast prints the environment as a number.
void PrintTo(const RedirectCase& c, std::ostream* os) {
    *os << "stored " << c.storedEnvironment << " -> " << static_cast<int>(c.expected);
}

// The parameter comes in through WithParamInterface because the fixture already brings the test
// base class, and TestWithParam would add a second one.
class RedirectTest : public BackendClientFixture,
                     public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectTest, MovesDownOneEnvironmentAndTheRetryIsAnswered) {
    const RedirectCase& c = GetParam();
    // The same service under two names: the live one and the test one.
    const std::string live = "http://localhost:" + std::to_string(m_service.Port()) + "/";
    // The two addresses must differ as text, or the checks of BaseURI could not tell the
    // environments apart. Both still lead to the one running service, so its log counts the calls
    // made under either name.
    const std::string test = m_service.BaseUrl();
    ZBServer::ServerBuildSettings::SetLiveBaseURI(live);
    ZBServer::ServerBuildSettings::SetTestBaseURI(test);
    // Addresses and stored environment must be in place before MakeServer, because the client
    // reads them as it starts.
    Platform::Prefs::SetInt(Server::ENVIRONMENT_KEY, c.storedEnvironment);
    MakeServer();
    ASSERT_EQ(m_server->BaseURI(), c.storedEnvironment == Server::LIVE ? live : test);

    AddFault(R"({"endpoint": "bank", "kind": "status", "status": 421})");
    const std::string key = Queue(Get("bank"), "moved");
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == 1; }));
    ASSERT_TRUE(RunUntil([&] { return m_server->CurrentEnviroment() == c.expected; }));
    // UAT and STAGING both use the test address, so this holds for both cases, also for the one
    // that started there.
    EXPECT_EQ(m_server->BaseURI(), test);
    EXPECT_EQ(Platform::Prefs::GetInt(Server::ENVIRONMENT_KEY), c.expectedStored);

    // The retry after the redirect waits out a back-off on the client's clock, so it would not go
    // without this step.
    m_now += Server::RETRY_BACKOFF_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return Answered("moved"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:moved"));
    // The entry is still found under its first key although its address was rewritten, so the key
    // must not depend on the environment. Callers that kept the key can go on using it.
    EXPECT_EQ(m_server->GetQueueItem(key)->uri, test + "bank");
}

INSTANTIATE_TEST_SUITE_P(Environments, RedirectTest,
                         ::testing::Values(RedirectCase{Server::LIVE, Server::UAT, Server::LIVE},
                                           RedirectCase{Server::UAT, Server::STAGING,
                                                        Server::STAGING}));

TEST_F(ServerQueueTest, ADroppedConnectionIsRetriedAfterItsBackOffAndThenAnswered) {
    MakeServer();
    AddFault(R"({"endpoint": "bank", "kind": "drop_connection"})");
    const std::string key = Queue(Get("bank"), "dropped");
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == 1; }));
    ASSERT_TRUE(
        RunUntil([&] { return m_server->GetQueueItem(key)->status == QueueStatus::REPEAT; }));
    // Longer than the 0.5 s between ticks, so at least one tick sees the entry and must leave it
    // alone.
    RunFor(0.6);
    EXPECT_EQ(Calls("GET /bank"), 1);  // waiting out its back-off

    m_now += Server::RETRY_BACKOFF_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return Answered("dropped"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:dropped"));
    EXPECT_EQ(Calls("GET /bank"), 2);
}

// Each later forced retry waits twice as long, up to the cap, and never fails the entry.
TEST_F(ServerQueueTest, RetriesWithoutAnAnswerBackOffUpToTheCap) {
    m_service.Stop();  // nothing listens on its port now: every send gets no answer
    MakeServer();
    int answers = 0;
    m_server->SetResponseInterceptor([&](HTTP::Request& request) {
        // Counts finished exchanges on the client's side, since the stopped service can log none.
        // A response object is present here with status 0, unlike in the test where the object
        // itself is missing.
        ++answers;
        EXPECT_EQ(request.response->status(), 0);
    });
    const std::string key = Queue(Get("bank"), "unreachable");
    // Held for the whole test, because the retries reuse this entry and its status and notBefore
    // are read after each send.
    std::shared_ptr<ZBServer::QueueItem> item = m_server->GetQueueItem(key);
    std::vector<double> waits;
    for (int i = 0; i < 8; ++i) {
        // Both parts are needed: the status is still REPEAT from the round before until the next
        // send starts, and the count alone does not show that the new back-off has been set.
        ASSERT_TRUE(RunUntil([&] {
            return answers == i + 1 && item->status == QueueStatus::REPEAT;
        })) << "send "
            << i + 1;
        // m_now has not moved since the send, so the difference is the whole back-off. The first
        // send at 1000 sets notBefore to 1001, a wait of 1; the second at 1001 sets it to 1003, a
        // wait of 2.
        waits.push_back(item->notBefore - m_now);
        if (i < 2) {
            RunFor(0.6);
            EXPECT_EQ(answers, i + 1) << "sent before its back-off ran out";
        }
        // Jumps to the exact end of the wait, so reaching notBefore must be enough for the next
        // send.
        m_now = item->notBefore;
    }
    // The seventh wait would be 64 by doubling and is cut to 60, as is the eighth.
    EXPECT_THAT(waits, ElementsAre(1, 2, 4, 8, 16, 32, 60, 60));
    EXPECT_FALSE(Answered("unreachable"));
}

TEST_F(ServerQueueTest, ThreeSendsWithoutAResponseObjectFailWithMaxRetriesExceeded) {
    MakeServer();
    // The exchange with the service happens, but the HTTP layer hands back no response object.
    m_server->SetResponseInterceptor([](HTTP::Request& request) { request.response.reset(); });
    Queue(Get("bank"), "lost");
    // m_now is not moved, yet all three sends take place, so these retries do not wait for a
    // back-off on the client's clock.
    ASSERT_TRUE(RunUntil([&] { return Answered("lost"); }));
    ASSERT_THAT(m_callbacks.What(), ElementsAre("error:lost"));
    EXPECT_EQ(m_callbacks.entries[0].code, Server::NETWORK_LOSS);
    EXPECT_EQ(m_callbacks.entries[0].status, "Max retries exceeded");
    EXPECT_EQ(Calls("GET /bank"), 3);
}

// The service refuses a request whose signature does not match what was sent.
struct TamperCase {
    const char* name;
    // Runs after the method is set and before the player is handed to the client, so it can change
    // either the request or the signing key.
    std::function<void(Request&, BackendTest::Player&)> tamper;
    std::string method;
    std::string endpoint;
};

void PrintTo(const TamperCase& c, std::ostream* os) {
    *os << c.name;
}

class TamperedSignatureTest : public BackendClientFixture,
                              public ::testing::WithParamInterface<TamperCase> {};

TEST_P(TamperedSignatureTest, IsRefusedByTheService) {
    const TamperCase& c = GetParam();
    MakeServer(false);
    // A copy, so that a changed key goes to the client and m_player keeps the one the service
    // knows.
    BackendTest::Player player = m_player;
    auto request = Get(c.endpoint);
    request->method = c.method;
    c.tamper(*request, player);
    GivePlayer(*m_server, player);
    Queue(request, "tampered");
    ASSERT_TRUE(RunUntil([&] { return Answered("tampered"); }));
    ASSERT_THAT(m_callbacks.What(), ElementsAre("error:tampered"));
    EXPECT_EQ(m_callbacks.entries[0].code, 401);
    EXPECT_EQ(m_callbacks.entries[0].status, "invalid signature");
}

INSTANTIATE_TEST_SUITE_P(
    Tampering, TamperedSignatureTest,
    ::testing::Values(
        TamperCase{"GetSignedWithAnotherKey",
                   [](Request&, BackendTest::Player& p) { p.key = "not the creation key"; }, "GET",
                   "bank"},
        TamperCase{"PutSignedWithAnotherKey",
                   [](Request& r, BackendTest::Player& p) {
                       // The id in the address stays right, so the refusal can come from the wrong
                       // key alone.
                       r.uriObject = p.id;
                       p.key = "not the creation key";
                   },
                   "PUT", "users"},
        TamperCase{"GetWithAnotherSignature",
                   [](Request& r, BackendTest::Player&) {
                       // Puts another value under the name the signature travels under, while the
                       // signed data stays as the client builds it.
                       r.unAuthPayload =
                           JsonTable{{"request_data_hash",
                                      JsonValue("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")}};
                   },
                   "GET", "bank"},
        TamperCase{"GetWithChangedRequestData",
                   [](Request& r, BackendTest::Player&) {
                       // The reverse case: the data is swapped for a text that the client's
                       // signature was not made for.
                       r.unAuthPayload = JsonTable{
                           {"request_data", JsonValue(R"({"args":{"limit":1}, "time":1})")}};
                   },
                   "GET", "bank"}),
    [](const ::testing::TestParamInfo<TamperCase>& info) { return std::string(info.param.name); });

TEST_F(ServerQueueTest, AStaleSignatureKeptOnTheRequestIsReplacedBeforeSending) {
    MakeServer();
    auto request = Get("bank");
    // As a request read back from the cache file after its address changed carries it.
    request->requestHash = "c3RhbGUgc2lnbmF0dXJlIGZyb20gYW5vdGhlciBhZGRyZXNzISEhIQ==";
    Queue(request, "signed");
    ASSERT_TRUE(RunUntil([&] { return Answered("signed"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:signed"));
    // The queue works on the caller's own object, so the signature made for sending can be read
    // from it here.
    EXPECT_NE(request->requestHash, "c3RhbGUgc2lnbmF0dXJlIGZyb20gYW5vdGhlciBhZGRyZXNzISEhIQ==");
}

}  // namespace
}  // namespace ServerTest
