/*
 * Runs the HTTP client against real loopback servers in the same process, over plain HTTP and over
 * TLS. Send passes an exchange to the client's own network thread, and its result and completion
 * reach the test's thread in a poll, so the tests drive polls and compare what the server saw with
 * what the request shows. Server handlers run on other threads, hence the atomics and the mutex
 * around shared counts. A gate in the server holds chosen answers back until a test opens it,
 * which lets tests act at a known moment.
 */
#include "platform/device/HttpClient.h"

#include "DeviceTestSupport.h"
#include "HttpTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace DeviceTest {
namespace {

using Platform::HttpClient;
using Platform::HttpRequest;

// The body goes out as two chunks of 131072 bytes, 262144 in all. Keep the number even: with an
// odd one the two halves would not add up to the announced length.
constexpr size_t BIG_BODY = 256 * 1024;

class HttpClientTest : public DeviceFixture {
protected:
    void SetUp() override {
        // The base comes first, because it resets the client and sets up the data folder before a
        // server exists.
        DeviceFixture::SetUp();
        auto server = std::make_unique<httplib::Server>();
        auto& s = *server;
        s.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            // Counted on arrival, so a test can tell whether a request reached the server even
            // when the client shows no answer.
            ++m_hellos;
            res.set_header("X-Test", "yes");
            res.set_content("hello world", "text/plain");
        });
        // Answers with the method, the body and two of the request's headers.
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            ++m_served;
            res.set_header("X-Method", req.method);
            res.set_header("X-Seen-Token", req.get_header_value("X-Token"));
            res.set_header("X-Seen-Content-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "application/octet-stream");
        };
        s.Get("/echo", echo);
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Patch("/echo", echo);
        s.Delete("/echo", echo);
        // Answers with the client's port on this connection. Two exchanges that report the same
        // port went over the same connection.
        s.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        s.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // m_server is filled in only at the end of SetUp. The handler reads it when a request
            // arrives, which is later, as the tests send nothing before SetUp is over.
            m_server->WaitAtGate();
            res.set_content("late", "text/plain");
        });
        // Half the body, then (once the gate opens) the rest.
        s.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(BIG_BODY, "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The library calls the provider again with the offset
                                         // reached so far: first 0, then 131072. The second call
                                         // stops here, so a client holds half the body until the
                                         // gate opens.
                                         if (offset == BIG_BODY / 2) m_server->WaitAtGate();
                                         std::string chunk(BIG_BODY / 2, 'x');
                                         return sink.write(chunk.data(), chunk.size());
                                     });
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        s.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        m_server = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
    }
    void TearDown() override {
        // The client ends its transfers while the server is still there, and only then is the
        // server stopped. The base comes last, in the reverse of SetUp.
        HttpClient::Reset();
        // The pointer is still null if SetUp ended early, and TearDown runs in that case too.
        if (m_server) m_server->Stop();
        m_server.reset();
        DeviceFixture::TearDown();
    }

    std::shared_ptr<HttpRequest> Get(const std::string& path) {
        return HttpClient::Send("GET", m_server->Url(path));
    }
    // Polls until the request is done. ASSERT needs a function that returns void, and when it
    // fails it leaves only this helper, so the test goes on with an unfinished request.
    static void Finish(const std::shared_ptr<HttpRequest>& request) {
        ASSERT_TRUE(PollUntil([&] { return request->isDone(); })) << request->url();
    }

    std::atomic<int> m_served{0};
    std::atomic<int> m_hellos{0};
    std::unique_ptr<TestSupport::LoopbackServer> m_server;
};

TEST_F(HttpClientTest, GetCompletesOnAPollWithStatusBodyAndHeaders) {
    int completions = 0;
    auto request = HttpClient::Send("GET", m_server->Url("/hello"), [&](HttpRequest& r) {
        ++completions;
        EXPECT_TRUE(r.isDone());
    });
    // Send returns at once with the exchange under way. The completion cannot have run yet,
    // because it waits for a poll.
    EXPECT_EQ(request->state(), HttpRequest::State::InFlight);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(HttpClient::InFlight(), 1u);
    Finish(request);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->bodyText(), "hello world");
    EXPECT_EQ(request->error(), "");
    // The server sent "X-Test": response headers are found whatever their letter case.
    EXPECT_EQ(request->responseHeader("x-test"), "yes");
    EXPECT_EQ(request->contentLength(), 11);
    EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(HttpClient::InFlight(), 0u);
    // Polls again to show that a completion runs once and is then forgotten.
    HttpClient::Poll();
    EXPECT_EQ(completions, 1);
}

