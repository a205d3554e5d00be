// What no address can take alone: the body budget and its shares, the slots of slow bodies,
// and the memory of answers and files their peers do not read. Each flood comes from other
// addresses of this machine; a normal client on 127.0.0.1 is answered in full beside it, and
// the service's resident memory stays under a bound made of the limits set.
#include "PackagedPaths.h"
#include "backend/HttpServer.h"
#include "backend/Logger.h"
#include "tests/backend/BackendTestClient.h"
#include "tests/backend/SlowPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

namespace BackendTest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto BOUND = 20s;
// What the sanitizers (freed memory is held back a while) and this process's own clients
// add to the resident memory besides what the service holds.
constexpr std::size_t SLACK = 48u << 20;

Backend::ServiceOptions QuietOptions() {
    Backend::ServiceOptions options;
    options.logSink = [](std::string_view) {};
    options.connections.requestDeadline = 10 * BOUND;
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

// A connection from `source` that takes almost nothing of what comes: the answer to its
// request stays queued on the service.
int ConnectNotReading(int port, const std::string& source) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) return -1;
    const int window = 4096;
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(sock, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(sock, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// The status of the answer coming on `sock`, read without taking it; 0 when none comes.
int PeekStatus(int sock) {
    pollfd ready{sock, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(BOUND).count())) <= 0) {
        return 0;
    }
    char line[12] = {};
    const ssize_t got = ::recv(sock, line, sizeof line, MSG_PEEK | MSG_WAITALL);
    return got == sizeof line ? StatusOf(std::string(line, sizeof line)) : 0;
}

// The calls a game's client makes, each checked to come back whole: a creation, a signed
// read, a signed upload of about a megabyte and an unsigned typed-event upload.
void ExpectANormalClientAnswered(const std::string& baseUrl) {
    Client client(baseUrl);
    client.SetTimeout(static_cast<long>(BOUND.count()));
    const Player player = client.CreatePlayer("install-normal");
    ASSERT_FALSE(player.id.empty());
    const HttpResult bank = client.Get("bank", player);
    EXPECT_EQ(bank.status, 200) << bank.error;
    EXPECT_FALSE(Inner(bank).is_discarded()) << bank.body.substr(0, 200);
    ordered_json events = ordered_json::array();
    for (int i = 0; i < 64; ++i) {
        events.push_back({{"event_type", "e"}, {"parameters", {{"p", std::string(15000, 'p')}}}});
    }
    const HttpResult upload =
        client.Send("POST", "analytics_events", player, Client::Args({{"events", events}}));
    EXPECT_EQ(upload.status, 200) << upload.error << upload.body.substr(0, 200);
    EXPECT_FALSE(Inner(upload).is_discarded()) << upload.body.substr(0, 200);
    std::string records;
    for (int i = 0; i < 100; ++i)
        records += "{\"event\":\"e\",\"pad\":\"" + std::string(5000, 'x') + "\"}\n";
    const HttpResult typed = Http::Request("POST", client.Address("zembra-uat-events"), records);
    EXPECT_EQ(typed.status, 200) << typed.error << typed.body.substr(0, 200);
    EXPECT_EQ(typed.Body()["received"], 100) << typed.body.substr(0, 200);
}

