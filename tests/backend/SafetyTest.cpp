/*
 * Sends the service requests it must refuse and checks two things each time: the form of the
 * refusal and that nothing was stored. Most cases run on SafetyTest, which starts with two
 * players, so a player count of 2 afterwards means that no refused call created one. Requests go
 * out at three levels: signed through m_client, as plain HTTP through Http::Request, and as raw
 * bytes through Http::Raw where the headers themselves are under test. Other tests skip the
 * network and call RequestHandler or Logger directly. Positive cases stand beside the refusals to
 * show that the limits do not catch ordinary calls.
 */
#include "PackagedPaths.h"
#include "backend/RequestHandler.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

namespace BackendTest {
namespace {

// m_player signs the calls and m_other is the player whose data they must not reach. Several tests
// count on exactly these two players being in the store.
class SafetyTest : public ServiceFixture {
protected:
    void SetUp() override {
        // Has to come first: the calls below need the service and client that the base fixture
        // provides.
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer("install-a");
        m_other = m_client.CreatePlayer("install-b");
    }

    // Refusals of this kind are a plain JSON object with status and message, and status repeats
    // the HTTP code. The ASSERT leaves only this helper, so a calling test goes on after a
    // failure.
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
    // Covers text that is no JSON, valid JSON that is an array or a string, an empty body, and an
    // object cut off inside a string.
    for (const std::string body : {"garbage", "[1, 2]", "", "{\"request_data\": \"{", "\"text\""}) {
        SCOPED_TRACE(body);
        ExpectOuterError(Http::Request("POST", url, body), 400);
    }
    ExpectOuterError(Http::Request("POST", m_client.Address("users"), "{broken"), 400);
    EXPECT_TRUE(m_service.Data().AnalyticsEvents().empty());
    EXPECT_EQ(m_service.Data().Players().size(), 2u);
}

TEST_F(SafetyTest, BrokenOrAmbiguousQueriesAreRefused) {
    // %zz is not a valid percent escape; the next query names a twice, so it is unclear which
    // value counts. Both are refused as malformed and not answered with a guess.
    ExpectOuterError(Http::Request("GET", m_client.Address("bank?auth_player_id=%zz")), 400);
    ExpectOuterError(Http::Request("GET", m_client.Address("bank?a=1&a=2")), 400);
}

TEST_F(SafetyTest, AnOversizedBodyIsRefusedWithTheErrorForm) {
    // 5 * 1024 * 1024 is 5,242,880 characters of padding. The body around it is well-formed JSON,
    // so the 413 comes from its size and not from a parse error.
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
    // 1000 is also the highest event count accepted, as the next test shows, so this batch tries
    // the count limit and a large body together.
    for (int i = 0; i < 1000; ++i) {
        events.push_back({{"event_type", "uiscreen"},
                          {"order", i},
                          {"parameters", {{"text", std::string(3000, 'p')}}}});
    }
    const HttpResult result =
        m_client.Send("POST", "analytics_events", m_player, Client::Args({{"events", events}}));
    // Only the start of the body is printed, to keep a failure readable.
    EXPECT_EQ(result.status, 200) << result.body.substr(0, 200);
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), 1000u);
}