// Keeps the content type the caller sets apart from the one the server receives, because the
// client may add its own when the caller gives none.
struct MethodCase {
    const char* method;
    const char* body;
    const char* contentType;  // set by the caller, or nullptr
    const char* seenContentType;
};

void PrintTo(const MethodCase& c, std::ostream* os) {
    *os << c.method << " body '" << c.body << "'" << (c.contentType ? " typed" : "");
}

// The base already is a GoogleTest fixture, so only the parameter interface is added.
class HttpMethodTest : public HttpClientTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(HttpMethodTest, SendsTheMethodRawBodyAndHeaders) {
    const auto& c = GetParam();
    auto request = std::make_shared<HttpRequest>(c.method, m_server->Url("/echo"));
    request->SetHeader("X-Token", "first");
    request->SetHeader("x-token", "second");  // one value per name: the last one
    if (c.contentType) request->SetHeader("Content-Type", c.contentType);
    request->SetBody(std::string_view(c.body));
    HttpClient::Send(request);
    Finish(request);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->responseHeader("X-Method"), c.method);
    EXPECT_EQ(request->responseHeader("X-Seen-Token"), "second");
    EXPECT_EQ(request->responseHeader("X-Seen-Content-Type"), c.seenContentType);
    EXPECT_EQ(request->bodyText(), c.body);
}

// The rows without a type pin the default: a body such as "raw\x01\x02" goes out as
// application/octet-stream, while an empty body gets no Content-Type at all, for POST as for GET
// and DELETE.
INSTANTIATE_TEST_SUITE_P(
    Methods, HttpMethodTest,
    ::testing::Values(MethodCase{"GET", "", nullptr, ""},
                      MethodCase{"POST", "{\"player\":42}", "application/json", "application/json"},
                      MethodCase{"POST", "raw\x01\x02", nullptr, "application/octet-stream"},
                      MethodCase{"POST", "", nullptr, ""},
                      MethodCase{"PUT", "put body", "text/plain", "text/plain"},
                      MethodCase{"PATCH", "patch", "application/json", "application/json"},
                      MethodCase{"DELETE", "", nullptr, ""}));

// A server that keeps its connections gets the next exchange on the same one: no new
// connect (and TLS handshake) for every call.
TEST_F(HttpClientTest, ExchangesOneAfterAnotherReuseTheKeptConnection) {
    std::vector<std::string> ports;
    for (int i = 0; i < 3; ++i) {
        auto request = Get("/port");
        // Each exchange has to end before the next begins. Overlapping ones could rightly use
        // separate connections, and the ports would differ.
        Finish(request);
        ASSERT_EQ(request->responseCode(), 200);
        ports.push_back(request->bodyText());
    }
    EXPECT_EQ(ports[1], ports[0]);
    EXPECT_EQ(ports[2], ports[0]);
}

