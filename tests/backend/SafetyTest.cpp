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

TEST_F(SafetyTest, TooManyEventsInOneRequestAreRefusedAndNothingIsStored) {
    ordered_json events = ordered_json::array();
    for (int i = 0; i < 1001; ++i)
        events.push_back({{"event_type", "e"}, {"order", i}});
    ExpectOuterError(
        m_client.Send("POST", "analytics_events", m_player, Client::Args({{"events", events}})),
        413);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
}

struct TransferCase {
    const char* name;
    const char* headers;  // after the request line, each ending in CRLF
    const char* body;     // sent after the blank line; never complete
    int status;
};

void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class TransferTest : public SafetyTest, public ::testing::WithParamInterface<TransferCase> {};

// Bodies the length limit cannot bound are refused from their headers alone: the answer
// comes while the body is still unfinished, and the connection then closes, so the bytes
// that were sent as body (here a whole second request) are never taken for a request.
TEST_P(TransferTest, BodiesWithoutABoundAreRefusedBeforeTheyAreRead) {
    const TransferCase& c = GetParam();
    const std::string smuggled = "GET /_admin/faults HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string request = std::string("POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                                "Content-Type: application/json\r\n" + c.headers + "\r\n" + c.body +
                                smuggled;
    const std::string answer = Http::Raw(m_service.Port(), request);

    ASSERT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << answer;
    std::size_t responses = 0;
    for (std::size_t at = answer.find("HTTP/1.1 "); at != std::string::npos;
         at = answer.find("HTTP/1.1 ", at + 1)) {
        ++responses;
    }
    EXPECT_EQ(responses, 1u) << answer;
    const std::size_t bodyStart = answer.find("\r\n\r\n");
    ASSERT_NE(bodyStart, std::string::npos);
    const json body = json::parse(answer.substr(bodyStart + 4), nullptr, false);
    ASSERT_TRUE(body.is_object()) << answer;
    EXPECT_EQ(body["status"], c.status);
    EXPECT_TRUE(body["message"].is_string());
    EXPECT_EQ(m_service.Data().Players().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferTest,
    ::testing::Values(
        TransferCase{"Chunked", "Transfer-Encoding: chunked\r\n",
                     "100000\r\n{\"install_id\": \"chunked\", \"pad\": \"", 411},
        TransferCase{"ChunkedInAnyCase", "transfer-encoding: Chunked\r\n", "5\r\n{\"a\":\r\n", 411},
        TransferCase{"NoLength", "", "{\"install_id\": \"no-length\", \"pad\": \"", 411},
        TransferCase{"Gzip", "Content-Encoding: gzip\r\nContent-Length: 1000000\r\n",
                     "\x1f\x8b\x08", 415},
        TransferCase{"Deflate", "Content-Encoding: deflate\r\nContent-Length: 1000000\r\n", "x",
                     415}),
    [](const ::testing::TestParamInfo<TransferCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(SafetyTest, AnOrdinaryBodyStillWorksOverARawConnection) {
    const std::string body = "{\"install_id\": \"raw\"}";
    const std::string answer = Http::Raw(m_service.Port(),
                                         "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                         "application/json\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_EQ(m_service.Data().Players().size(), 3u);
}

// The handler's own check, for a body that reached it past the server's limit.
TEST(BodyLimitTest, TheHandlerRefusesABodyOverTheLimitWhateverTheServerLetThrough) {
    Backend::Logger log([](std::string_view) {});
    Backend::Store store;
    store.Open("");
    Backend::Content content(
        POLICE_BACKEND_CONTENT_DIR,
        [&](const std::string& family, const std::string& hash) {
            return store.ContentStamp(family, hash);
        },
        log);
    Backend::FaultSwitches faults;
    const std::string body = "{\"install_id\": \"limit\"}";
    Backend::RequestHandler handler(store, content, faults, log, body.size());

    struct Case {
        const char* path;
        std::string body;
        int status;
    };
    for (const Case& c : {Case{"/users", body, 200}, Case{"/users", body + " ", 413},
                          Case{"/_admin/faults", body + " ", 413}}) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.body.size()) + " bytes");
        const Backend::HttpAnswer answer =
            handler.Handle({"POST", c.path, c.path, c.body, "127.0.0.1", "application/json",
                            "127.0.0.1"});
        EXPECT_EQ(answer.status, c.status) << answer.body;
        if (c.status == 413) {
            EXPECT_EQ(json::parse(answer.body)["status"], 413);
        }
    }
    EXPECT_EQ(store.Players().size(), 1u);
    store.Close();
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