struct HeldCase {
    const char* name;
    std::string target;    // {ID}: a known player's id
    std::size_t declared;  // each flood body's Content-Length
    std::size_t sent;      // what each sends of it before it stops
    bool unknownCaller;    // whose share the bodies count against
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldBodiesTest : public ::testing::TestWithParam<HeldCase> {};

// One address declares twice the whole budget in bodies, sending none or half of each: it
// holds at most its share, heads that send nothing are closed, and everyone else uploads.
TEST_P(HeldBodiesTest, OneAddressHoldsItsShareAndANormalClientIsAnswered) {
    const HeldCase& c = GetParam();
    Backend::ServiceOptions options = QuietOptions();
    options.connections.bodyBudgetBytes = 32u << 20;
    options.connections.perAddressBodyBytes = 8u << 20;
    options.connections.bodyStartDeadline = 2s;
    const Backend::ConnectionLimits& limits = options.connections;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    const Player flooder = Client(service.BaseUrl()).CreatePlayer("install-flood");
    std::string target = c.target;
    if (const std::size_t at = target.find("{ID}"); at != std::string::npos) {
        target.replace(at, 4, flooder.id);
    }
    const std::string head = "POST " + target +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: " +
                             std::to_string(c.declared) + "\r\n\r\n";
    const std::string part(c.sent, ' ');
    const std::size_t peers = 2 * limits.bodyBudgetBytes / c.declared;

    const std::size_t before = ResidentBytes();
    std::vector<int> flood;
    for (std::size_t i = 0; i < peers; ++i) {
        const int sock = ConnectFrom(service.Port(), "127.0.0.2");
        ASSERT_GE(sock, 0);
        EXPECT_TRUE(SendAll(sock, head + part)) << i;
        flood.push_back(sock);
    }
    const std::size_t share =
        c.unknownCaller ? limits.perAddressUnknownBodyBytes : limits.perAddressBodyBytes;
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(service.BufferedBodyBytes(), share);
    if (c.sent == 0) {
        EXPECT_EQ(service.BufferedBodyBytes(), 0u);
    }
    const std::size_t during = ResidentBytes();
    EXPECT_LT(during, before + share + SLACK)
        << (before >> 20) << " MB before, " << (during >> 20) << " MB with the flood";

    ExpectANormalClientAnswered(service.BaseUrl());
    if (c.sent == 0) {
        // Declaring a body holds a slot for a moment only.
        EXPECT_TRUE(WaitFor([&] { return service.OpenConnections() == 0; }))
            << service.OpenConnections() << " still open";
    }
    for (const int sock : flood)
        ::close(sock);
    EXPECT_TRUE(WaitFor([&] { return service.BufferedBodyBytes() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldBodiesTest,
    ::testing::Values(
        HeldCase{"TypedEventHeadsSendingNothing", "/zembra-uat-events", 2u << 20, 0, true},
        HeldCase{"PlayerHeadsSendingNothing", "/analytics_events?auth_player_id={ID}", 4u << 20, 0,
                 false},
        HeldCase{"TypedEventBodiesHalfSent", "/zembra-uat-events", 2u << 20, 1u << 20, true},
        HeldCase{"PlayerBodiesHalfSent", "/analytics_events?auth_player_id={ID}", 4u << 20,
                 2u << 20, false}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Sixteen addresses, each with as many connections as it may open, trickle player creations
// into every slot: a newcomer takes the place of the oldest of them, and is answered in full.
TEST(SlowBodiesTest, SixteenAddressesTricklingBodiesLeaveANormalClientAnswered) {
    Backend::ServiceOptions options = QuietOptions();
    options.connections.maxConnections = 64;
    options.connections.perAddressConnections = 16;
    options.connections.loopbackReserve = 2;
    options.connections.evictionGrace = 200ms;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    const std::string head =
        "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 60000\r\n\r\n";
    const std::size_t before = ResidentBytes();
    SlowPeers flood(service.Port(), 16 * options.connections.perAddressConnections, head, "{",
                    200ms, 3 * BOUND, 16);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() >= 64; }))
        << service.OpenConnections();
    std::this_thread::sleep_for(options.connections.evictionGrace + 200ms);
    EXPECT_LT(ResidentBytes(), before + SLACK);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ExpectANormalClientAnswered(service.BaseUrl());
    }
    const HttpResult file =
        Http::Request("GET", service.BaseUrl() + "files/city_racer/banner.png", "", HttpOptions{});
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body.size(),
              fs::file_size(fs::path(POLICE_BACKEND_CONTENT_DIR) / "files/city_racer/banner.png"));
    EXPECT_GE(service.EvictedConnections(), 1u);
    EXPECT_TRUE(flood.Dripping());
}

// A content folder with a 4 MB stage file of random bytes.
class BigFileContent {
public:
    static constexpr std::size_t SIZE = 4u << 20;
    static constexpr const char* PATH = "files/big/video.mp4";