// A burst to one host: at most MAX_HOST_CONNECTIONS connections at once, used again for the
// rest, and every exchange answered (a server that limits an address would refuse the rest).
TEST_F(HttpClientTest, ABurstToOneHostKeepsToTheConnectionCapAndReusesThem) {
    std::mutex mutex;
    std::set<std::string> ports;
    int open = 0;
    int most = 0;
    auto server = std::make_unique<httplib::Server>();
    // More threads than the cap, so only the client can hold the connections to it.
    server->new_task_queue = [] { return new httplib::ThreadPool(64); };
    // Lets one connection carry the whole burst of 120. If the server closed connections after a
    // few requests, the client would have to open new ones and the port count could pass the cap.
    server->set_keep_alive_max_count(1000);
    server->Get("/slow", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(mutex);
            ports.insert(std::to_string(req.remote_port));
            // Raises the count on entry and keeps the highest value, which gives the number of
            // handlers that were running at the same time.
            most = std::max(most, ++open);
        }
        // The pause makes the handlers overlap. It runs without the lock, because handlers waiting
        // for one another here would keep the peak at 1 however many connections were open.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard lock(mutex);
            --open;
        }
        res.set_content("ok", "text/plain");
    });
    // Declared after the mutex and the counts that its handler uses, so it is destroyed before
    // them.
    TestSupport::LoopbackServer peer(std::move(server));
    constexpr int BURST = 120;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < BURST; ++i)
        requests.push_back(HttpClient::Send("GET", peer.Url("/slow?n=" + std::to_string(i))));
    ASSERT_TRUE(PollUntil([&] {
        return std::all_of(requests.begin(), requests.end(),
                           [](const auto& r) { return r->isDone(); });
    }));
    for (const auto& request : requests)
        EXPECT_EQ(request->responseCode(), 200) << request->error();
    std::lock_guard lock(mutex);
    EXPECT_LE(most, HttpClient::MAX_HOST_CONNECTIONS);
    EXPECT_GT(most, 1) << "the exchanges went one at a time";
    // The peak alone would miss connections opened one after another. Counting distinct ports
    // shows that the later exchanges used the same connections again.
    EXPECT_LE(ports.size(), static_cast<std::size_t>(HttpClient::MAX_HOST_CONNECTIONS));
}

// The transfers run on the client's own thread: an exchange is answered with no poll at all,
// and the next poll only hands over what came.
TEST_F(HttpClientTest, AnExchangeRunsBetweenPollsAndThePollOnlyHandsItOver) {
    int completions = 0;
    auto request =
        HttpClient::Send("GET", m_server->Url("/hello"), [&](HttpRequest&) { ++completions; });
    // Waits with a loop of its own, since PollUntil would poll and hide a client that sends only
    // when polled. The deadline ends the wait if nothing arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_hellos.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(m_hellos.load(), 1) << "nothing was sent without a poll";
    EXPECT_FALSE(request->isDone());  // what the game sees changes only in a poll
    EXPECT_EQ(completions, 0);
    Finish(request);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->bodyText(), "hello world");
}

// Cancels that meet the network thread anywhere (before it took the exchange, while it runs,
// after it ended but before a poll took it): each exchange still ends exactly once, a cancelled
// one with no status or body, every other one whole.
TEST_F(HttpClientTest, CancelsRacingTheNetworkThreadEndEachExchangeExactlyOnce) {
    constexpr int EXCHANGES = 300;
    // Sized once and not resized, as the completions write into it by reference. They run in polls
    // on this thread, so plain integers are enough.
    std::vector<int> completions(EXCHANGES, 0);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < EXCHANGES; ++i) {
        requests.push_back(HttpClient::Send("GET", m_server->Url("/hello"),
                                            [&completions, i](HttpRequest&) { ++completions[i]; }));
        if (i % 3 == 0) requests.back()->Cancel();  // most likely not taken yet
        if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Hits requests 0, 5, 10 and so on, one step after they were sent. Request 0 was cancelled
        // by the rule above already, so this also covers a second Cancel on the same request.
        if (i % 5 == 1) requests[i - 1]->Cancel();  // running or just ended
    }
    // The loop above never polls, so the results and completions all arrive from here on. The
    // checks below need each completion to have run by the time the count reaches zero.
    ASSERT_TRUE(PollUntil([&] { return HttpClient::InFlight() == 0; }));
    for (int i = 0; i < EXCHANGES; ++i) {
        const HttpRequest& request = *requests[i];
        EXPECT_EQ(completions[i], 1) << i;
        if (request.cancelled()) {
            EXPECT_EQ(request.responseCode(), 0) << i;
            EXPECT_TRUE(request.body().empty()) << i;
        } else {
            EXPECT_EQ(request.responseCode(), 200) << i << " " << request.error();
            EXPECT_EQ(request.bodyText(), "hello world") << i;
        }
    }
}

