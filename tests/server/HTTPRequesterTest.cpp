// The stand-alone HTTP requester against loopback servers: each post raises exactly one event,
// with the record or with what went wrong, and a replaced or forgotten post raises nothing.

#include "tests/platform/device/HttpTestSupport.h"

#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/engine/HeadlessHost.h"
#include "server/HTTP/ResponseCallbackDispatcher.h"
#include "server/HTTPRequester.h"
#include "server/ServerData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <ostream>
#include <thread>

namespace ServerTest {
namespace {

using ::testing::HasSubstr;
using ZBCore::Events::SubscriberId;
using ZBServer::HTTPRequester;
using ZBServer::ServerData;

// A record with two fields, as an answer would carry them.
class Officer final : public ZBServer::ServerDataOf<Officer> {
public:
    std::string name;
    int level = 0;

protected:
    // A missing field keeps its default and the result is still true, so {"other":1} gives a
    // record with an empty name. A field of the wrong kind makes get throw, which is how
    // "level":"seven" ends as a malformed answer.
    bool ReadFields(const nlohmann::json& object) override {
        if (auto it = object.find("name"); it != object.end()) name = it->get<std::string>();
        if (auto it = object.find("level"); it != object.end()) level = it->get<int>();
        return true;
    }
};

// Accepts connections on loopback, reads what comes and breaks each off with a reset (RST).
class ResettingServer {
public:
    // The address is zeroed, so bind gets port 0 and the system picks a free port; getsockname
    // then reads that port back for Url. The thread starts last, once m_fd and m_port hold their
    // values.
    ResettingServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag ends the loop, the join waits until Serve no longer uses m_fd,
    // and then the socket is closed. The thread must be joined here, since destroying a joinable
    // std::thread terminates the program.
    ~ResettingServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd listening{m_fd, POLLIN, 0};
            // The wait is cut into slices of 20 ms so that m_stop is looked at regularly; a
            // blocking accept would keep the destructor waiting in join.
            if (::poll(&listening, 1, 20) <= 0) continue;
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0) continue;
            pollfd incoming{client, POLLIN, 0};
            char buffer[4096];
            // Waits up to two seconds for the request, so that the client is reset while it
            // expects an answer and not while it is still connecting. What was read does not
            // matter.
            if (::poll(&incoming, 1, 2000) > 0) (void)::recv(client, buffer, sizeof buffer, 0);
            // Linger switched on with a time of zero makes close send a reset; without it the
            // client could see an orderly end of the connection.
            linger reset{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(client);
        }
    }

    int m_fd = -1;
    int m_port = 0;
    // Set by the thread that destroys the server and read by the serving thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

enum class Target { Loopback, ResettingPeer };

// One row of the table: where to post and which of the two events must follow. The error text is
// compared only when answered is false.
struct PostCase {
    const char* name;
    Target target;
    const char* path;
    bool answered;      // HTTPResponseReceived, else HTTPErrorReceived
    const char* error;  // part of the error text
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PostCase& c, std::ostream* out) {
    *out << c.name;
}

class HTTPRequesterTest : public ::testing::Test {
protected:
    // Clears the static state first and subscribes last, because HTTPRequester::Reset also drops
    // subscribers. The routes are registered before the server object is handed over to
    // LoopbackServer.
    void SetUp() override {
        Reset();
        auto server = std::make_unique<httplib::Server>();
        // The handler runs on a server thread. m_contentType is written before the answer leaves,
        // and the test reads it after that answer has been received.
        server->Post("/officer", [this](const httplib::Request& req, httplib::Response& res) {
            m_contentType = req.get_header_value("Content-Type");
            res.set_content(R"({"name":"Rovik","level":7})", "application/json");
        });
        // The body would parse as an Officer, so this case shows that the status alone turns the
        // answer into an error.
        server->Post("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content(R"({"name":"not found"})", "application/json");
        });
        server->Post("/failing",
                     [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server->Post("/malformed", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"name":"Rovik",)", "application/json");
        });
        // Well-formed JSON whose level is a text: the failure comes from ReadFields and not from
        // the parser.
        server->Post("/wrong-kind", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"name":"Rovik","level":"seven"})", "application/json");
        });
        // Holds the request until the gate opens. m_server is still null when this lambda is made,
        // but it is read through this when a request arrives, after the assignment below.
        server->Post("/silent", [this](const httplib::Request&, httplib::Response& res) {
            m_server->WaitAtGate();
            res.set_content(R"({"name":"late"})", "application/json");
        });
        m_server = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
        m_host.UseWallClock();
        HTTPRequester::HTTPResponseReceived.Subscribe(
            SubscriberId::Key(this),
            [this](const std::shared_ptr<ServerData>& record) { m_records.push_back(record); });
        HTTPRequester::HTTPErrorReceived.Subscribe(
            SubscriberId::Key(this),
            [this](const std::string& error) { m_errors.push_back(error); });
    }
    // Ends the client before its server goes away. The final Reset removes the subscriptions,
    // whose lambdas point to this fixture, before the fixture is destroyed.
    void TearDown() override {
        Platform::HttpClient::Shutdown();
        m_server->Stop();
        Reset();
    }
    // All of this state is static and outlives a test, so it is cleared both before and after each
    // one.
    static void Reset() {
        HTTPRequester::Reset();
        Engine::HeadlessHost::Reset();
        HTTP::ResponseCallbackDispatcher::Reset();
        Platform::HttpClient::Reset();
        Platform::Log::Reset();
    }
    // Counts both kinds together, so a record followed by an error shows up as two events.
    std::size_t Events() const { return m_records.size() + m_errors.size(); }
    bool RunUntilAnEvent() {
        return m_host.RunUntil([this] { return Events() > 0; }, 2400);
    }

    std::unique_ptr<TestSupport::LoopbackServer> m_server;
    Engine::HeadlessHost m_host{1.0 / 120.0};
    std::vector<std::shared_ptr<ServerData>> m_records;
    std::vector<std::string> m_errors;
    std::string m_contentType;
};

