/*
 * Runs a real client against a real service inside one test process and records what both sides
 * saw. SetUp clears global state, starts the service, creates a player there and points the
 * client's addresses at it; a test may then change settings before MakeServer builds the client.
 * Queue sends requests through that client with callbacks that write to m_callbacks, while the
 * service's log sink fills m_log, which Calls counts. Nothing moves until frames run, so tests
 * alternate between queueing, RunUntil or RunFor, and steps of m_now. TearDown takes the parts
 * down in the reverse of the order they depend on each other.
 */
#pragma once

// The backend client against the stand-in backend over real HTTP on loopback: a running
// service with a player, a headless host on the wall clock (so transfers and ticks happen in
// real time) and a test clock for the client's time-outs, holds and back-offs.

#include "tests/backend/BackendTestClient.h"
#include "tests/server/TestRecords.h"

#include "backend/Service.h"
#include "core/json/JsonValue.h"
#include "platform/device/Device.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "server/BaseServer.h"
#include "server/HTTP/ResponseCallbackDispatcher.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerBuildSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ServerTest {

using ZBServer::QueueStatus;
using ZBServer::Request;
using ZBServer::ResponseObjectHandler;
using ZBServer::Server;

// What the callbacks of queued requests saw, in the order they ran.
struct CallbackLog {
    struct Entry {
        std::string what;  // "finished:<tag>", "cache:<tag>", "error:<tag>"
        // Stays 0 for answers that are not errors, and becomes -9999 when an error table comes
        // without a code, so the two can be told apart.
        int code = 0;      // error code
        std::string status;
        int hits = 0;
        std::string rawText;  // the body of an answer from an override address
    };
    std::vector<Entry> entries;

    // The returned callback keeps a pointer to this log, so the log must outlive the client that
    // may still call it, and must not be moved.
    Server::ErrorCallback Error(const std::string& tag) {
        return [this, tag](const JsonTable& error) {
            entries.push_back(Entry{"error:" + tag,
                                    error.GetInt("code", -9999),
                                    std::string(error.GetString("status")),
                                    0,
                                    {}});
        };
    }
    Server::FinishedCallback Finished(const std::string& tag) {
        return [this, tag](ResponseObjectHandler& answer) {
            entries.push_back(
                Entry{"finished:" + tag, 0, {}, answer.GetNumHits(), answer.GetRawText()});
        };
    }
    // Leaves the raw text out, so rawText is filled for finished answers alone.
    Server::CacheCallback Cache(const std::string& tag) {
        return [this, tag](ResponseObjectHandler& answer) {
            entries.push_back(Entry{"cache:" + tag, 0, {}, answer.GetNumHits(), {}});
        };
    }
    std::vector<std::string> What() const {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            out.push_back(e.what);
        return out;
    }
    // Compares the whole text: "finished:a" does not count "finished:again". FinalStatusTest
    // queues many requests under one tag and relies on the number.
    std::size_t Count(const std::string& what) const {
        return static_cast<std::size_t>(std::count_if(
            entries.begin(), entries.end(), [&](const Entry& e) { return e.what == what; }));
    }
    // Gives the first match, or null when there is none. The pointer leads into the vector, so it
    // must not be kept across a callback that adds an entry.
    const Entry* Find(const std::string& what) const {
        for (const Entry& e : entries) {
            if (e.what == what) return &e;
        }
        return nullptr;
    }
};

class BackendClientFixture : public ServerObjectTest {
protected:
    // Turns seconds into frames: a limit of 10 s is about 1200 frames.
    static constexpr double FRAME = 1.0 / 120.0;

    void SetUp() override {
        ServerObjectTest::SetUp();
        // Runs here as well as in TearDown, so a test starts from known state whatever ran before
        // it in the process.
        ResetStatics();
        Platform::Paths::SetDataDir(m_data.Path());
        Platform::Resources::SetRoot(m_resources.Path());
        ZBServer::ServerObjectFactory::RegisterType<Bank>("bank");

        Backend::ServiceOptions options;
        options.logRequests = true;
        // The lock lets the service add lines from another thread while the test counts them. The
        // line is a view, so its text is copied into the log.
        options.logSink = [this](std::string_view line) {
            std::lock_guard lock(m_logMutex);
            m_log.emplace_back(line);
        };
        ASSERT_TRUE(m_service.Start(options));
        // The address is known once the service has started, so the client made with an empty one
        // is replaced here.
        m_client = BackendTest::Client(m_service.BaseUrl());
        m_player = m_client.CreatePlayer();
        // Gives all environments the same address by default. A test that needs others must set
        // them after this and before MakeServer.
        ZBServer::ServerBuildSettings::SetBaseURIs(m_service.BaseUrl());
        m_host.UseWallClock();
    }

    void TearDown() override {
        // The client goes first, while the transport and the objects its callbacks write to still
        // exist. Left to the destructors it would outlive m_callbacks, which is declared after it
        // and so destroyed before it.
        m_server.reset();
        Platform::HttpClient::Shutdown();
        m_service.Stop();
        ResetStatics();
        ServerObjectTest::TearDown();
    }