// Offline: an exchange fails at once as one with no connection, and the host hears nothing.
TEST_F(HttpClientTest, OfflineNothingIsSent) {
    HttpClient::SetOffline(true);
    int completions = 0;
    auto request =
        HttpClient::Send("GET", m_server->Url("/hello"), [&](HttpRequest&) { ++completions; });
    Finish(request);
    // One poll more than needed, to catch a completion that runs twice.
    HttpClient::Poll();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->error(), HttpClient::OFFLINE);
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_EQ(m_hellos.load(), 0);
    // The switch belongs to the client and not to a request. Turning it back lets the next
    // exchange through without any other setup.
    HttpClient::SetOffline(false);
    auto online = Get("/hello");
    Finish(online);
    EXPECT_EQ(online->responseCode(), 200);
}

TEST_F(HttpClientTest, AnHttpErrorStatusIsACompletedExchangeNotATransportError) {
    auto request = Get("/missing");
    Finish(request);
    EXPECT_EQ(request->responseCode(), 404);
    // The error text speaks only of exchanges that brought no usable answer. A caller has to look
    // at the status as well to learn that the server said no.
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->bodyText(), "no such page");
}

TEST_F(HttpClientTest, ARefusedConnectionIsAnErrorTextWithNoStatus) {
    auto request =
        HttpClient::Send("GET", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
    Finish(request);
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->error().empty());
    // A refused connection and a time-out both give status 0 and an error text; this flag tells
    // them apart.
    EXPECT_FALSE(request->timedOut());
    EXPECT_TRUE(request->body().empty());
    // Progress must not reach 1 on a failure, or a progress display would show a finished
    // download.
    EXPECT_LT(request->downloadProgress(), 1.0f);
}

TEST_F(HttpClientTest, ASilentServerEndsInATimeOut) {
    auto request = std::make_shared<HttpRequest>("GET", m_server->Url("/hang"));
    // In seconds, so a fifth of one. The gate stays shut in this test, which leaves the time limit
    // as the only thing that can end the exchange.
    request->SetTimeout(0.2);
    HttpClient::Send(request);
    Finish(request);
    EXPECT_TRUE(request->timedOut());
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->error().empty());
}

// A stepped run polls once a frame: with a poll wait the first poll after a request holds until
// its answer is in, so it lands on the same frame however slow the peer or the machine; a peer
// that stays silent holds the polls for the bound once, and later exchanges still land at once.
TEST_F(HttpClientTest, WithAPollWaitTheFirstPollTakesTheAnswerAndASilentPeerOnlyTheBound) {
    // The wait is an upper bound, not a delay: the poll returns as soon as the answer is in.
    // Thirty seconds leaves room for a slow machine without slowing a normal run.
    HttpClient::SetPollWait(30.0);
    auto quick = Get("/hello");
    HttpClient::Poll();
    ASSERT_TRUE(quick->isDone());
    EXPECT_EQ(quick->bodyText(), "hello world");

    HttpClient::SetPollWait(0.05);
    auto silent = Get("/hang");
    for (int i = 0; i < 3; ++i)
        HttpClient::Poll();  // the first gives up after the bound, the rest only look
    EXPECT_FALSE(silent->isDone());
    // The silent exchange has used up its bound, but this new one gets a wait of its own and lands
    // on its first poll.
    auto next = Get("/hello");
    HttpClient::Poll();
    EXPECT_TRUE(next->isDone());
    EXPECT_FALSE(silent->isDone());

    // Setting the wait anew makes polls hold again for the exchange that was given up on before.
    // Without that, the single poll below would return while the answer is still outstanding.
    HttpClient::SetPollWait(30.0);
    // The gate needs a second thread to open it, because this one will be stuck inside Poll.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_server->OpenGate();
    });
    HttpClient::Poll();  // held until the gate opened and the answer came
    // Joined before the next assertion: a failing ASSERT returns from the test, and destroying a
    // thread that was not joined ends the whole program.
    opener.join();
    ASSERT_TRUE(silent->isDone());
    EXPECT_EQ(silent->bodyText(), "late");
}

