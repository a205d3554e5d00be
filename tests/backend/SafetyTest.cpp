#include "backend/RequestHandler.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

namespace BackendTest {
namespace {

class SafetyTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer("install-a");
        m_other = m_client.CreatePlayer("install-b");
    }

    static void ExpectOuterError(const HttpResult& result, long status) {
        EXPECT_EQ(result.status, status) << result.body;
        const json body = result.Body();
        ASSERT_TRUE(body.is_object()) << result.body;
        EXPECT_EQ(body["status"], status);
        EXPECT_TRUE(body["message"].is_string());
    }

    Player m_player;
    Player m_other;
};

TEST_F(SafetyTest, BodiesThatAreNotAJsonObjectAreRefused) {
    const std::string url = m_client.Address("analytics_events?auth_player_id=" + m_player.id);
    for (const std::string body : {"garbage", "[1, 2]", "", "{\"request_data\": \"{", "\"text\""}) {
        SCOPED_TRACE(body);
        ExpectOuterError(Http::Request("POST", url, body), 400);
    }
    ExpectOuterError(Http::Request("POST", m_client.Address("users"), "{broken"), 400);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
    EXPECT_EQ(m_service.Data().Players().size(), 2u);
}

TEST_F(SafetyTest, BrokenOrAmbiguousQueriesAreRefused) {
    ExpectOuterError(Http::Request("GET", m_client.Address("bank?auth_player_id=%zz")), 400);
    ExpectOuterError(Http::Request("GET", m_client.Address("bank?a=1&a=2")), 400);
}

TEST_F(SafetyTest, AnOversizedBodyIsRefusedWithTheErrorForm) {
    const std::string huge(5 * 1024 * 1024, 'x');
    const std::string body = "{\"padding\": \"" + huge + "\"}";
    ExpectOuterError(
        Http::Request("POST", m_client.Address("analytics_events?auth_player_id=" + m_player.id),
                      body),
        413);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
}

TEST_F(SafetyTest, ALargeBodyUnderTheLimitIsAccepted) {
    // 1000 events of about 3 KB each: a full analytics batch, about 3 MB.
    ordered_json events = ordered_json::array();
    for (int i = 0; i < 1000; ++i) {
        events.push_back({{"event_type", "uiscreen"},
                          {"order", i},
                          {"parameters", {{"text", std::string(3000, 'p')}}}});
    }
    const HttpResult result =
        m_client.Send("POST", "analytics_events", m_player, Client::Args({{"events", events}}));
    EXPECT_EQ(result.status, 200) << result.body.substr(0, 200);
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), 1000u);
}

TEST_F(SafetyTest, TooManyRecordsInOneRequestAreRefusedAndNothingIsStored) {
    ordered_json events = ordered_json::array();
    for (int i = 0; i < 1001; ++i)
        events.push_back({{"event_type", "e"}, {"order", i}});
    ExpectOuterError(
        m_client.Send("POST", "analytics_events", m_player, Client::Args({{"events", events}})),
        413);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());

    ordered_json queue = ordered_json::array();
    for (int i = 1; i <= 1001; ++i) {
        queue.push_back(
            {{"mutation_index", i},
             {"object_type", "bank"},
             {"parameters", {{"type", "transaction"}, {"amount", 1}, {"currency_code", "coins"}}}});
    }
    ExpectOuterError(
        m_client.Send("POST", "partial-online-data", m_player, Client::Args({{"queue", queue}})),
        413);
    EXPECT_TRUE(m_service.Data().AppliedMutationIndexes(m_player.id).empty());
}

struct ForbiddenCase {
    const char* name;
    const char* method;
    bool otherInPath;
    bool otherInArgs;
};

void PrintTo(const ForbiddenCase& c, std::ostream* os) {
    *os << c.name;
}

class ForbiddenTest : public SafetyTest, public ::testing::WithParamInterface<ForbiddenCase> {};

TEST_P(ForbiddenTest, AnotherPlayersRecordIsRefused) {
    const ForbiddenCase& c = GetParam();
    const std::string endpoint = "users/" + (c.otherInPath ? m_other.id : m_player.id);
    ordered_json args = Client::Args({{"advertising_id", "FFFF"}});
    if (c.otherInArgs) args["player_ids"] = ordered_json::array({m_player.id, m_other.id});
    const HttpResult result = c.method == std::string("GET")
                                  ? m_client.Get(endpoint, m_player, args)
                                  : m_client.Send(c.method, endpoint, m_player, args);
    ExpectOuterError(result, 403);
    EXPECT_EQ(result.body.find(m_other.key), std::string::npos);
    EXPECT_EQ(m_service.Data().FindPlayer(m_other.id)->record["advertising_id"], "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ForbiddenTest,
                         ::testing::Values(ForbiddenCase{"GetOtherPlayer", "GET", true, false},
                                           ForbiddenCase{"GetOtherPlayerThroughPlayerIds", "GET",
                                                         false, true},
                                           ForbiddenCase{"UpdateOtherPlayer", "PUT", true, false}),
                         [](const ::testing::TestParamInfo<ForbiddenCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SafetyTest, UnknownPathsAndMethodsGetTheErrorForm) {
    ExpectOuterError(Http::Request("GET", m_client.Address("no-such-endpoint")), 404);
    ExpectOuterError(Http::Request("DELETE", m_client.Address("users/" + m_player.id)), 405);
    ExpectOuterError(Http::Request("GET", m_client.Address("users")), 405);
}

TEST(AdminPeerTest, OnlyLoopbackPeersCount) {
    struct Case {
        const char* address;
        bool loopback;
    };
    for (const Case& c :
         {Case{"127.0.0.1", true}, Case{"127.8.9.10", true}, Case{"::1", true},
          Case{"::ffff:127.0.0.1", true}, Case{"10.0.0.7", false}, Case{"192.168.1.127", false},
          Case{"::ffff:10.0.0.1", false}, Case{"", false}}) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(Backend::RequestHandler::IsLoopback(c.address), c.loopback);
    }
}

}  // namespace
}  // namespace BackendTest