    static void ResetStatics() {
        Engine::HeadlessHost::Reset();
        HTTP::ResponseCallbackDispatcher::Reset();
        Platform::HttpClient::Reset();
        Platform::Device::Reset();
        Platform::Resources::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::Reset();
        ZBServer::ServerBuildSettings::Reset();
        ZBServer::BaseServer::ResetInstanceCounter();
        // An empty handler drops the one a test installed, which may refer to that test's local
        // variables.
        Server::SetForceUpgradeHandler({});
    }

    // A client on the test clock, initialised, holding the player's authentication details
    // (none with `withPlayer` false).
    Server& MakeServer(bool withPlayer = true) {
        // On a second call the new client is built before the old one is destroyed. A test that
        // needs a true restart resets m_server itself first.
        m_server = std::make_unique<Server>();
        // Set before Initialise, so that nothing in the start-up takes its time from another
        // clock.
        m_server->SetClock([this] { return m_now; });
        m_server->Initialise(nullptr);
        if (withPlayer) GivePlayer(*m_server, m_player);
        return *m_server;
    }
    // Changes the details in memory and does not store them. A test that restarts the client must
    // save them itself.
    static void GivePlayer(Server& server, const BackendTest::Player& player) {
        server.GetAuthDetails().authPlayerId = player.id;
        server.GetAuthDetails().authCreationKey = player.key;
    }

    // A GET of `endpoint` with the base arguments plus `own`.
    static std::shared_ptr<Request> Get(const std::string& endpoint, const JsonTable& own = {}) {
        auto request = std::make_shared<Request>();
        request->endpoint = endpoint;
        request->requestData.args.Set("limit", JsonValue(1000));
        request->requestData.args.Set("sort_by", JsonValue("new"));
        for (const auto& [key, value] : own)
            request->requestData.args.Set(key, value);
        return request;
    }

    // Returns the queue key, which is empty when the request could not be encoded. Callbacks may
    // run before this returns, for a cached answer or a refusal. The default cacheTimeout of 0
    // lets no cached answer count as final, unless requests are frozen.
    std::string Queue(const std::shared_ptr<Request>& request, const std::string& tag,
                      std::int64_t cacheTimeout = 0, float responseTimeout = -1) {
        return m_server->QueueRequest(request, "tests", m_callbacks.Error(tag),
                                      m_callbacks.Finished(tag), m_callbacks.Cache(tag),
                                      cacheTimeout, responseTimeout);
    }

    // Frames on the wall clock until `done`, for at most about `seconds`.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        // Gives false when the frames run out, so callers wrap it in ASSERT_TRUE to stop at a wait
        // that failed.
        return m_host.RunUntil(done, static_cast<std::int64_t>(seconds / FRAME));
    }
    // About `seconds` of frames (ticks come every 0.5 s of them).
    void RunFor(double seconds) { m_host.RunFrames(static_cast<int>(seconds / FRAME)); }
    bool Answered(const std::string& tag) {
        // A cache callback does not count, since the network answer is still to come after it.
        return m_callbacks.Count("finished:" + tag) + m_callbacks.Count("error:" + tag) > 0;
    }

    // Answers the service gave to `method path` ("GET /bank"), dropped connections included.
    int Calls(const std::string& methodAndPath) { return LogLines(methodAndPath + " -> "); }
    // Those answered with `status`.
    int CallsAnswered(const std::string& methodAndPath, int status) {
        return LogLines(methodAndPath + " -> " + std::to_string(status));
    }
    // Looks for the text anywhere in a line. The " -> " that callers add ends the path, so "GET
    // /bank" does not match a longer path that begins the same way.
    int LogLines(const std::string& needle) {
        std::lock_guard lock(m_logMutex);
        return static_cast<int>(std::count_if(m_log.begin(), m_log.end(), [&](const auto& line) {
            return line.find(needle) != std::string::npos;
        }));
    }

    void AddFault(const std::string& json) {
        const BackendTest::HttpResult result =
            BackendTest::Http::Request("POST", m_service.BaseUrl() + "_admin/faults", json);
        // A failed ASSERT leaves this helper and not the test, which then goes on with the failure
        // recorded.
        ASSERT_EQ(result.status, 200) << result.body;
    }
    void ClearFaults() { m_service.Faults().Clear(); }

    TestSupport::TempDir m_data;
    TestSupport::TempDir m_resources;
    Backend::Service m_service;
    BackendTest::Client m_client{""};
    BackendTest::Player m_player;
    Engine::HeadlessHost m_host{FRAME};
    double m_now = 1000;  // the client's clock, seconds
    std::unique_ptr<Server> m_server;
    CallbackLog m_callbacks;

private:
    // Guards m_log, which is filled by the sink and read by LogLines.
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

}  // namespace ServerTest