// An exchange nothing waits for (an upload) holds no stepped frame: polls go on while the peer
// is silent, an awaited exchange beside it still lands on the first poll, and Settle, a stepped
// run's last step, holds for it until its answer is in and runs its completion.
TEST_F(HttpClientTest, WithAPollWaitAnUnawaitedExchangeHoldsNoPollAndSettleWaitsForIt) {
    HttpClient::SetPollWait(30.0);
    int completions = 0;
    auto upload = std::make_shared<HttpRequest>("GET", m_server->Url("/hang"));
    // Has to come before Send, like the other settings of a request.
    upload->SetAwaited(false);
    upload->SetCompletion([&](HttpRequest&) { ++completions; });
    HttpClient::Send(upload);
    // Makes sure the upload is held at the server, so the polls below really meet a running
    // exchange.
    ASSERT_TRUE(PollUntil([&] { return m_server->Waiting() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    auto quick = Get("/hello");
    HttpClient::Poll();
    EXPECT_TRUE(quick->isDone());
    for (int i = 0; i < 3; ++i)
        HttpClient::Poll();
    // A single poll held for the upload would last the full 30 seconds. The limit of 10 is far
    // below that and still generous for four quick polls on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "a poll held its frame for an exchange nothing waits for";
    EXPECT_FALSE(upload->isDone());
    EXPECT_EQ(completions, 0);

    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_server->OpenGate();
    });
    // No poll follows, so both the answer and the completion checked below have to come out of
    // Settle itself.
    HttpClient::Settle();
    opener.join();
    ASSERT_TRUE(upload->isDone());
    EXPECT_EQ(upload->bodyText(), "late");
    EXPECT_EQ(completions, 1);
}

TEST_F(HttpClientTest, CancelEndsAtOnceAndCompletesOnTheNextPoll) {
    int completions = 0;
    auto request =
        HttpClient::Send("GET", m_server->Url("/hang"), [&](HttpRequest&) { ++completions; });
    // Cancels only once the server holds the request, so this is the case of a transfer in
    // progress.
    ASSERT_TRUE(PollUntil([&] { return m_server->Waiting() == 1; }));
    request->Cancel();
    // Cancel is the exception to the rule that a request changes only in a poll: its state changes
    // at once, while its completion still waits for the next poll.
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->cancelled());
    EXPECT_EQ(request->error(), HttpRequest::CANCELLED);
    EXPECT_EQ(completions, 0);
    HttpClient::Poll();
    EXPECT_EQ(completions, 1);
    // Cancelling a request that has ended does nothing and must not bring its completion back.
    request->Cancel();
    HttpClient::Poll();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(HttpClient::InFlight(), 0u);

    // Cancelled before it was sent: it never goes.
    auto unsent = std::make_shared<HttpRequest>("GET", m_server->Url("/echo"));
    unsent->Cancel();
    LogCapture log;
    // Send drops a request that was cancelled beforehand: it is logged and does not count as in
    // flight.
    HttpClient::Send(unsent);
    EXPECT_EQ(HttpClient::InFlight(), 0u);
    EXPECT_TRUE(log.Contains("already sent or cancelled"));
}

