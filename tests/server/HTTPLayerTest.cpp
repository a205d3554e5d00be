// The backend client's HTTP layer over the platform client: headers, bodies, what a response
// reads, and the per-frame dispatcher.

#include "tests/platform/device/HttpTestSupport.h"

#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Time.h"
#include "server/HTTP/Request.h"
#include "server/HTTP/Response.h"
#include "server/HTTP/ResponseCallbackDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Runs real requests against a small HTTP server on the loopback interface, while the headless
// host steps the frames in which the dispatcher delivers callbacks.
class HTTPLayerTest : public ::testing::Test {
protected:
    // The static state is cleared before anything is built, so a test does not inherit a
    // dispatcher, a pending request or log lines from the one before.
    void SetUp() override {
        Reset();
        auto server = std::make_unique<httplib::Server>();
        server->Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        // Returns the body unchanged, so a test can read from the response exactly what the client
        // sent.
        server->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen-Content-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "application/json");
        });
        m_server = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
        m_host.UseWallClock();
    }
    // The client is shut down while the server still runs, so no exchange is left talking to a
    // stopped server. The static state is cleared last.
    void TearDown() override {
        Platform::HttpClient::Shutdown();
        m_server->Stop();
        Reset();
    }
    static void Reset() {
        Engine::HeadlessHost::Reset();
        HTTP::ResponseCallbackDispatcher::Reset();
        Platform::HttpClient::Reset();
        Platform::Log::Reset();
    }
    // Steps frames until the condition holds or the limit is reached. The result tells which, so
    // callers assert on it before they read a response.
    bool RunUntil(const std::function<bool()>& done) { return m_host.RunUntil(done, 1200); }

    std::unique_ptr<TestSupport::LoopbackServer> m_server;
    Engine::HeadlessHost m_host{1.0 / 120.0};
};

// Follows one header through adding, reading, replacing and sending. Reading a single value gives
// the first one added, while the wire gets the last.
TEST_F(HTTPLayerTest, HeaderNamesAreTrimmedAndLowerCasedAndTheLastValueIsSent) {
    auto request = std::make_shared<HTTP::Request>("GET", m_server->Url("/hello"));
    request->AddHeader(" Content-Type ", " text/plain ");
    request->AddHeader("X-Token", "first");
    request->AddHeader("x-token", "second");
    EXPECT_EQ(request->GetHeader("content-type"), "text/plain");
    EXPECT_EQ(request->GetHeader("x-token"), "first");
    EXPECT_THAT(request->GetHeaders("x-token"), ElementsAre("first", "second"));
    EXPECT_THAT(request->GetHeaders(),
                ElementsAre("content-type: text/plain", "x-token: first", "x-token: second"));
    EXPECT_EQ(request->GetHeader("absent"), "");
    EXPECT_THAT(request->GetHeaders("absent"), IsEmpty());
    // SetHeader drops both earlier values. The AddHeader further down then makes the list "only",
    // "again", and of these "again" is sent.
    request->SetHeader("x-token", "only");
    EXPECT_THAT(request->GetHeaders("x-token"), ElementsAre("only"));
    request->AddHeader("x-token", "again");

    bool done = false;
    request->Send([&](const std::shared_ptr<HTTP::Request>&) { done = true; });
    // Send creates the platform request at once, so its headers can be checked before a frame has
    // run.
    ASSERT_TRUE(request->webRequest);
    EXPECT_THAT(request->webRequest->headers(),
                ElementsAre(std::pair<std::string, std::string>("content-type", "text/plain"),
                            std::pair<std::string, std::string>("x-token", "again")));
    // The callback writes to a local variable by reference, so the test waits for it before that
    // variable goes out of scope.
    ASSERT_TRUE(RunUntil([&] { return done; }));
}

// A table is serialised to JSON text, while a string is sent as it is: "[1]" comes back as "[1]".
// Both go out without the test setting a content type.
TEST_F(HTTPLayerTest, ABodyOfTextOrTableGoesAsJson) {
    JsonTable table;
    table.Set("a", JsonValue(1));
    table.Set("b", JsonValue("two"));
    auto fromTable = std::make_shared<HTTP::Request>("POST", m_server->Url("/echo"), table);
    auto fromText = std::make_shared<HTTP::Request>("POST", m_server->Url("/echo"), "[1]");
    std::vector<std::string> bodies;
    for (auto& request : {fromTable, fromText}) {
        request->Send([&](const std::shared_ptr<HTTP::Request>& done) {
            // Both requests are under way together and may finish in either order, so the bodies
            // are compared without regard to order.
            bodies.push_back(done->response->Text());
        });
    }
    ASSERT_TRUE(RunUntil([&] { return bodies.size() == 2; }));
    EXPECT_THAT(bodies, testing::UnorderedElementsAre(R"({"a":1, "b":"two"})", "[1]"));
    EXPECT_EQ(fromTable->GetHeader("content-type"), "application/json");
    EXPECT_EQ(fromTable->response->status(), 200);
    EXPECT_EQ(fromTable->response->message(), "OK");
}

