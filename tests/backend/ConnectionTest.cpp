// What one peer can hold of the service's connections and memory, and how the service ends a
// connection: caps per address, room made for newcomers, the body budget, lingering closes,
// keep-alive, the listening socket and TLS versions.
#include "PackagedPaths.h"
#include "tests/backend/BackendTestClient.h"
#include "tests/backend/SlowPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace BackendTest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto BOUND = 20s;

const std::string SLOW_HEAD = "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

Backend::ServiceOptions QuietOptions() {
    Backend::ServiceOptions options;
    options.logSink = [](std::string_view) {};
    return options;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds bound = BOUND) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

const std::string ADMIN_GET = "GET /_admin/faults HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
// Any answer will do: it shows the service took the connection and read the request.
const std::string PLAIN_GET = "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

struct FloodCase {
    const char* name;
    std::string floodSource;  // where the flood comes from
    unsigned sources;         // how many addresses it uses (1: floodSource alone)
};

void PrintTo(const FloodCase& c, std::ostream* os) {
    *os << c.name;
}

class FloodTest : public ::testing::TestWithParam<FloodCase> {};

// One address past its cap, or every slot taken by unfinished heads: a peer from elsewhere is
// still answered, and this machine's admin calls too.
TEST_P(FloodTest, OthersAndAdminCallsAreAnsweredBesideIt) {
    const FloodCase& c = GetParam();
    Backend::ServiceOptions options = QuietOptions();
    options.connections.maxConnections = 32;
    options.connections.perAddressConnections = 8;
    options.connections.loopbackReserve = 2;
    options.connections.requestDeadline = 10 * BOUND;
    options.connections.evictionGrace = 200ms;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));

    SlowPeers flood(service.Port(), 60, SLOW_HEAD, "abc", 500ms, 3 * BOUND, c.sources,
                    c.floodSource);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() >= 8; }));
    // The flood's slots are past their grace: an admin call may close one of them.
    std::this_thread::sleep_for(options.connections.evictionGrace + 100ms);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::size_t openBefore = service.OpenConnections();
        const std::size_t evictedBefore = service.EvictedConnections();
        EXPECT_EQ(StatusOf(Exchange(service.Port(), "127.0.0.77", PLAIN_GET)), 401);
        // From this machine the flood shares the admin's reserve: its late connects must not
        // close an admin call whose head is not read yet.
        const int admin = ConnectFrom(service.Port(), "127.0.0.1");
        ASSERT_GE(admin, 0);
        std::this_thread::sleep_for(20ms);  // taken before the late ones
        std::vector<int> late;
        for (int k = 0; k < 3; ++k)
            late.push_back(ConnectFrom(service.Port(), "127.0.0.1"));
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(SendAll(admin, ADMIN_GET));
        EXPECT_EQ(StatusOf(ReadAnswer(admin)), 200);
        ::close(admin);
        for (const int sock : late)
            if (sock >= 0) ::close(sock);
        // Until the service has seen this round's closes their reserve slots are still taken,
        // and the next admin call would find the reserve full of young heads.
        const auto settled = [&] {
            const std::size_t evicted = service.EvictedConnections() - evictedBefore;
            return service.OpenConnections() + evicted <= openBefore;
        };
        EXPECT_TRUE(WaitFor(settled))
            << service.OpenConnections() << " open, " << openBefore << " before the round";
    }
    // The late sockets' closes reach the service a moment after ours.
    EXPECT_TRUE(WaitFor([&] { return service.OpenConnections() <= 32u + 2u + 1u; }))
        << service.OpenConnections();
}

INSTANTIATE_TEST_SUITE_P(Cases, FloodTest,
                         ::testing::Values(FloodCase{"OneOtherAddress", "127.0.0.2", 1},
                                           FloodCase{"ThisMachinesAdminAddress", "127.0.0.1", 1},
                                           FloodCase{"ManyAddressesFillingTheService", "", 16}),
                         [](const ::testing::TestParamInfo<FloodCase>& info) {
                             return std::string(info.param.name);
                         });