TEST_F(HttpClientTest, ProgressFollowsTheBodyAndTheLimitStopsALongAnswer) {
    auto request = Get("/big");
    auto cancelled = Get("/big");
    // Waits until both exchanges have received all they can while the gate is shut, which makes
    // the progress checks below independent of timing.
    ASSERT_TRUE(PollUntil([&] {
        return request->bytesReceived() >= BIG_BODY / 2 &&
               cancelled->bytesReceived() >= BIG_BODY / 2;
    }));
    EXPECT_EQ(request->contentLength(), static_cast<int64_t>(BIG_BODY));
    EXPECT_GT(request->downloadProgress(), 0.0f);
    EXPECT_LT(request->downloadProgress(), 1.0f);
    // The status is readable as soon as the headers are in, before the exchange is done. A status
    // of 200 alone therefore does not mean that the body is complete.
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_FALSE(request->isDone());
    // Half a body is no body.
    cancelled->Cancel();
    // Cancelling throws away the 131072 bytes received so far and the status too, so a partial
    // body cannot be taken for an answer.
    EXPECT_TRUE(cancelled->body().empty());
    EXPECT_EQ(cancelled->responseCode(), 0);
    m_server->OpenGate();
    Finish(request);
    EXPECT_EQ(request->body().size(), BIG_BODY);
    EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f);

    auto limited = std::make_shared<HttpRequest>("GET", m_server->Url("/big"));
    // The first chunk of 131072 bytes already goes far past this limit. The exchange ends as an
    // error with status 0, and not even the first 1000 bytes are kept.
    limited->SetMaxBodyBytes(1000);
    HttpClient::Send(limited);
    Finish(limited);
    EXPECT_THAT(limited->error(), ::testing::HasSubstr("larger than 1000"));
    EXPECT_TRUE(limited->body().empty());
    EXPECT_EQ(limited->responseCode(), 0);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToWebAddresses) {
    auto redirected = Get("/redirect");
    Finish(redirected);
    EXPECT_EQ(redirected->responseCode(), 200);
    EXPECT_EQ(redirected->bodyText(), "hello world");
    EXPECT_EQ(redirected->responseHeader("X-Test"), "yes");

    // The redirect itself came over HTTP, but its target is a local file. The exchange ends as an
    // error with status 0, so the 302 is not passed on as an answer either.
    auto toFile = Get("/redirect-file");
    Finish(toFile);
    EXPECT_FALSE(toFile->error().empty());
    EXPECT_EQ(toFile->responseCode(), 0);
    EXPECT_TRUE(toFile->body().empty());

    // The same rule holds for the address a caller passes in.
    auto notWeb = HttpClient::Send("GET", "file:///etc/hostname");
    Finish(notWeb);
    EXPECT_FALSE(notWeb->error().empty());
    EXPECT_TRUE(notWeb->body().empty());
}

TEST_F(HttpClientTest, WithRedirectsOffTheRedirectIsTheAnswerAndItsTargetHearsNothing) {
    auto request = std::make_shared<HttpRequest>("GET", m_server->Url("/redirect"));
    request->SetFollowRedirects(false);
    HttpClient::Send(request);
    Finish(request);
    EXPECT_EQ(request->error(), "");
    // 302 is what the server library's set_redirect uses when given no status. The caller gets it
    // together with the Location header and may decide for itself.
    EXPECT_EQ(request->responseCode(), 302);
    EXPECT_EQ(request->responseHeader("Location"), "/hello");
    EXPECT_EQ(m_hellos.load(), 0);
}

TEST_F(HttpClientTest, AnAddressWithoutAWebSchemeIsRefusedBeforeAnythingIsLookedUp) {
    LogCapture log;
    // None of these names http or https: a bare path, a path with a query, a host without a scheme
    // and an empty text. The refusal arrives as a finished request with an error, so callers
    // handle it like any other failure.
    for (const char* address : {"users", "users/p1?install_id=1", "127.0.0.1/users", ""}) {
        auto request = HttpClient::Send("POST", address);
        Finish(request);
        EXPECT_EQ(request->error(), "not an http or https address") << address;
        EXPECT_EQ(request->responseCode(), 0) << address;
    }
    EXPECT_FALSE(log.Contains("started")) << "no exchange began";
    auto web = Get("/hello");
    Finish(web);
    EXPECT_EQ(web->responseCode(), 200);
    // Shows that a real exchange does log this word, without which the check that it was absent
    // above would prove nothing.
    EXPECT_TRUE(log.Contains("started GET " + m_server->Url("/hello")));
}