TEST_F(SafetyTest, TooManyEventsInOneRequestAreRefusedAndNothingIsStored) {
    ordered_json events = ordered_json::array();
    // One event more than the accepted 1000. The events are tiny, so the body is far below the
    // size limit and the count alone causes the 413. The first 1000 must not be kept either: the
    // batch is refused as a whole.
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

// googletest finds this by argument-dependent lookup and prints the case name in failures instead
// of the bytes of the struct.
void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class TransferTest : public SafetyTest, public ::testing::WithParamInterface<TransferCase> {};

// Bodies the length limit cannot bound are refused from their headers alone: the answer
// comes while the body is still unfinished, and the connection then closes, so the bytes
// that were sent as body (here a whole second request) are never taken for a request.
TEST_P(TransferTest, BodiesWithoutABoundAreRefusedBeforeTheyAreRead) {
    const TransferCase& c = GetParam();
    // A complete request of its own, ending in a blank line. If the server read on past the
    // refused headers, it would answer this one too and the count below would be 2.
    const std::string smuggled = "GET /_admin/faults HTTP/1.1\r\nHost: x\r\n\r\n";
    // Each line in c.headers brings its own CRLF, so the single CRLF after it makes the blank line
    // that ends the headers. This also holds for NoLength, whose headers are empty.
    const std::string request = std::string("POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                                "Content-Type: application/json\r\n" + c.headers + "\r\n" + c.body +
                                smuggled;
    const std::string answer = Http::Raw(m_service.Port(), request);

    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // answer begins with this status line.
    ASSERT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << answer;
    std::size_t responses = 0;
    for (std::size_t at = answer.find("HTTP/1.1 "); at != std::string::npos;
         at = answer.find("HTTP/1.1 ", at + 1)) {
        ++responses;
    }
    EXPECT_EQ(responses, 1u) << answer;
    const std::size_t bodyStart = answer.find("\r\n\r\n");
    ASSERT_NE(bodyStart, std::string::npos);
    // The 4 skips the blank line's CRLF pair. With exceptions turned off, a broken body yields a
    // discarded value, which is_object() then reports as a plain test failure.
    const json body = json::parse(answer.substr(bodyStart + 4), nullptr, false);
    ASSERT_TRUE(body.is_object()) << answer;
    EXPECT_EQ(body["status"], c.status);
    EXPECT_TRUE(body["message"].is_string());
    EXPECT_EQ(m_service.Data().Players().size(), 2u);
}

// The bodies stay unfinished in different ways. The chunk size 100000 is hexadecimal, 1,048,576
// bytes, far more than is sent. The second case sends a full 5-byte chunk but no closing chunk,
// and the encoded bodies announce 1,000,000 bytes. Missing or chunked lengths give 411, encoded
// bodies 415.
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

// The counterpart to the refusals above: the same raw route with an exact Content-Length, here 21,
// is accepted. The player count goes from 2 to 3.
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
    // The callback reads store by reference, so store is declared earlier and is destroyed after
    // content.
    Backend::Content content(
        POLICE_BACKEND_CONTENT_DIR,
        [&](const std::string& family, const std::string& hash) {
            return store.ContentStamp(family, hash);
        },
        log);
    Backend::FaultSwitches faults;
    const std::string body = "{\"install_id\": \"limit\"}";
    // The limit is set to the exact length of body, 23 bytes. A body of 23 passes and one of 24 is
    // refused, so the limit itself is still allowed.
    Backend::RequestHandler handler(store, content, faults, log, body.size());

    struct Case {
        const char* path;
        std::string body;
        int status;
    };
    // The added space leaves the JSON valid, so only the length can cause the refusal. The admin
    // path shows that the limit is not tied to one endpoint.
    for (const Case& c : {Case{"/users", body, 200}, Case{"/users", body + " ", 413},
                          Case{"/_admin/faults", body + " ", 413}}) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.body.size()) + " bytes");
        const Backend::HttpAnswer answer = handler.Handle(
            {"POST", c.path, c.path, c.body, "127.0.0.1", "application/json", "127.0.0.1"});
        EXPECT_EQ(answer.status, c.status) << answer.body;
        if (c.status == 413) {
            EXPECT_EQ(json::parse(answer.body)["status"], 413);
        }
    }
    // Only the first case created a player; the refused copy of the same body left no trace.
    EXPECT_EQ(store.Players().size(), 1u);
    store.Close();
}

// The flags choose where the foreign id appears: in the address, in the player_ids argument, or in
// both.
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
    // The caller's own id is in the list as well, so one foreign id is enough to refuse the whole
    // call instead of answering for the permitted part.
    if (c.otherInArgs) args["player_ids"] = ordered_json::array({m_player.id, m_other.id});
    // Comparing with a std::string compares the text; two const char pointers would be compared by
    // address.
    const HttpResult result = c.method == std::string("GET")
                                  ? m_client.Get(endpoint, m_player, args)
                                  : m_client.Send(c.method, endpoint, m_player, args);
    // The call is correctly signed by m_player, so the answer is 403 and not the 401 of a bad
    // signature.
    ExpectOuterError(result, 403);
    EXPECT_EQ(result.body.find(m_other.key), std::string::npos);
    EXPECT_EQ(m_service.Data().FindPlayer(m_other.id)->record["advertising_id"], "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ForbiddenTest,
                         ::testing::Values(ForbiddenCase{.name = "GetOtherPlayer",
                                                         .method = "GET",
                                                         .otherInPath = true,
                                                         .otherInArgs = false},
                                           ForbiddenCase{.name = "GetOtherPlayerThroughPlayerIds",
                                                         .method = "GET",
                                                         .otherInPath = false,
                                                         .otherInArgs = true},
                                           ForbiddenCase{.name = "UpdateOtherPlayer",
                                                         .method = "PUT",
                                                         .otherInPath = true,
                                                         .otherInArgs = false}),
                         [](const ::testing::TestParamInfo<ForbiddenCase>& info) {
                             return std::string(info.param.name);
                         });