    BigFileContent() {
        fs::copy(POLICE_BACKEND_CONTENT_DIR, Dir(), fs::copy_options::recursive);
        fs::create_directories(Dir() / "files" / "big");
        std::mt19937 random(7);
        m_bytes.resize(SIZE);
        for (char& byte : m_bytes)
            byte = static_cast<char>(random());
        std::ofstream(Dir() / PATH, std::ios::binary) << m_bytes;
    }
    fs::path Dir() const { return m_dir.Path() / "content"; }
    const std::string& Bytes() const { return m_bytes; }

private:
    TempDir m_dir;
    std::string m_bytes;
};

bool MakeTestCert(const fs::path& dir) {
    const fs::path script =
        fs::path(POLICE_TEST_FIXTURES_DIR) / ".." / ".." / "scripts" / "make-test-cert";
    const std::string command = "'" + script.string() + "' '" + dir.string() + "' >/dev/null 2>&1";
    return fs::exists(script) && std::system(command.c_str()) == 0;
}

// A TLS peer that sends its request and then reads nothing.
class SilentTlsPeer {
public:
    SilentTlsPeer(int port, const std::string& source) : m_sock(ConnectNotReading(port, source)) {
        gnutls_certificate_allocate_credentials(&m_credentials);
        gnutls_init(&m_session, GNUTLS_CLIENT);
        gnutls_set_default_priority(m_session);
        gnutls_credentials_set(m_session, GNUTLS_CRD_CERTIFICATE, m_credentials);
        if (m_sock < 0) return;
        gnutls_transport_set_int(m_session, m_sock);
        gnutls_handshake_set_timeout(m_session, 10000);
        int rc = 0;
        do {
            rc = gnutls_handshake(m_session);
        } while (rc < 0 && gnutls_error_is_fatal(rc) == 0);
        m_ok = rc == GNUTLS_E_SUCCESS;
    }
    bool Send(const std::string& request) {
        return m_ok && gnutls_record_send(m_session, request.data(), request.size()) ==
                           static_cast<ssize_t>(request.size());
    }
    ~SilentTlsPeer() {
        gnutls_deinit(m_session);
        gnutls_certificate_free_credentials(m_credentials);
        if (m_sock >= 0) ::close(m_sock);
    }
    SilentTlsPeer(const SilentTlsPeer&) = delete;
    SilentTlsPeer& operator=(const SilentTlsPeer&) = delete;
    bool Ok() const { return m_ok; }

private:
    int m_sock;
    gnutls_session_t m_session = nullptr;
    gnutls_certificate_credentials_t m_credentials = nullptr;
    bool m_ok = false;
};

class FilePeersTest : public ::testing::TestWithParam<bool> {};

// A hundred peers ask for a 4 MB file and read none of it: the file is sent from the disk, so
// they hold no copies of it, and a normal client gets it whole beside them.
TEST_P(FilePeersTest, PeersThatNeverReadAFileHoldNoCopiesOfIt) {
    const bool tls = GetParam();
    constexpr int PEERS = 100;
    BigFileContent content;
    TempDir certs;
    Backend::ServiceOptions options = QuietOptions();
    options.contentDir = content.Dir();
    if (tls) {
        if (!MakeTestCert(certs.Path())) GTEST_SKIP() << "could not make a test certificate";
        options.tlsCert = certs.Path() / "cert.pem";
        options.tlsKey = certs.Path() / "key.pem";
    }
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    const std::string request =
        std::string("GET /") + BigFileContent::PATH + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    // Connected first: what the handshakes cost both ends is not what is measured.
    std::vector<int> plain;
    std::vector<std::unique_ptr<SilentTlsPeer>> secure;
    for (int i = 0; i < PEERS; ++i) {
        if (tls) {
            secure.push_back(std::make_unique<SilentTlsPeer>(service.Port(), "127.0.0.2"));
            ASSERT_TRUE(secure.back()->Ok()) << i;
        } else {
            plain.push_back(ConnectNotReading(service.Port(), "127.0.0.2"));
            ASSERT_GE(plain.back(), 0);
        }
    }
    const std::size_t before = ResidentBytes();
    for (int i = 0; i < PEERS; ++i) {
        ASSERT_TRUE(tls ? secure[i]->Send(request) : SendAll(plain[i], request)) << i;
    }
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() >= PEERS; }));
    std::this_thread::sleep_for(500ms);  // each has its answer queued by now
    const std::size_t during = ResidentBytes();
    EXPECT_LT(during, before + BigFileContent::SIZE + SLACK)
        << (before >> 20) << " MB before, " << (during >> 20) << " MB with " << PEERS
        << " peers not reading";

    HttpOptions get;
    get.caFile = options.tlsCert.string();
    get.timeoutSeconds = static_cast<long>(BOUND.count());
    const HttpResult file = Http::Request("GET", service.BaseUrl() + BigFileContent::PATH, "", get);
    EXPECT_EQ(file.status, 200) << file.error;
    EXPECT_TRUE(file.body == content.Bytes()) << file.body.size() << " bytes";
    for (const int sock : plain)
        ::close(sock);
}