class PostTest : public HTTPRequesterTest, public ::testing::WithParamInterface<PostCase> {};

// Posts once, waits for the first event and then checks its kind and content against the row.
TEST_P(PostTest, RaisesExactlyOneEvent) {
    const PostCase& c = GetParam();
    Platform::LogCapture log;
    // Built only for the reset case. It is declared outside the if so that it keeps serving until
    // the test body ends.
    std::optional<ResettingServer> resetting;
    std::string url = m_server->Url(c.path);
    if (c.target == Target::ResettingPeer) url = resetting.emplace().Url(c.path);
    // Must precede the post it applies to. The TimeOut case depends on it, as nothing opens the
    // gate for its request while the test waits.
    HTTPRequester::SetTimeout(0.5);
    HTTPRequester::PostRequest(url, std::make_shared<Officer>());

    ASSERT_TRUE(RunUntilAnEvent());
    // Runs on after the first event, so that a second one has time to arrive and break the count
    // below.
    m_host.RunFrames(30);
    EXPECT_EQ(Events(), 1u);
    if (c.answered) {
        ASSERT_EQ(m_records.size(), 1u);
        // The cast succeeds only if the record was made with the type of the prototype passed to
        // PostRequest.
        auto officer = std::dynamic_pointer_cast<Officer>(m_records[0]);
        ASSERT_NE(officer, nullptr);
        EXPECT_EQ(officer->name, "Rovik");
        EXPECT_EQ(officer->level, 7);
        EXPECT_EQ(m_contentType, "application/json");
    } else {
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_THAT(m_errors[0], HasSubstr(c.error));
        EXPECT_TRUE(log.Contains(m_errors[0]));
    }
}

// ResetConnection uses the path that succeeds on the loopback server, so only the peer makes the
// difference. "imed out" leaves off its first letter to match either capitalisation. The lambda
// turns each name into part of the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, PostTest,
    ::testing::Values(
        PostCase{"JsonRecord", Target::Loopback, "/officer", true, ""},
        PostCase{"NotFound", Target::Loopback, "/missing", false, "HTTP status 404"},
        PostCase{"ServerError", Target::Loopback, "/failing", false, "HTTP status 500"},
        PostCase{"MalformedBody", Target::Loopback, "/malformed", false, "malformed answer"},
        PostCase{"FieldOfTheWrongKind", Target::Loopback, "/wrong-kind", false, "malformed answer"},
        PostCase{"ResetConnection", Target::ResettingPeer, "/officer", false, ""},
        PostCase{"TimeOut", Target::Loopback, "/silent", false, "imed out"}),
    [](const ::testing::TestParamInfo<PostCase>& info) { return std::string(info.param.name); });