// An unknown path gives 404, a known path with the wrong method 405. These requests carry no
// signature, yet none gets a 401, so the route is settled before any signature is asked for.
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

namespace BackendTest {
namespace {

// The parser would take a NUL byte for the end of the text and ignore what follows.
TEST_F(SafetyTest, ABodyWithANulByteIsRefused) {
    // The length is passed explicitly because a string built from the bare literal would end at
    // the first NUL, after 21 characters, and the test would send an ordinary valid body.
    const std::string body("{\"install_id\": \"nul\"}\0{\"install_id\": \"after\"}", 46);
    ExpectOuterError(Http::Request("POST", m_client.Address("users"), body), 400);
    ExpectOuterError(Http::Request("POST", m_client.Address("zembra-uat-events"), body), 400);
    EXPECT_EQ(m_service.Data().Players().size(), 2u);
    EXPECT_TRUE(m_service.Data().TypedEvents().empty());
}

// What a peer sends and the service logs (a path, a journal entry's type) is escaped, so it
// cannot add a line of its own.
TEST_F(SafetyTest, PeerTextInTheLogCannotStartALineOfItsOwn) {
    Backend::ServiceOptions options = BaseOptions();
    options.logRequests = true;
    Restart(options);
    // Created after Restart, so that the calls below use a player of the service now running.
    const Player player = m_client.CreatePlayer();
    const std::string forged = "2026-01-01T00:00:00.000Z police-backend info: forged";
    // %0A is a line feed once the path is decoded, so the logged path would break into two lines
    // if it were written as it came.
    EXPECT_EQ(
        Http::Request(
            "GET", m_client.Address("no-such%0A" + Client::FormEscape(forged, SpaceStyle::PERCENT)))
            .status,
        404);
    const ordered_json entry = {
        {"mutation_index", 1},
        {"object_type", "bank"},
        {"parameters",
         {{"type", "gift\r\n" + forged.substr(0, 40)}, {"amount", 1}, {"currency_code", "coins"}}}};
    EXPECT_EQ(m_client
                  .Send("POST", "partial-online-data", player,
                        Client::Args({{"queue", ordered_json::array({entry})}}))
                  .status,
              200);

    bool pathLogged = false;
    bool typeLogged = false;
    for (const std::string& line : LogLines()) {
        // No entry may contain a raw line break, whichever request caused it.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        // The doubled backslash in the source means that the log must hold a backslash and the
        // letter n. The two flags make sure that the hostile texts were logged at all; otherwise
        // the check above could pass on a log without them.
        pathLogged = pathLogged || line.find("/no-such\\n2026-01-01") != std::string::npos;
        typeLogged = typeLogged || line.find("gift\\r\\n2026-01-01") != std::string::npos;
    }
    EXPECT_TRUE(pathLogged);
    EXPECT_TRUE(typeLogged);
}

TEST(LoggerTest, ControlCharactersAreWrittenAsEscapes) {
    struct Case {
        std::string message;
        std::string logged;
    };
    // Line feed, carriage return and tab get short escapes, other control characters \x and two
    // hex digits. A backslash is doubled, so text that already contains \n cannot be mistaken for
    // an escaped line feed. Bytes above 0x7f pass unchanged, which keeps UTF-8 readable.
    const Case cases[] = {
        {"plain text", "plain text"},   {"a\nb", "a\\nb"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},  {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"del\x7f", "del\\x7f"},        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        EXPECT_EQ(Backend::Logger::Escape(c.message), c.logged);
    }
}

TEST(AdminHostTest, OnlyNamesOfThisMachineCount) {
    struct Case {
        const char* host;
        bool loopback;
    };
    // A port may follow and letter case does not matter, but the name must match as a whole:
    // 127.0.0.1.evil.example only begins like a loopback address. After the closing bracket of an
    // IPv6 address, [::1]:743 is accepted and [::1]evil is not.
    for (const Case& c :
         {Case{"127.0.0.1", true}, Case{"127.0.0.1:8080", true}, Case{"127.1.2.3", true},
          Case{"localhost", true}, Case{"LocalHost:743", true}, Case{"[::1]", true},
          Case{"[::1]:743", true}, Case{"evil.example", false}, Case{"evil.example:8080", false},
          Case{"127.0.0.1.evil.example", false}, Case{"localhost.evil", false},
          Case{"10.0.0.7", false}, Case{"[::2]:80", false}, Case{"[::1]evil", false},
          Case{"", false}}) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(Backend::RequestHandler::IsLoopbackHost(c.host), c.loopback);
    }
}

}  // namespace
}  // namespace BackendTest