TEST_F(HTTPLayerTest, ARequestThatCannotConnectCompletesWithStatusZeroAndTheErrorText) {
    // The URL is taken while the server is running, then the server is stopped so that nothing
    // answers at that address.
    const std::string url = m_server->Url("/hello");
    m_server->Stop();
    auto request = std::make_shared<HTTP::Request>("GET", url);
    bool done = false;
    request->Send([&](const std::shared_ptr<HTTP::Request>&) { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // A failed connection still delivers a response object. Status 0 sets it apart from an HTTP
    // answer, and the message carries the platform request's error text.
    EXPECT_EQ(request->response->status(), 0);
    EXPECT_EQ(request->response->Text(), "");
    EXPECT_THAT(request->response->message(), Not(IsEmpty()));
    EXPECT_NE(request->response->message(), "OK");
    EXPECT_EQ(request->response->message(), request->webRequest->error());
}

TEST_F(HTTPLayerTest, TheCallbackComesOneFrameAfterTheExchangeEndedAtTheEarliest) {
    auto request = std::make_shared<HTTP::Request>("GET", m_server->Url("/hello"));
    // -1 means not seen yet, since a frame count is never negative.
    std::int64_t doneFrame = -1;
    std::int64_t calledFrame = -1;
    request->Send(
        [&](const std::shared_ptr<HTTP::Request>&) { calledFrame = Engine::Time::frameCount(); });
    ASSERT_TRUE(RunUntil([&] {
        // Notes the first frame in which the exchange is seen as finished. If that is frame 40,
        // the callback may run in frame 41 at the earliest; a callback in frame 40 would make the
        // two numbers equal and fail the check.
        if (doneFrame < 0 && request->webRequest->isDone()) doneFrame = Engine::Time::frameCount();
        return calledFrame >= 0;
    }));
    EXPECT_GT(calledFrame, doneFrame);
    EXPECT_EQ(request->response->Text(), "hello");
}

TEST_F(HTTPLayerTest, RequestsFinishedTogetherReachTheirCallbacksInTheNextStepInOrder) {
    auto first = std::make_shared<HTTP::Request>("GET", m_server->Url("/hello"));
    auto second = std::make_shared<HTTP::Request>("GET", m_server->Url("/hello"));
    std::vector<std::pair<std::string, std::int64_t>> calls;
    // The callbacks are set directly and the requests are never sent, so the test drives the
    // dispatcher alone, without network timing.
    first->completedCallback = [&](const std::shared_ptr<HTTP::Request>&) {
        calls.emplace_back("first", Engine::Time::frameCount());
    };
    second->completedCallback = [&](const std::shared_ptr<HTTP::Request>&) {
        calls.emplace_back("second", Engine::Time::frameCount());
    };
    m_host.Step();
    // Makes sure the dispatcher object exists before anything is queued, so the next step can
    // deliver.
    HTTP::ResponseCallbackDispatcher::Singleton();
    // The second request is queued first on purpose: the calls must follow the order of the queue,
    // not the order in which the requests were made.
    HTTP::ResponseCallbackDispatcher::Enqueue(second);
    HTTP::ResponseCallbackDispatcher::Enqueue(first);
    EXPECT_EQ(HTTP::ResponseCallbackDispatcher::Pending(), 2u);
    // A single step empties the queue, so both calls carry the same frame number.
    m_host.Step();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "second");
    EXPECT_EQ(calls[1].first, "first");
    EXPECT_EQ(calls[0].second, calls[1].second);
    EXPECT_EQ(HTTP::ResponseCallbackDispatcher::Pending(), 0u);
}

TEST_F(HTTPLayerTest, AThrowingCallbackLeavesTheOthersAndLaterFramesAlone) {
    auto first = std::make_shared<HTTP::Request>("GET", m_server->Url("/hello"));
    auto second = std::make_shared<HTTP::Request>("GET", m_server->Url("/hello"));
    // The exception must be caught inside the dispatcher. If it escaped, the request queued behind
    // this one would not get its callback.
    first->completedCallback = [](const std::shared_ptr<HTTP::Request>&) {
        throw std::runtime_error("caller bug");
    };
    bool called = false;
    second->completedCallback = [&](const std::shared_ptr<HTTP::Request>&) { called = true; };
    HTTP::ResponseCallbackDispatcher::Singleton();
    HTTP::ResponseCallbackDispatcher::Enqueue(first);
    HTTP::ResponseCallbackDispatcher::Enqueue(second);
    m_host.Step();
    EXPECT_TRUE(called);
}

TEST_F(HTTPLayerTest, ARequestWithoutACallbackIsNotSentAndOneIsNotSentTwice) {
    auto request = std::make_shared<HTTP::Request>("GET", m_server->Url("/hello"));
    // An empty function makes Send return without creating a platform request. The request is not
    // used up by this and can still be sent afterwards.
    request->Send({});
    EXPECT_FALSE(request->webRequest);
    int calls = 0;
    request->Send([&](const std::shared_ptr<HTTP::Request>&) { ++calls; });
    // The large increment tells the two callbacks apart: 1 means only the first ran, 100 only the
    // second and 101 both.
    request->Send([&](const std::shared_ptr<HTTP::Request>&) { calls += 100; });
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    // Extra frames give a wrongly sent second request time to show itself.
    m_host.RunFrames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(HTTPLayerTest, TheDispatcherIsMadeAgainAfterItsObjectWasDestroyed) {
    HTTP::ResponseCallbackDispatcher* dispatcher = HTTP::ResponseCallbackDispatcher::Singleton();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(dispatcher->name(), "HTTPResponseCallbackDispatcher");
    // The destruction takes effect in the step that follows, after which the singleton reference
    // reads as empty. The next call to Singleton must then build a new dispatcher instead of
    // returning the dead one.
    Engine::GameObject::Destroy(HTTP::ResponseCallbackDispatcher::singletonObject.Get());
    m_host.Step();
    EXPECT_FALSE(HTTP::ResponseCallbackDispatcher::singleton);
    EXPECT_NE(HTTP::ResponseCallbackDispatcher::Singleton(), nullptr);
}

}  // namespace
}  // namespace ServerTest
