// The creation request as it goes out, and creation answers the stand-in never gives: a peer
// answers POST users with the bodies a test lines up.

#include "tests/platform/device/HttpTestSupport.h"
#include "tests/server/PlayerTestSupport.h"

#include "platform/device/Log.h"
#include "server/JSON.h"

#include <gmock/gmock.h>

#include <deque>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;

// Text that does not parse, or parses to something other than an object, comes back as an empty
// table. A bad body therefore fails the caller's key checks instead of dereferencing a null table.
JsonTable Decode(const std::string& text) {
    bool success = false;
    JsonValue value = JSON::JsonDecode(text, success);
    return success && value.IsTable() ? *value.AsTable() : JsonTable();
}

// A backend answer envelope around `resources` (JSON text).
std::string Created(const std::string& resources) {
    const std::string inner = R"({"status": {"code": 201, "message": "Created"}, "resources": )" +
                              resources + R"(, "time": 1700000000000})";
    // The envelope is encoded twice: the inner object goes under "response" as a string of JSON
    // text, not as a nested table, so a reader has to decode the outer object first and then that
    // string.
    JsonTable outer;
    outer.Set("response", JsonValue(inner));
    return *JSON::JsonEncode(JsonValue(outer));
}

// Has to stay above GOOD_ANSWER: both are built during static initialisation, which runs in order
// of definition within one source file, and GOOD_ANSWER copies this text.
const std::string PLAYER_P9 =
    R"({"object_id": "p9", "object_type": "player", "created_on": 1, "updated_on": 1,
        "deleted_on": 0, "country": "GB", "advertising_id": ""})";
const std::string GOOD_ANSWER =
    Created(R"({"hits": {"p9": )" + PLAYER_P9 +
            R"(}, "order": ["p9"], "extra_data": {"creation_key": "k9"}})");

// Points the client at a loopback server whose POST /users handler keeps each body and answers
// with the next queued text, or with GOOD_ANSWER once the queue is empty. One AnswerFirst before
// Start therefore gives a bad first answer followed by a good one.
class PlayerCreationTest : public PlayerHandlerFixture {
protected:
    void SetUp() override {
        PlayerHandlerFixture::SetUp();
        auto server = std::make_unique<httplib::Server>();
        server->Post("/users",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         // The handler runs on the HTTP server's own thread while the test thread
                         // queues answers and reads bodies, so both containers are touched only
                         // under this mutex.
                         std::lock_guard lock(m_mutex);
                         m_bodies.push_back(request.body);
                         response.status = 200;
                         std::string body = GOOD_ANSWER;
                         if (!m_answers.empty()) {
                             body = m_answers.front();
                             m_answers.pop_front();
                         }
                         response.set_content(body, "application/json");
                     });
        m_peer = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
        // The address is known only once the loopback server exists, and it has to be set before a
        // test calls Start, or the creation would not reach this peer.
        ZBServer::ServerBuildSettings::SetBaseURIs(m_peer->Url("/"));
    }
    void TearDown() override {
        // Teardown runs from user to used: the handler works on the server object, which sends
        // through the HTTP client, which talks to the peer. Stopping the peer last means no client
        // is left talking to it.
        m_handler.reset();
        m_server.reset();
        Platform::HttpClient::Shutdown();
        if (m_peer) m_peer->Stop();
        PlayerHandlerFixture::TearDown();
    }
    void AnswerFirst(std::string body) {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(body));
    }
    // Hands out a copy taken under the lock, so a test can go on reading it while further requests
    // arrive.
    std::vector<std::string> Bodies() {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }

    std::unique_ptr<TestSupport::LoopbackServer> m_peer;
    std::mutex m_mutex;
    std::deque<std::string> m_answers;
    std::vector<std::string> m_bodies;
};

