// The service under peers that hold connections open, send floods or never finish.
#include "PackagedPaths.h"
#include "tests/backend/BackendTestClient.h"
#include "tests/backend/SlowPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace BackendTest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t SLOW_PEERS = 1000;
// Every wait below is a bound against a hang, far above what the step takes.
constexpr auto BOUND = 20s;

const std::string SLOW_HEAD = "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";

Backend::ServiceOptions QuietOptions() {
    Backend::ServiceOptions options;
    options.logSink = [](std::string_view) {};
    return options;
}

bool MakeTestCert(const fs::path& dir) {
    const fs::path script =
        fs::path(POLICE_TEST_FIXTURES_DIR) / ".." / ".." / "scripts" / "make-test-cert";
    const std::string command = "'" + script.string() + "' '" + dir.string() + "' >/dev/null 2>&1";
    return fs::exists(script) && std::system(command.c_str()) == 0;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds bound = BOUND) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

int Connect(int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sock >= 0 &&
        ::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

struct SlowCase {
    const char* name;
    bool tls;
    std::string opening;  // what each slow peer sends first
    std::string drip;     // then a byte of this every half second
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowPeersTest : public ::testing::TestWithParam<SlowCase> {};

// Slow peers cost the server a socket each, not a thread: others are served beside them, the
// admin calls included.
TEST_P(SlowPeersTest, ANormalClientIsAnsweredBesideAThousandOfThem) {
    const SlowCase& c = GetParam();
    if (!SlowPeers::RaiseFileLimit(2 * SLOW_PEERS + 512)) {
        GTEST_SKIP() << "the open-file limit is too low for both ends of the slow peers";
    }
    TempDir dir;
    Backend::ServiceOptions options = QuietOptions();
    // A handshake's trickle is no activity to the library: on a busy machine the twenty calls
    // below can outlast the usual idle time, and the peers would be closed before they are
    // counted.
    options.connections.idleSeconds = static_cast<unsigned>(3 * BOUND.count());
    if (c.tls) {
        if (!MakeTestCert(dir.Path())) GTEST_SKIP() << "could not make a test certificate";
        options.tlsCert = dir.Path() / "cert.pem";
        options.tlsKey = dir.Path() / "key.pem";
    }
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    Client client(service.BaseUrl(), options.tlsCert.string());
    client.SetTimeout(static_cast<long>(BOUND.count()));
    const Player player = client.CreatePlayer();

    SlowPeers peers(service.Port(), SLOW_PEERS, c.opening, c.drip, std::chrono::milliseconds(500),
                    std::chrono::seconds(30), 8);
    ASSERT_EQ(peers.Opened(), SLOW_PEERS);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() >= SLOW_PEERS; }))
        << service.OpenConnections() << " open";

    for (int i = 0; i < 20; ++i) {
        const HttpResult bank = client.Get("bank", player);
        ASSERT_EQ(bank.status, 200) << "request " << i << ": " << bank.error;
    }
    HttpOptions admin;
    admin.caFile = options.tlsCert.string();
    admin.timeoutSeconds = static_cast<long>(BOUND.count());
    const HttpResult faults = Http::Request("GET", client.Address("_admin/faults"), "", admin);
    EXPECT_EQ(faults.status, 200) << faults.error;
    EXPECT_TRUE(peers.Dripping());
    EXPECT_GE(service.OpenConnections(), SLOW_PEERS) << "they were served beside, not cut off";
    EXPECT_EQ(service.RefusedConnections(), 0u);
    peers.Stop();
    service.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlowPeersTest,
    ::testing::Values(SlowCase{"HttpHeadsTrickling", false, SLOW_HEAD, "abcdefgh"},
                      // A TLS record header announcing a ClientHello that never comes whole.
                      SlowCase{"TlsHandshakesNeverFinishing", true,
                               std::string("\x16\x03\x01\x00\xc8", 5), std::string("\x01", 1)}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

TEST(ConnectionCapTest, ConnectionsPastTheCapAreClosedAtOnceNotQueued) {
    Backend::ServiceOptions options = QuietOptions();
    options.connections.maxConnections = 16;
    options.connections.loopbackReserve = 0;
    // Not under test: however long the steps take under load, it must not end a held peer.
    options.connections.requestDeadline = 10 * BOUND;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    Client client(service.BaseUrl());
    client.SetTimeout(static_cast<long>(BOUND.count()));
    const Player player = client.CreatePlayer();
    // The client's connection counts until the server has seen it close; still counted, it
    // would take a held peer's place.
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 0; }))
        << service.OpenConnections() << " open";

    // Past their heads, sending bodies: a full service makes room only by closing an
    // unfinished head, so with none of those the newcomers go.
    const std::string sending =
        "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: 5000\r\n\r\n";
    auto held = std::make_unique<SlowPeers>(service.Port(), 16, sending, "abc",
                                            std::chrono::milliseconds(500), 3 * BOUND);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 16; }));
    SlowPeers extra(service.Port(), 8, SLOW_HEAD, "abc");
    EXPECT_TRUE(extra.WaitOpenAtMost(0, BOUND)) << extra.Open() << " past the cap still open";
    EXPECT_GE(service.RefusedConnections(), 8u);
    EXPECT_TRUE(held->Dripping());
    EXPECT_EQ(held->Open(), 16u) << "those within the cap keep their connections";

    held.reset();
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() == 0; }))
        << service.OpenConnections() << " open";
    EXPECT_EQ(client.Get("bank", player).status, 200);
}