// Bodies sent at a steady rate: 4 KB to each socket every 50 ms, from one thread, until the
// body is all sent or the senders stop.
class SteadySenders {
public:
    SteadySenders(int port, std::size_t count, const std::string& head, std::size_t bodyBytes) {
        for (std::size_t i = 0; i < count; ++i) {
            const int sock = ConnectFrom(port, "");
            if (sock >= 0 && SendAll(sock, head)) m_sockets.push_back(sock);
        }
        m_thread = std::thread([this, bodyBytes] {
            const std::string chunk(4096, ' ');
            for (std::size_t sent = 0; sent + chunk.size() < bodyBytes && !m_stop;
                 sent += chunk.size()) {
                std::size_t open = 0;
                for (const int sock : m_sockets) {
                    open +=
                        ::send(sock, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0;
                }
                m_open = open;
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~SteadySenders() {
        m_stop = true;
        m_thread.join();
        for (const int sock : m_sockets)
            ::close(sock);
    }
    SteadySenders(const SteadySenders&) = delete;
    SteadySenders& operator=(const SteadySenders&) = delete;
    std::size_t Opened() const { return m_sockets.size(); }
    // Those whose last chunk went.
    std::size_t Open() const { return m_open; }

private:
    std::vector<int> m_sockets;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_open{0};
    std::thread m_thread;
};

// A full service closes its oldest unfinished head for a newcomer, and as well the oldest
// body coming slower than the minimum rate; a body coming at a fair rate is never closed for
// one, and past those the newcomer is refused.
TEST(EvictionTest, TheOldestUnfinishedHeadOrSlowBodyMakesRoomButAFairBodyDoesNot) {
    Backend::ServiceOptions options = QuietOptions();
    options.connections.maxConnections = 16;
    options.connections.loopbackReserve = 0;
    options.connections.requestDeadline = 10 * BOUND;
    options.connections.bodyStartDeadline = 10 * BOUND;
    options.connections.evictionGrace = 1s;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    const Player player = Client(service.BaseUrl()).CreatePlayer();
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 0; }));

    auto oldest =
        std::make_unique<SlowPeers>(service.Port(), 8, SLOW_HEAD, "abc", 500ms, 3 * BOUND);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 8; }));
    std::this_thread::sleep_for(options.connections.evictionGrace + 100ms);
    auto newer = std::make_unique<SlowPeers>(service.Port(), 8, SLOW_HEAD, "abc", 500ms, 3 * BOUND);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 16; }));
    EXPECT_EQ(StatusOf(Exchange(service.Port(), "", PLAIN_GET)), 401);
    EXPECT_TRUE(oldest->WaitOpenAtMost(7, BOUND)) << "the oldest head was not closed";
    EXPECT_EQ(newer->Open(), 8u);
    oldest.reset();
    newer.reset();
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 0; }));

    // 4 slow bodies first, then 12 at a fair rate.
    SlowPeers slow(service.Port(), 4,
                   "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "Content-Length: 5000\r\n\r\n",
                   "a", 500ms, 3 * BOUND);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 4; }));
    SteadySenders fair(service.Port(), 12,
                       "POST /analytics_events?auth_player_id=" + player.id +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                           "Content-Length: 4000000\r\n\r\n",
                       4000000);
    ASSERT_EQ(fair.Opened(), 12u);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 16; }));
    std::this_thread::sleep_for(2 * options.connections.evictionGrace);
    // Held open, and younger than the grace, each newcomer keeps the slot it took.
    std::vector<int> newcomers;
    for (int i = 0; i < 4; ++i) {
        newcomers.push_back(ConnectFrom(service.Port(), ""));
        ASSERT_GE(newcomers.back(), 0);
    }
    EXPECT_TRUE(slow.WaitOpenAtMost(0, BOUND)) << slow.Open() << " slow bodies still open";
    EXPECT_EQ(StatusOf(Exchange(service.Port(), "", PLAIN_GET)), 0);
    EXPECT_GE(service.RefusedConnections(), 1u);
    for (const int sock : newcomers) {
        EXPECT_TRUE(SendAll(sock, PLAIN_GET));
        EXPECT_EQ(StatusOf(ReadAnswer(sock)), 401);
        ::close(sock);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fair.Open(), 12u);
}