TEST_F(HttpClientTest, HeadersThatCouldSmuggleLinesAreRefusedBeforeSending) {
    LogCapture log;
    // A line break in a value would end the header and let the rest pass as a header of its own. A
    // blank or a colon in a name, or an empty name, would break the form of the line. One bad
    // header stops the whole request.
    for (auto [name, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"X-Token", "1\r\nX-Evil: 2"},
                                                                    {"X-Token", "a\nb"},
                                                                    {"X Token", "1"},
                                                                    {"X-Token:", "1"},
                                                                    {"", "1"}}) {
        auto request = std::make_shared<HttpRequest>("POST", m_server->Url("/echo"));
        request->SetHeader(name, value);
        HttpClient::Send(request);
        Finish(request);
        EXPECT_THAT(request->error(), ::testing::HasSubstr("invalid")) << name;
    }
    // The method is written into the first line of the request, so a line break there must be
    // refused as well.
    auto badMethod =
        HttpClient::Send("GET /x HTTP/1.1\r\n", m_server->Url("/echo?request_data_hash=SECRET"));
    Finish(badMethod);
    EXPECT_EQ(badMethod->error(), "invalid method");
    // The server counts every echo request it handles, so zero proves that the refusals came
    // before anything was sent.
    EXPECT_EQ(m_served.load(), 0);
    EXPECT_TRUE(log.Contains("not sent"));
    // The log reports that the request was not sent but must leave out the query of its address,
    // which can carry values that do not belong in a log.
    EXPECT_FALSE(log.Contains("SECRET"));
}

TEST_F(HttpClientTest, CompletionsRunInTheOrderTheExchangesEndedAndMaySendMore) {
    std::vector<std::string> order;
    std::shared_ptr<HttpRequest> followUp;
    auto slow = HttpClient::Send("GET", m_server->Url("/hang"),
                                 [&](HttpRequest&) { order.push_back("slow"); });
    // The slow exchange must be held at the gate before the fast one is sent. It is sent first and
    // ends later, which separates the order of ending from the order of sending.
    ASSERT_TRUE(PollUntil([&] { return m_server->Waiting() == 1; }));
    auto fast = HttpClient::Send("GET", m_server->Url("/hello"), [&](HttpRequest&) {
        order.push_back("fast");
        // Sends from inside a completion, so the client must cope with its list of exchanges
        // growing while a poll is working through it.
        followUp = HttpClient::Send("GET", m_server->Url("/missing"),
                                    [&](HttpRequest&) { order.push_back("follow-up"); });
    });
    ASSERT_TRUE(PollUntil([&] { return fast->isDone(); }));
    m_server->OpenGate();
    ASSERT_TRUE(PollUntil([&] { return order.size() == 3; }));
    // Only the first place is certain. Once the gate is open, the slow answer and the follow-up
    // race each other and may end in either order.
    EXPECT_EQ(order[0], "fast");
    EXPECT_EQ(followUp->responseCode(), 404);
    EXPECT_EQ(slow->bodyText(), "late");
}

TEST_F(HttpClientTest, ShutdownWithExchangesInFlightRunsNoCompletionAndLeavesAUsableClient) {
    int completions = 0;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 3; ++i) {
        requests.push_back(
            HttpClient::Send("GET", m_server->Url("/hang"), [&](HttpRequest&) { ++completions; }));
    }
    auto cancelled =
        HttpClient::Send("GET", m_server->Url("/hang"), [&](HttpRequest&) { ++completions; });
    // All four have to be held at the server, so that Shutdown meets running transfers and not
    // ones that were still waiting to start.
    ASSERT_TRUE(PollUntil([&] { return m_server->Waiting() == 4; }));
    cancelled->Cancel();  // ended, completion still due
    HttpClient::Shutdown();
    EXPECT_EQ(HttpClient::InFlight(), 0u);
    // Requests that are still held by their callers end with an error of their own, so code that
    // waits on isDone does not wait forever.
    for (const auto& request : requests) {
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->error(), "shut down");
    }
    HttpClient::Poll();
    // Neither the running exchanges nor the cancelled one, whose completion was already due, may
    // call back after Shutdown. The objects a completion refers to may be gone by then.
    EXPECT_EQ(completions, 0);

    auto after = Get("/hello");
    Finish(after);
    EXPECT_EQ(after->responseCode(), 200);
}