INSTANTIATE_TEST_SUITE_P(Transports, FilePeersTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Https" : "Http");
                         });

// Answers wait in memory until their peers read them: past an address's share a large read
// is answered 503, a change still gets its answer, and other addresses are served.
TEST(AnswerBudgetTest, AnswersNobodyReadsHoldAtMostTheirShare) {
    constexpr std::size_t BIG = 8u << 20;
    const std::string big(BIG, 'b');
    Backend::Logger log([](std::string_view) {});
    Backend::HttpServer server(log);
    Backend::HttpServerOptions options;
    options.limits.answerBudgetBytes = 24u << 20;
    options.limits.perAddressAnswerBytes = 12u << 20;
    options.maxBodyBytes = 1024;
    ASSERT_TRUE(server.Start(
        options,
        [&](const Backend::HttpCall&) {
            Backend::HttpAnswer answer{200, big};
            answer.headers.emplace_back("Content-Type", "text/plain");
            return answer;
        },
        [](const Backend::HttpCall&) { return false; }));
    const std::string get = "GET /big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string post = "POST /big HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";

    const std::size_t before = ResidentBytes();
    std::vector<int> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(ConnectNotReading(server.Port(), "127.0.0.2"));
        ASSERT_GE(peers.back(), 0);
        ASSERT_TRUE(SendAll(peers.back(), get));
    }
    // One fills the share; the others are told to come back.
    int held = 0;
    for (const int sock : peers) {
        const int status = PeekStatus(sock);
        if (status == 200) {
            ++held;
            continue;
        }
        const std::string answer = ReadAnswer(sock);
        EXPECT_EQ(StatusOf(answer), 503) << answer.substr(0, 100);
        EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos);
    }
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(WaitFor([&] { return server.BufferedAnswerBytes() == BIG; }))
        << server.BufferedAnswerBytes();
    const int change = ConnectNotReading(server.Port(), "127.0.0.2");
    ASSERT_TRUE(SendAll(change, post));
    EXPECT_TRUE(WaitFor([&] { return server.BufferedAnswerBytes() == 2 * BIG; }));
    EXPECT_LT(ResidentBytes(), before + options.limits.answerBudgetBytes + SLACK);

    const std::string whole = Exchange(server.Port(), "127.0.0.1", get);
    EXPECT_EQ(StatusOf(whole), 200);
    EXPECT_EQ(whole.size() - whole.find("\r\n\r\n") - 4, BIG);
    for (const int sock : peers)
        ::close(sock);
    ::close(change);
    EXPECT_TRUE(WaitFor([&] { return server.BufferedAnswerBytes() == 0; }));
    server.Stop();
}

}  // namespace
}  // namespace BackendTest