// Nothing listens on the port, so the connection itself fails. The event carries the bare error
// text, while the log has the same text behind a prefix.
TEST_F(HTTPRequesterTest, ANetworkErrorIsLoggedWithThePlatformsText) {
    Platform::LogCapture log;
    const std::string url = "http://127.0.0.1:" + std::to_string(DeviceTest::ClosedPort()) + "/x";
    HTTPRequester::PostRequest(url, std::make_shared<Officer>());
    ASSERT_TRUE(RunUntilAnEvent());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_FALSE(m_errors[0].empty());
    EXPECT_TRUE(log.Contains("Error While Sending: " + m_errors[0]));
}

TEST_F(HTTPRequesterTest, NothingIsRaisedForAPostForgottenBeforeItsAnswer) {
    HTTPRequester::PostRequest(m_server->Url("/silent"), std::make_shared<Officer>());
    // Waits until the request is held at the gate. Otherwise Shutdown could run before the server
    // had the request, and no late answer would be tested.
    ASSERT_TRUE(m_host.RunUntil([this] { return m_server->Waiting() > 0; }, 2400));
    HTTPRequester::Shutdown();
    m_server->OpenGate();
    m_host.RunFrames(60);
    EXPECT_EQ(Events(), 0u);
}

// The second post is answered while the first is still held. Opening the gate afterwards releases
// the record named "late", which must add no event, so the one record stays "Rovik".
TEST_F(HTTPRequesterTest, ASecondPostReplacesTheFirstWhoseAnswerIsDropped) {
    HTTPRequester::PostRequest(m_server->Url("/silent"), std::make_shared<Officer>());
    ASSERT_TRUE(m_host.RunUntil([this] { return m_server->Waiting() > 0; }, 2400));
    HTTPRequester::PostRequest(m_server->Url("/officer"), std::make_shared<Officer>());
    ASSERT_TRUE(RunUntilAnEvent());
    m_server->OpenGate();
    m_host.RunFrames(60);
    ASSERT_EQ(m_records.size(), 1u);
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(std::dynamic_pointer_cast<Officer>(m_records[0])->name, "Rovik");
}

TEST_F(HTTPRequesterTest, WithoutSubscribersTheSendersRaiseNothingAndDoNotFail) {
    // Removes the two subscriptions made in SetUp; without this the senders would fill m_records
    // and m_errors.
    HTTPRequester::Reset();
    HTTPRequester::SendHTTPErrorReceivedEvent("nobody listens");
    HTTPRequester::SendHTTPResponseReceivedEvent(std::make_shared<ServerData>());
    EXPECT_EQ(Events(), 0u);
}

struct ParseCase {
    const char* name;
    const char* json;
    bool parsed;
    const char* officerName;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseDataTest : public ::testing::TestWithParam<ParseCase> {};

// ParseData must return a new object of the prototype's type and leave the prototype itself as it
// was. Failures give null, and there is nothing further to check.
TEST_P(ParseDataTest, ReadsOneObjectOfThePrototypesType) {
    const ParseCase& c = GetParam();
    const Officer prototype;
    std::shared_ptr<ServerData> record = HTTPRequester::ParseData(c.json, prototype);
    ASSERT_EQ(record != nullptr, c.parsed);
    if (!record) return;
    auto officer = std::dynamic_pointer_cast<Officer>(record);
    ASSERT_NE(officer, nullptr);
    EXPECT_NE(officer.get(), &prototype);
    EXPECT_EQ(officer->name, c.officerName);
    EXPECT_TRUE(prototype.name.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDataTest,
    ::testing::Values(ParseCase{"Fields", R"({"name":"Rovik","level":3})", true, "Rovik"},
                      ParseCase{"MissingFieldsKeepDefaults", R"({"other":1})", true, ""},
                      ParseCase{"NotAnObject", R"([1,2])", false, ""},
                      ParseCase{"Empty", "", false, ""},
                      ParseCase{"CutShort", R"({"name":)", false, ""},
                      ParseCase{"WrongKind", R"({"level":"high"})", false, ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The base type reads no fields, so an object with unknown members still gives a record, while
// text that is not JSON gives null.
TEST(ServerDataTest, TheBaseTypeMakesARecordFromAnyObject) {
    const ServerData base;
    EXPECT_NE(base.CreateFromJSON(R"({"a":1})"), nullptr);
    EXPECT_EQ(base.CreateFromJSON("not json"), nullptr);
}

}  // namespace
}  // namespace ServerTest