TEST_F(HttpClientTest, ARequestIsConfiguredOnlyBeforeItIsSent) {
    auto request = Get("/echo");
    LogCapture log;
    // The network thread may already be at work on the request, so late changes are ignored and
    // logged. The server sees neither the header nor the body.
    request->SetHeader("X-Token", "late");
    request->SetBody(std::string_view("late"));
    Finish(request);
    EXPECT_EQ(request->responseHeader("X-Seen-Token"), "");
    EXPECT_EQ(request->bodyText(), "");
    EXPECT_TRUE(log.Contains("after it was sent"));
}

// HTTPS against a certificate made for 127.0.0.1 alone.
class HttpsTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        m_cert = std::make_unique<TestCertificate>(m_dir.Path() / "ca.pem");
        auto server = std::make_unique<httplib::SSLServer>(m_cert->cert(), m_cert->key());
        // False when the certificate or the key could not be loaded. The test then ends here with
        // m_server still null, which is why TearDown checks the pointer.
        ASSERT_TRUE(server->is_valid());
        server->Post("/secure", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("secret:" + req.body, "text/plain");
        });
        m_server = std::make_unique<TestSupport::LoopbackServer>(std::move(server));
    }
    void TearDown() override {
        HttpClient::Reset();
        if (m_server) m_server->Stop();
        m_server.reset();
        DeviceFixture::TearDown();
    }

    // The host only changes the name in the address; the server stays the same. "localhost"
    // therefore reaches it under a name that its certificate does not carry. An empty path leaves
    // the request without a CA of its own, so the client-wide one counts, if there is any.
    std::shared_ptr<HttpRequest> Post(const char* host, const std::filesystem::path& ca) {
        auto request =
            std::make_shared<HttpRequest>("POST", m_server->Url("/secure", "https", host));
        request->SetBody(std::string_view("42"));
        if (!ca.empty()) request->SetCaFile(ca);
        HttpClient::Send(request);
        // EXPECT and not ASSERT, because this function returns a value and ASSERT works only in
        // functions that return void.
        EXPECT_TRUE(PollUntil([&] { return request->isDone(); }));
        return request;
    }

    std::unique_ptr<TestCertificate> m_cert;
    std::unique_ptr<TestSupport::LoopbackServer> m_server;
};

TEST_F(HttpsTest, TheNamedCaIsTrusted) {
    auto request = Post("127.0.0.1", m_cert->pemFile());
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->bodyText(), "secret:42");

    // The client-wide CA serves requests that name none.
    HttpClient::SetCaFile(m_cert->pemFile());
    // The empty path sets no CA on the request, so the exchange can succeed only through the
    // client-wide one.
    auto viaDefault = Post("127.0.0.1", {});
    EXPECT_EQ(viaDefault->responseCode(), 200);
}

TEST_F(HttpsTest, AnUntrustedCertificateOrAWrongHostNameIsRefused) {
    LogCapture log;
    // Depends on the fixture's reset having cleared a client-wide CA left by another test; with
    // one in place this exchange would succeed.
    auto untrusted = Post("127.0.0.1", {});
    EXPECT_EQ(untrusted->responseCode(), 0);
    EXPECT_FALSE(untrusted->error().empty());
    EXPECT_TRUE(untrusted->body().empty());

    // The certificate names 127.0.0.1 only.
    auto wrongHost = Post("localhost", m_cert->pemFile());
    EXPECT_EQ(wrongHost->responseCode(), 0);
    EXPECT_FALSE(wrongHost->error().empty());

    // A CA file that does not exist ends the exchange with an error too; it must not switch the
    // check off.
    auto missingCa = Post("127.0.0.1", m_dir.Path() / "no-such-ca.pem");
    EXPECT_EQ(missingCa->responseCode(), 0);
    EXPECT_FALSE(missingCa->error().empty());

    // Each refusal is an error in the log, not a quiet network failure.
    int refusals = 0;
    for (const LogCapture::Line& line : log.Lines()) {
        if (line.message.find("TLS refused") == std::string::npos) continue;
        EXPECT_EQ(line.level, Platform::LogLevel::Error) << line.message;
        ++refusals;
    }
    // One line for each of the three exchanges above: no matching CA, wrong host name and missing
    // CA file. An exact count also catches a refusal that is logged twice.
    EXPECT_EQ(refusals, 3);
}

}  // namespace
}  // namespace DeviceTest