TEST_F(PlayerCreationTest, TheCreationGoesUnsignedWithLocaleVendorIdAndTheNewGroups) {
    ZBServer::ClientABTestScriptable tests;
    tests.clientABTests.push_back({true, "t1", {{"control", 1.0f}, {"treated", 1.0f}}});
    m_clientAB.SetTestList(tests);
    // Both groups weigh 1.0, so the draw decides. A constant 0 lands in the first group,
    // "control", which goes out as "A" on the wire while the local lookup still answers "control".
    m_clientAB.SetRandomSource([](float) { return 0.0f; });
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return Journaled("NewPlayer"); }));

    const std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    const JsonTable body = Decode(bodies[0]);
    EXPECT_FALSE(body.GetString("install_id").empty());
    EXPECT_FALSE(body.GetString("vendor_id").empty());
    EXPECT_TRUE(body.Contains("locale"));
    const JsonTable* groups = body.GetTable("client_ab_groups");
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->GetString("t1"), "A");
    EXPECT_FALSE(body.Contains("request_data_hash")) << "nothing signs a creation";
    EXPECT_FALSE(body.Contains("auth_player_id"));
    const JsonTable requestData = Decode(std::string(body.GetString("request_data")));
    // The args table has to be present yet empty: a creation carries its values at the top level
    // of the body and passes no request arguments.
    ASSERT_NE(requestData.GetTable("args"), nullptr);
    EXPECT_TRUE(requestData.GetTable("args")->Empty());
    EXPECT_EQ(m_clientAB.GetGroupIDFromTestID("t1"), "control");
}

TEST_F(PlayerCreationTest, WithoutAssignedGroupsTheCreationCarriesNone) {
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return Journaled("NewPlayer"); }));
    ASSERT_EQ(Bodies().size(), 1u);
    // With no group assigned the key is left out altogether; an empty table under it would fail
    // here.
    EXPECT_FALSE(Decode(Bodies()[0]).Contains("client_ab_groups"));
}

// A success status whose answer holds no player to keep.
struct EmptyCreationCase {
    const char* name;
    std::string answer;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the struct's raw bytes.
void PrintTo(const EmptyCreationCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyCreationTest : public PlayerCreationTest,
                          public ::testing::WithParamInterface<EmptyCreationCase> {};

TEST_P(EmptyCreationTest, IsAFailureThatStoresNothingAndIsTriedAgain) {
    Platform::LogCapture log;
    // Only one bad answer is queued, before Start sends anything, so the second attempt falls
    // through to GOOD_ANSWER.
    AnswerFirst(GetParam().answer);
    Start(false);
    PlayerServer& players = *m_handler->GetPlayerServer();
    ASSERT_TRUE(RunUntil([&] { return players.GetCreationFailures() == 1; }));
    EXPECT_TRUE(log.Contains("NewPlayerError code: " + std::to_string(Server::PLAYER_NOT_CREATED) +
                             ", status: "));
    EXPECT_TRUE(Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID).empty());
    EXPECT_TRUE(Platform::Prefs::GetString(AuthDetails::AUTH_CREATION_KEY).empty());
    EXPECT_TRUE(m_server->GetAuthPlayerId().empty());
    EXPECT_TRUE(m_journal.empty());

    // The retry waits on the test's clock, so moving m_now by the back-off releases it without a
    // real delay.
    m_now += PlayerServer::CREATE_RETRY_SECONDS;
    // The advertising hash is the last entry of a successful creation; waiting for it makes the
    // exact comparison of the whole journal below possible.
    ASSERT_TRUE(RunUntil([&] { return Journaled("record hashed_ad_id"); }));
    EXPECT_THAT(m_journal, ElementsAre("user p9", "record player_created", "NewPlayer p9",
                                       std::string("record hashed_ad_id ") + ZERO_ID_HASH));
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID), "p9");
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_CREATION_KEY), "k9");
    // The same request went again, with the same request text.
    const std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(Decode(bodies[0]).GetString("request_data"),
              Decode(bodies[1]).GetString("request_data"));
}

// A creation needs both a player and a key. NoHits has a key but no player, NoCreationKey has a
// player but no key, and HitIsNotAPlayer has a key and a hit whose object_type is "bank", so
// finding some hit is not enough.
INSTANTIATE_TEST_SUITE_P(
    Answers, EmptyCreationTest,
    ::testing::Values(
        EmptyCreationCase{
            "NoHits", Created(R"({"hits": {}, "order": [], "extra_data": {"creation_key": "k"}})")},
        EmptyCreationCase{"NoCreationKey",
                          Created(R"({"hits": {"p9": )" + PLAYER_P9 + R"(}, "order": ["p9"]})")},
        EmptyCreationCase{"HitIsNotAPlayer",
                          Created(R"({"hits": {"b1": {"object_id": "b1", "object_type": "bank"}},
                        "order": ["b1"], "extra_data": {"creation_key": "k"}})")}),
    [](const ::testing::TestParamInfo<EmptyCreationCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace ServerTest