// A full service whose unfinished heads are all younger than the grace period closes none of
// them for a newcomer: each may be a call whose head is simply not read yet.
TEST(EvictionTest, HeadsYoungerThanTheGraceAreNotClosedForANewcomer) {
    Backend::ServiceOptions options = QuietOptions();
    options.connections.maxConnections = 8;
    options.connections.loopbackReserve = 0;
    options.connections.requestDeadline = 10 * BOUND;
    options.connections.evictionGrace = 10 * BOUND;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));

    SlowPeers young(service.Port(), 8, SLOW_HEAD, "abc", 500ms, 3 * BOUND);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 8; }));
    EXPECT_EQ(StatusOf(Exchange(service.Port(), "", PLAIN_GET)), 0);
    EXPECT_GE(service.RefusedConnections(), 1u);
    std::this_thread::sleep_for(1s);  // two drips: a closed one would show by now
    EXPECT_EQ(young.Open(), 8u);
}

// Bodies being read count against one budget by their declared lengths: past it a request
// is answered 503 from its head, so a crowd of unfinished uploads holds a bounded amount.
TEST(BodyBudgetTest, UnfinishedBodiesPastTheBudgetAreRefusedAndMemoryStaysBounded) {
    constexpr std::size_t BODY = 1u << 20;
    constexpr std::size_t BUDGET = 8u << 20;
    constexpr int PEERS = 40;
    Backend::ServiceOptions options = QuietOptions();
    options.connections.bodyBudgetBytes = BUDGET;
    options.connections.requestDeadline = 10 * BOUND;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    const Player player = Client(service.BaseUrl()).CreatePlayer();
    const std::string head = "POST /analytics_events?auth_player_id=" + player.id +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: " +
                             std::to_string(BODY) + "\r\n\r\n";
    const std::string part(BODY - 1, ' ');

    const std::size_t before = ResidentBytes();
    std::vector<int> socks;
    int refused = 0;
    const auto answered = [](int sock, int ms) {
        pollfd ready{sock, POLLIN, 0};
        return ::poll(&ready, 1, ms) > 0;
    };
    for (int i = 0; i < PEERS; ++i) {
        const int sock = ConnectFrom(service.Port(), "127.0.2." + std::to_string(i + 1));
        ASSERT_GE(sock, 0);
        SendAll(sock, head);
        bool refusedNow = answered(sock, 200);
        if (!refusedNow) {
            // The next head is only judged once the server has taken this body's bytes, and a
            // refusal that came later than the look above still counts as one.
            const bool sent = SendAll(sock, part);
            const std::size_t held = (socks.size() + 1) * BODY;
            ASSERT_TRUE(
                WaitFor([&] { return answered(sock, 0) || service.BufferedBodyBytes() >= held; }));
            refusedNow = answered(sock, 0);
            if (!refusedNow) {
                EXPECT_TRUE(sent);
            }
        }
        if (refusedNow) {
            EXPECT_EQ(StatusOf(ReadAnswer(sock)), 503);
            ++refused;
            ::close(sock);
        } else {
            socks.push_back(sock);
        }
    }
    EXPECT_EQ(socks.size(), BUDGET / BODY);
    EXPECT_EQ(refused, PEERS - static_cast<int>(BUDGET / BODY));
    // The refused ones are closed (the server sees that a moment later).
    EXPECT_TRUE(WaitFor([&] { return service.OpenConnections() <= socks.size(); }))
        << service.OpenConnections();
    const std::size_t during = ResidentBytes();
    EXPECT_LT(during, before + BUDGET + (32u << 20))
        << (before >> 20) << " MB before, " << (during >> 20) << " MB with the bodies";
    for (const int sock : socks)
        ::close(sock);
    EXPECT_TRUE(WaitFor([&] { return service.OpenConnections() == 0; }));
    EXPECT_TRUE(WaitFor([&] { return service.BufferedBodyBytes() == 0; }));
}