TEST(RequestDeadlineTest, APeerThatNeverFinishesItsRequestIsCutOff) {
    Backend::ServiceOptions options = QuietOptions();
    options.connections.requestDeadline = 300ms;
    Backend::Service service;
    ASSERT_TRUE(service.Start(options));
    struct Case {
        const char* name;
        std::string opening;
    };
    const Case cases[] = {
        {"Head", SLOW_HEAD},
        {"Body",
         "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
         "application/json\r\nContent-Length: 100000\r\n\r\n{\"install_id\": \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each byte comes well inside the idle time-out: only the deadline can end them.
        SlowPeers peers(service.Port(), 4, c.opening, "abc", 50ms);
        EXPECT_TRUE(peers.WaitOpenAtMost(0, BOUND)) << peers.Open() << " still open";
        EXPECT_TRUE(peers.Dripping());
    }
    EXPECT_TRUE(service.Data().Players().empty());
}

// Stop cuts off peers that are still sending rather than waiting for them.
TEST(StopTest, StopReturnsWhilePeersAreStillTrickling) {
    Backend::Service service;
    ASSERT_TRUE(service.Start(QuietOptions()));
    SlowPeers peers(service.Port(), 50, SLOW_HEAD, "abc", 200ms, BOUND);
    ASSERT_TRUE(WaitFor([&] { return service.OpenConnections() >= 50; }));
    service.Stop();
    EXPECT_TRUE(peers.Dripping()) << "Stop waited until the peers gave up";
    EXPECT_TRUE(peers.WaitOpenAtMost(0, BOUND)) << "every connection is closed";
}

fs::path ServiceProgram() {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    return self.parent_path().parent_path() / "backend" / "police-backend";
}

TEST(StopTest, SigtermEndsTheProgramWhilePeersAreStillTrickling) {
    const fs::path program = ServiceProgram();
    if (!fs::exists(program)) GTEST_SKIP() << "police-backend is not built beside the tests";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program.string(), "--port", "0"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[256] = {};
    const bool gotLine = std::fgets(line, sizeof line, stream) != nullptr;
    fclose(stream);
    int port = 0;
    if (gotLine) std::sscanf(line, "http://127.0.0.1:%d/", &port);

    if (port > 0) {
        SlowPeers peers(port, 50, SLOW_HEAD, "abc", 200ms, BOUND);
        EXPECT_EQ(peers.Opened(), 50u);
        kill(pid, SIGTERM);
        int status = 0;
        pid_t done = 0;
        while (peers.Dripping() && (done = waitpid(pid, &status, WNOHANG)) == 0)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(done, pid) << "the program waited until the peers gave up";
        if (done == pid) {
            EXPECT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    } else {
        ADD_FAILURE() << "police-backend printed no address";
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct HeadCase {
    const char* name;
    std::string request;
    int status;
};

void PrintTo(const HeadCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

class HeadLimitTest : public ServiceFixture, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HeadLimitTest, AHeadPastTheConnectionMemoryIsRefused) {
    const HeadCase& c = GetParam();
    const std::string answer = Http::Raw(m_service.Port(), c.request);
    EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << answer.substr(0, 80);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadLimitTest,
    ::testing::Values(HeadCase{"ManyHeaderLines",
                               "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                   Repeat("X-Pad: " + std::string(100, 'a') + "\r\n", 2000) +
                                   "\r\n",
                               431},
                      HeadCase{"OneLongHeader",
                               "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " +
                                   std::string(200000, 'a') + "\r\n\r\n",
                               431},
                      HeadCase{"RequestLineWithoutAnEnd", "GET /" + std::string(200000, 'a'), 414}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

// The flood is cut off at the connection's memory limit: neither the flood nor what the
// server kept of it stays in memory.
TEST(HeaderFloodTest, TwoHundredMegabytesOfHeadersLeaveTheMemoryWhereItWas) {
    Backend::Service service;
    ASSERT_TRUE(service.Start(QuietOptions()));
    const std::string lines = Repeat("X-Flood: " + std::string(1000, 'f') + "\r\n", 64);
    const auto flood = [&](std::size_t bytes) {
        const int sock = Connect(service.Port());
        if (sock < 0) return std::size_t{0};
        const std::string head = "GET /bank HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ::send(sock, head.data(), head.size(), MSG_NOSIGNAL);
        std::size_t sent = 0;
        while (sent < bytes) {
            const ssize_t n = ::send(sock, lines.data(), lines.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(sock);
        return sent;
    };
    flood(1 << 20);  // the first one sets up what every later connection reuses
    const std::size_t before = ResidentBytes();
    constexpr std::size_t FLOOD = 200u << 20;
    const std::size_t sent = flood(FLOOD);
    EXPECT_LT(sent, FLOOD) << "the server took the whole flood";
    const std::size_t after = ResidentBytes();
    EXPECT_LT(after, before + (8u << 20))
        << "resident " << (before >> 20) << " MB before, " << (after >> 20) << " MB after";
    EXPECT_EQ(Client(service.BaseUrl()).CreatePlayer().key.size(), 64u);
}

// Sends `head`, then one body byte every 50 ms until the server answers or closes; returns the
// answer, empty when none came within the bound. A server that reads the body before it
// answers never answers here.
std::string AnswerWhileTrickling(int port, const std::string& head) {
    const int sock = Connect(port);
    if (sock < 0) return {};
    timeval timeout{};
    timeout.tv_usec = 50000;
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::send(sock, head.data(), head.size(), MSG_NOSIGNAL);
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + BOUND;
    while (std::chrono::steady_clock::now() < deadline) {
        char buffer[4096];
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || !answer.empty()) break;
        if (::send(sock, "x", 1, MSG_NOSIGNAL) < 0) break;
    }
    ::close(sock);
    return answer;
}

// A declared length past the limit is refused from the head: no "100 Continue" invites the
// body, and the answer does not wait for it.
TEST(BodyLimitTest, AnOversizedBodyIsRefusedFromItsLengthAlone) {
    Backend::Service service;
    ASSERT_TRUE(service.Start(QuietOptions()));
    for (const char* expect : {"", "Expect: 100-continue\r\n"}) {
        SCOPED_TRACE(expect);
        const std::string head = std::string(
                                     "POST /users HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                     "application/json\r\nContent-Length: 10000000\r\n") +
                                 expect + "\r\n";
        const std::string answer = AnswerWhileTrickling(service.Port(), head);
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 80);
        const std::size_t bodyStart = answer.find("\r\n\r\n");
        ASSERT_NE(bodyStart, std::string::npos);
        EXPECT_EQ(json::parse(answer.substr(bodyStart + 4), nullptr, false)["status"], 413);
    }
    EXPECT_TRUE(service.Data().Players().empty());
}

// Read from the kernel's own view of the socket (`ss`), as the listen call left it.
TEST(ListenTest, TheListenBacklogIsTheConfiguredOne) {
    Backend::Service service;
    ASSERT_TRUE(service.Start(QuietOptions()));
    const std::string command =
        "ss -ltnH 'sport = :" + std::to_string(service.Port()) + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) GTEST_SKIP() << "cannot run ss";
    char line[512] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!got) GTEST_SKIP() << "ss is not available";
    // "LISTEN 0 1024 127.0.0.1:PORT ...": state, queued, backlog.
    char state[32] = {};
    unsigned long queued = 0;
    unsigned long backlog = 0;
    ASSERT_EQ(std::sscanf(line, "%31s %lu %lu", state, &queued, &backlog), 3) << line;
    EXPECT_EQ(backlog, Backend::ConnectionLimits{}.listenBacklog) << line;
}

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

class IdleTest : public ServiceFixture {
protected:
    void SetUp() override {
        Backend::ServiceOptions options = BaseOptions();
        options.connections.idleSeconds = 1;
        Restart(options);
    }
};

TEST_F(IdleTest, AConnectionThatSendsNothingIsClosed) {
    SlowPeers silent(m_service.Port(), 4, "", "", std::chrono::milliseconds(100), BOUND);
    EXPECT_TRUE(silent.WaitOpenAtMost(0, BOUND));
}

// A request held by a delay switch is waiting for the service, not for its peer.
TEST_F(IdleTest, AnAnswerHeldLongerThanTheIdleTimeIsStillSent) {
    const Player player = m_client.CreatePlayer();
    Backend::Fault delay;
    delay.endpoint = "bank";
    delay.kind = Backend::FaultKind::DELAY;
    delay.delayMs = 2500;
    m_service.Faults().Add(delay);
    EXPECT_EQ(m_client.Get("bank", player).status, 200);
}

}  // namespace
}  // namespace BackendTest
