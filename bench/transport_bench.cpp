// 1,000 signed GET requests through the backend client's queue to the stand-in backend on
// loopback, against plain libcurl doing the same calls.
//
// A queue round queues 1,000 requests (distinct arguments, so none joins another), runs one
// queue pass (all are sent at once, as the 0.5 s tick would) and runs frames on the wall
// clock, one a millisecond, until every finished callback has run: signing, the HTTP layer and
// its per-frame dispatch, the two decodes per answer (a large body on a worker thread), the
// response handler and the cache. Frames are paced as a display paces a game's (only faster,
// so an answer waits at most a millisecond for its frame): stepped as fast as they go, the
// main thread would spin a core the whole round, and the transfers and the stand-in, not the
// spinning, are what is measured.
// The baselines send the very same signed addresses the queue sent: "multi" all at once
// through one libcurl multi handle with the client's cap on connections to one host (the
// queue's concurrency; without a cap the stand-in refuses what is past its 256 connections an
// address), each transfer freed as it ends (the queue's time includes freeing its own),
// "loop" one after another with curl_easy_perform on one handle. The stand-in keeps its
// connections, so every way uses its connections again.
//
// Transport/Ratios reports each way's best round of ROUNDS as requests per second and the
// queue's time over each baseline's (queue_vs_multi, queue_vs_loop; 1 would mean the queue
// adds nothing to the calls themselves).

#include "backend/Service.h"
#include "core/json/JsonValue.h"
#include "platform/device/HttpClient.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/HeadlessHost.h"
#include "server/HTTP/Request.h"
#include "server/HTTP/Response.h"
#include "server/HTTP/ResponseCallbackDispatcher.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerBuildSettings.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerRecord.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace ZBServer::Requests;

constexpr int REQUESTS = 1000;
constexpr int ROUNDS = 5;
constexpr double FRAME_SECONDS = 0.001;

struct Bank : ServerRecord<Bank, ServerObjectDocument> {
    static void AddMappings(ZBServer::KeyMapBuilder<Bank>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("balances", &Bank::balances);
    }
    std::map<std::string, std::int32_t> balances;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

CURL* MakeEasy(const std::string& url, std::string* body) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
    return easy;
}