struct LimitCase {
    const char* name;
    std::string target;  // {ID} is the known player's id
    bool tooLarge;       // 413 from the head alone
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class CallerLimitTest : public ServiceFixture, public ::testing::WithParamInterface<LimitCase> {};

// Until the head names a known player, a request may bring a small body only.
TEST_P(CallerLimitTest, ABodyPastTheUnknownCallersLimitIsRefusedFromTheHead) {
    const LimitCase& c = GetParam();
    const Player player = m_client.CreatePlayer();
    std::string target = c.target;
    if (const std::size_t at = target.find("{ID}"); at != std::string::npos) {
        target.replace(at, 4, player.id);
    }
    const std::string body(256 * 1024, ' ');
    const std::string answer =
        Exchange(m_service.Port(), "",
                 "POST " + target +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     "Expect: 100-continue\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n");
    if (c.tooLarge) {
        EXPECT_EQ(StatusOf(answer), 413) << answer.substr(0, 80);
    } else {
        EXPECT_EQ(answer.rfind("HTTP/1.1 100", 0), 0u) << answer.substr(0, 80);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CallerLimitTest,
    ::testing::Values(LimitCase{"PlayerCreation", "/users", true},
                      LimitCase{"NoPlayerId", "/analytics_events", true},
                      LimitCase{"UnknownPlayer", "/analytics_events?auth_player_id=nobody", true},
                      LimitCase{"AdminCall", "/_admin/faults", true},
                      LimitCase{"KnownPlayer", "/analytics_events?auth_player_id={ID}", false}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

bool MakeTestCert(const fs::path& dir) {
    const fs::path script =
        fs::path(POLICE_TEST_FIXTURES_DIR) / ".." / ".." / "scripts" / "make-test-cert";
    const std::string command = "'" + script.string() + "' '" + dir.string() + "' >/dev/null 2>&1";
    return fs::exists(script) && std::system(command.c_str()) == 0;
}

// A client that sends its whole body without waiting for "100 Continue" reads the 413: the
// service drains what is still coming instead of resetting the connection under it.
TEST(LingerTest, AClientSendingFiveMegabytesWithoutWaitingReadsThe413) {
    TempDir dir;
    if (!MakeTestCert(dir.Path())) GTEST_SKIP() << "could not make a test certificate";
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        Backend::ServiceOptions options = QuietOptions();
        if (tls) {
            options.tlsCert = dir.Path() / "cert.pem";
            options.tlsKey = dir.Path() / "key.pem";
        }
        Backend::Service service;
        ASSERT_TRUE(service.Start(options));
        HttpOptions send;
        send.caFile = options.tlsCert.string();
        send.headers = {"Expect:"};  // the body goes at once
        send.timeoutSeconds = static_cast<long>(BOUND.count());
        const std::string body(5u << 20, ' ');
        int read413 = 0;
        for (int i = 0; i < 20; ++i) {
            const HttpResult result =
                Http::Request("POST", service.BaseUrl() + "users", body, send);
            if (result.status == 413) ++read413;
        }
        EXPECT_EQ(read413, 20);
    }
}

// Heads right under the limit still leave room for an answer.
TEST(HeadRoomTest, EveryHeadUpToTheLimitGetsAnAnswer) {
    Backend::Service service;
    ASSERT_TRUE(service.Start(QuietOptions()));
    const std::string start = "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
    for (std::size_t size = 65000; size <= 65536; size += 5) {
        const std::string head = start + std::string(size - start.size() - 4, 'p') + "\r\n\r\n";
        ASSERT_EQ(head.size(), size);
        const std::string answer = Exchange(service.Port(), "", head);
        const int status = StatusOf(answer);
        EXPECT_TRUE(status == 401 || status == 431) << size << ": " << answer.substr(0, 60);
        if (status == 431) {
            const std::size_t bodyStart = answer.find("\r\n\r\n");
            EXPECT_EQ(json::parse(answer.substr(bodyStart + 4), nullptr, false)["status"], 431)
                << size;
        }
    }
}

struct HeadCase {
    const char* name;
    std::string head;  // after the request line and Host
    int status;
};

void PrintTo(const HeadCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderNameTest : public ServiceFixture, public ::testing::WithParamInterface<HeadCase> {};

// A space before the colon makes another header name; taken as it stands, a chunked body
// would pass for one with no transfer coding.
TEST_P(HeaderNameTest, ASpaceBeforeTheColonIsRefused) {
    const HeadCase& c = GetParam();
    const std::string answer =
        Exchange(m_service.Port(), "", "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\n" + c.head);
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 80);
    EXPECT_TRUE(m_service.Data().Players().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderNameTest,
    ::testing::Values(
        HeadCase{"SpacedTransferEncoding",
                 "Content-Type: application/json\r\nTransfer-Encoding : chunked\r\n\r\n"
                 "2\r\n{}\r\n0\r\n\r\n",
                 400},
        HeadCase{"TabbedTransferEncoding",
                 "Content-Type: application/json\r\nTransfer-Encoding\t: chunked\r\n\r\n"
                 "2\r\n{}\r\n0\r\n\r\n",
                 400},
        HeadCase{"PlainTransferEncoding",
                 "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "2\r\n{}\r\n0\r\n\r\n",
                 411}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

struct FormCase {
    const char* name;
    std::string request;
    int status;
    std::string header;  // a line the answer's head carries; empty: none looked for
    bool body;           // whether a body follows the head
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestFormTest : public ServiceFixture, public ::testing::WithParamInterface<FormCase> {};

// (A HEAD asks for the connection to close after it: its answer says a length and brings no
// body, so the end of the connection is where the answer ends.)

// HEAD is answered as its GET without the body, a 405 names the methods the path takes, and a
// request whose line or Host the service cannot take as meant is refused with 400.
TEST_P(RequestFormTest, IsAnsweredAsHttpSays) {
    const FormCase& c = GetParam();
    const std::string answer = Exchange(m_service.Port(), "", c.request);
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 200);
    const std::size_t headEnd = answer.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << answer.substr(0, 200);
    const std::string head = answer.substr(0, headEnd + 2);
    if (!c.header.empty()) {
        EXPECT_NE(head.find("\r\n" + c.header + "\r\n"), std::string::npos) << head;
    }
    EXPECT_EQ(answer.size() > headEnd + 4, c.body) << answer.substr(0, 200);
    if (c.status >= 400 && c.body) {
        EXPECT_EQ(json::parse(answer.substr(headEnd + 4), nullptr, false)["status"], c.status);
    }
}

const std::string BANNER_LENGTH = std::to_string(
    fs::file_size(fs::path(POLICE_BACKEND_CONTENT_DIR) / "files/city_racer/banner.png"));

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFormTest,
    ::testing::Values(
        FormCase{"HeadOfAStageFile",
                 "HEAD /files/city_racer/banner.png HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
                 "close\r\n\r\n",
                 200, "Content-Length: " + BANNER_LENGTH, false},
        FormCase{"GetOfAStageFile",
                 "GET /files/city_racer/banner.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 200,
                 "Content-Length: " + BANNER_LENGTH, true},
        FormCase{"HeadOfAnAdminRead",
                 "HEAD /_admin/faults HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                 200, "Content-Type: application/json", false},
        FormCase{"HeadOfASignedReadUnsigned",
                 "HEAD /bank HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 401, "",
                 false},
        FormCase{"DeleteOfARead", "DELETE /bank HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405,
                 "Allow: GET, HEAD", true},
        FormCase{"PatchOfAPlayer",
                 "PATCH /users/p1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405,
                 "Allow: GET, HEAD, PUT", true},
        FormCase{"GetOfTheCreation", "GET /users HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405,
                 "Allow: POST", true},
        FormCase{"PostOfAStageFile",
                 "POST /files/city_racer/banner.png HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Length: 0\r\n\r\n",
                 405, "Allow: GET, HEAD", true},
        FormCase{"PutOfTheFaultSwitches",
                 "PUT /_admin/faults HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405,
                 "Allow: GET, HEAD, POST, DELETE", true},
        FormCase{"TwoHosts", "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: example.com\r\n\r\n",
                 400, "", true},
        FormCase{"AMethodThatIsNoToken", "G@T /bank HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, "",
                 true},
        FormCase{"ControlCharactersForAMethod",
                 "\x01\x02\x03 /bank HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, "", true},
        FormCase{"ARequestLineOfOneWord", "GARBAGE\r\n\r\n", 400, "Connection: close", true},
        FormCase{"EmptyLinesThenOneWord", "\r\n\r\nGET\r\n\r\n", 400, "", true},
        FormCase{"ATlsHelloOnPlainHttp", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc", 9),
                 400, "", true},
        FormCase{"EmptyLinesBeforeARequest", "\r\nGET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                 401, "", true}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// Answers keep their connection for the next request; a refused body's connection ends.
TEST(KeepAliveTest, AConnectionServesRequestAfterRequestUntilABodyIsRefused) {
    Backend::Service service;
    ASSERT_TRUE(service.Start(QuietOptions()));
    const int sock = ConnectFrom(service.Port(), "");
    ASSERT_GE(sock, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(SendAll(sock, PLAIN_GET));
        const std::string answer = ReadAnswer(sock);
        EXPECT_EQ(StatusOf(answer), 401);
        EXPECT_EQ(answer.find("Connection: close"), std::string::npos);
    }
    ASSERT_TRUE(SendAll(sock,
                        "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                        "application/json\r\nContent-Length: 10000000\r\n\r\n"));
    const std::string refused = ReadAnswer(sock);
    EXPECT_EQ(StatusOf(refused), 413);
    EXPECT_NE(refused.find("Connection: close"), std::string::npos);
    char byte = 0;
    EXPECT_LE(::recv(sock, &byte, 1, 0), 0) << "the connection stayed open";
    ::close(sock);
}

bool HasIpv6Loopback() {
    const int sock = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (sock < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(sock);
    return ok;
}

TEST(DualStackTest, ListeningOnEveryAddressAnswersIpv4AndIpv6) {
    if (!HasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback here";
    Backend::ServiceOptions options = QuietOptions();
    options.host = "::";
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    for (const char* target : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(StatusOf(Exchange(service.Port(), "", ADMIN_GET, target)), 200);
    }
}

// The TLS version the handshake settles on, 0 when the service refuses it.
int HandshakeWith(int port, const char* priorities) {
    const int sock = ConnectFrom(port, "");
    if (sock < 0) return 0;
    gnutls_session_t session = nullptr;
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_certificate_allocate_credentials(&credentials);
    gnutls_init(&session, GNUTLS_CLIENT);
    const char* error = nullptr;
    int version = 0;
    if (gnutls_priority_set_direct(session, priorities, &error) == GNUTLS_E_SUCCESS) {
        gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials);
        gnutls_transport_set_int(session, sock);
        gnutls_handshake_set_timeout(session, 10000);
        int rc = 0;
        do {
            rc = gnutls_handshake(session);
        } while (rc < 0 && gnutls_error_is_fatal(rc) == 0);
        if (rc == GNUTLS_E_SUCCESS)
            version = static_cast<int>(gnutls_protocol_get_version(session));
    }
    gnutls_deinit(session);
    gnutls_certificate_free_credentials(credentials);
    ::close(sock);
    return version;
}

struct TlsCase {
    const char* name;
    const char* priorities;
    int version;  // 0: refused
};

void PrintTo(const TlsCase& c, std::ostream* os) {
    *os << c.name;
}

class TlsVersionTest : public ::testing::TestWithParam<TlsCase> {};

TEST_P(TlsVersionTest, OnlyTls12AndNewerAreSpokenWithAeadCiphers) {
    const TlsCase& c = GetParam();
    TempDir dir;
    if (!MakeTestCert(dir.Path())) GTEST_SKIP() << "could not make a test certificate";
    Backend::ServiceOptions options = QuietOptions();
    options.tlsCert = dir.Path() / "cert.pem";
    options.tlsKey = dir.Path() / "key.pem";
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    EXPECT_EQ(HandshakeWith(service.Port(), c.priorities), c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsVersionTest,
    ::testing::Values(TlsCase{"Tls10", "NORMAL:-VERS-ALL:+VERS-TLS1.0:%COMPAT", 0},
                      TlsCase{"Tls11", "NORMAL:-VERS-ALL:+VERS-TLS1.1:%COMPAT", 0},
                      TlsCase{"Tls12", "NORMAL:-VERS-ALL:+VERS-TLS1.2", GNUTLS_TLS1_2},
                      // Only the AEAD ciphers: a client offering CBC alone finds none.
                      TlsCase{"Tls12CbcOnly",
                              "NORMAL:-VERS-ALL:+VERS-TLS1.2:-CIPHER-ALL:+AES-128-CBC:"
                              "+AES-256-CBC:-MAC-ALL:+SHA1:+SHA256:+SHA384",
                              0},
                      TlsCase{"Tls12GcmOnly",
                              "NORMAL:-VERS-ALL:+VERS-TLS1.2:-CIPHER-ALL:+AES-128-GCM",
                              GNUTLS_TLS1_2},
                      TlsCase{"Tls13", "NORMAL:-VERS-ALL:+VERS-TLS1.3", GNUTLS_TLS1_3}),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace BackendTest