// The player the requests are signed for: (id, creation key).
std::pair<std::string, std::string> CreatePlayer(const std::string& base) {
    const std::string body =
        R"({"install_id": "bench-install", "game_id": "dunmar", "game_edition_id": "android",)"
        R"( "game_edition_version": "1.1.4.1240", "auth_resource_variant": "", "utc_offset": 0,)"
        R"( "request_data": "{\"args\":{}, \"time\":1700000000000, \"uri\":\")" +
        base + R"(users\"}", "locale": "en"})";
    std::string answer;
    CURL* easy = MakeEasy(base + "users", &answer);
    curl_slist* headers = curl_slist_append(nullptr, "content-type: application/json");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_perform(easy);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    const nlohmann::json outer = nlohmann::json::parse(answer, nullptr, false);
    if (!outer.is_object() || !outer.contains("response")) return {};
    const nlohmann::json inner = nlohmann::json::parse(outer["response"].get<std::string>());
    return {inner["resources"]["order"][0].get<std::string>(),
            inner["resources"]["extra_data"]["creation_key"].get<std::string>()};
}

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class Bench {
public:
    Bench() {
        char pattern[] = "/tmp/police-transport-bench-XXXXXX";
        m_folder = mkdtemp(pattern);
        Platform::Paths::SetDataDir(m_folder);
        Backend::ServiceOptions options;
        options.logSink = [](std::string_view) {};
        m_service.Start(options);
        ZBServer::ServerBuildSettings::SetBaseURIs(m_service.BaseUrl());
        ZBServer::ServerObjectFactory::RegisterType<Bank>("bank");
        m_player = CreatePlayer(m_service.BaseUrl());
        m_host.UseWallClock();
        m_server = std::make_unique<ZBServer::Server>();
        m_server->Initialise(nullptr);
        m_server->GetAuthDetails().authPlayerId = m_player.first;
        m_server->GetAuthDetails().authCreationKey = m_player.second;
        m_server->SetResponseInterceptor([this](HTTP::Request& request) {
            if (request.response && request.response->status() == 200) {
                m_urls.push_back(request.uri);
            }
        });
    }
    ~Bench() {
        m_server.reset();
        Engine::HeadlessHost::Reset();
        HTTP::ResponseCallbackDispatcher::Reset();
        Platform::HttpClient::Reset();
        m_service.Stop();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        ZBServer::ServerBuildSettings::Reset();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    bool Ready() const { return m_service.IsRunning() && !m_player.first.empty(); }

    // Seconds for one round through the queue; the addresses it sent are kept.
    double QueueRound(int round) {
        m_urls.clear();
        int finished = 0;
        int failed = 0;
        const auto start = Clock::now();
        for (int i = 0; i < REQUESTS; ++i) {
            auto request = std::make_shared<ZBServer::Request>();
            request->endpoint = "bank";
            request->requestData.args.Set("limit", JsonValue(1000));
            request->requestData.args.Set("sort_by", JsonValue("new"));
            request->requestData.args.Set("n", JsonValue(round * REQUESTS + i));
            m_server->QueueRequest(
                request, "bench", [&](const JsonTable&) { ++failed; },
                [&](ZBServer::ResponseObjectHandler&) { ++finished; }, {}, 0, -1);
        }
        m_server->FlushQueue();
        m_host.RunUntil([&] { return finished + failed == REQUESTS || Seconds(start) > 60; });
        const double seconds = Seconds(start);
        m_failed += failed;
        return seconds;
    }

    // The same addresses, all at once through one multi handle; the answers with status 200
    // in `answered`.
    double MultiRound(std::size_t& answered) const {
        const auto start = Clock::now();
        CURLM* multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                          Platform::HttpClient::MAX_HOST_CONNECTIONS);
        std::vector<std::string> bodies(m_urls.size());
        for (std::size_t i = 0; i < m_urls.size(); ++i)
            curl_multi_add_handle(multi, MakeEasy(m_urls[i], &bodies[i]));
        // libcurl's own loop: each transfer is read, taken out and freed as it ends, as the
        // client's network thread does.
        answered = 0;
        int running = 1;
        while (running > 0) {
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                long status = 0;
                curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
                answered += status == 200;
                CURL* easy = message->easy_handle;
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
            }
            if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        const double seconds = Seconds(start);
        curl_multi_cleanup(multi);  // its connections closed, which the queue keeps
        return seconds;
    }

    // The same addresses, one after another on one handle.
    double LoopRound() const {
        const auto start = Clock::now();
        std::string body;
        CURL* easy = MakeEasy({}, &body);
        for (const std::string& url : m_urls) {
            body.clear();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_perform(easy);
        }
        curl_easy_cleanup(easy);
        return Seconds(start);
    }

    std::size_t Sent() const { return m_urls.size(); }
    int Failed() const { return m_failed; }

private:
    std::filesystem::path m_folder;
    Backend::Service m_service;
    std::pair<std::string, std::string> m_player;
    Engine::HeadlessHost m_host{FRAME_SECONDS};
    std::unique_ptr<ZBServer::Server> m_server;
    std::vector<std::string> m_urls;
    int m_failed = 0;
};

void BM_TransportRatios(benchmark::State& state) {
    Platform::Log::SetEcho(false);
    Bench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the stand-in backend did not start");
        return;
    }
    double queue = 1e9;
    double multi = 1e9;
    double loop = 1e9;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < ROUNDS; ++i) {
            queue = std::min(queue, bench.QueueRound(round++));
            if (bench.Sent() != static_cast<std::size_t>(REQUESTS)) {
                state.SkipWithError("not every request was answered");
                return;
            }
            std::size_t answered = 0;
            multi = std::min(multi, bench.MultiRound(answered));
            if (answered != static_cast<std::size_t>(REQUESTS)) {
                state.SkipWithError("not every baseline request was answered");
                return;
            }
            loop = std::min(loop, bench.LoopRound());
        }
    }
    state.counters["failed"] = bench.Failed();
    state.counters["queue_rps"] = REQUESTS / queue;
    state.counters["multi_rps"] = REQUESTS / multi;
    state.counters["loop_rps"] = REQUESTS / loop;
    state.counters["queue_vs_multi"] = queue / multi;
    state.counters["queue_vs_loop"] = queue / loop;
}
BENCHMARK(BM_TransportRatios)
    ->Name("Transport/Ratios")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
