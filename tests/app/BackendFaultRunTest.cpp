// `police` against `police-backend` in a process of its own: every fault switch, once and
// always, on a first boot and a later one; a loop of starts killed in their first second; and a
// run with no backend at all. Holds and back-offs are cut short (--backend-hold-scale), so each
// run lasts seconds.

#include "app/AppTestSupport.h"
#include "app/BackendProcess.h"
#include "support/SlowPeer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

// Short holds for every run here: 202 and maintenance 0.3 s, a creation retried after 0.05 s.
const std::string QUICK = "--backend-hold-scale 0.01 --backend-deadline 1";

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string Text(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

// `police prefs` of a folder: key -> value; the exit code in `exitCode`.
std::map<std::string, nlohmann::json> PrefsOf(const fs::path& dataDir, int* exitCode = nullptr) {
    const ProcessResult dump = RunPolice("prefs --data-dir " + Quoted(dataDir));
    if (exitCode) *exitCode = dump.exitCode;
    std::map<std::string, nlohmann::json> values;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.contains("key")) values[entry["key"]] = entry["value"];
    }
    return values;
}

// One request line of the backend's log: "GET /games-settings -> 200 (freeze)".
struct Served {
    std::string method;
    std::string path;
    std::string status;
    std::string note;
};

std::vector<Served> ServedIn(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<Served> served;
    for (std::size_t i = from; i < lines.size(); ++i) {
        // "... police-backend info: GET /games-settings -> 200 (freeze)"
        const std::size_t info = lines[i].find(" info: ");
        const std::size_t arrow = lines[i].find(" -> ");
        if (info == std::string::npos || arrow == std::string::npos || arrow < info) continue;
        std::istringstream head(lines[i].substr(info + 7, arrow - info - 7));
        Served line;
        if (!(head >> line.method >> line.path) ||
            (line.method != "GET" && line.method != "POST" && line.method != "PUT")) {
            continue;
        }
        std::string rest = lines[i].substr(arrow + 4);
        if (const std::size_t open = rest.find(" ("); open != std::string::npos) {
            line.note = rest.substr(open + 2, rest.size() - open - 3);
            rest.resize(open);
        }
        line.status = rest;
        served.push_back(line);
    }
    return served;
}

// Request ids the backend applied, with how often: "applied POST /users request ID".
std::map<std::string, int> AppliedIds(const std::vector<std::string>& lines) {
    std::map<std::string, int> applied;
    for (const std::string& line : lines) {
        const std::size_t at = line.find(" info: applied ");
        const std::size_t id = line.rfind(" request ");
        if (at == std::string::npos || id == std::string::npos || id < at) continue;
        ++applied[line.substr(id + 9)];
    }
    return applied;
}

// ---- every fault switch -------------------------------------------------------------------------

struct FaultRunCase {
    std::string name;
    std::string fault;  // a switch for every endpoint, without "always"
    bool always;
    bool laterBoot;  // the player exists before the faulted run
};

void PrintTo(const FaultRunCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultRunTest : public ::testing::TestWithParam<FaultRunCase> {
protected:
    // A run of `police` against the backend; `seconds` of real time, or 300 quick frames.
    ProcessResult Run(double seconds = 0) {
        m_runStarts.push_back(m_backend.LogLines().size());
        const std::string args = "--log --backend " + m_backend.Url() + " --data-dir " +
                                 Quoted(m_data.Path()) + " " + QUICK;
        ProcessResult result = seconds > 0
                                   ? RunPolice("timeout --foreground --preserve-status -s TERM " +
                                                   std::to_string(seconds),
                                               "--headless " + args)
                                   : RunPolice("--frames 300 " + args);
        m_outputs.push_back(result.output);
        return result;
    }

    TestSupport::TempDir m_data{"police-fault-run"};
    TestSupport::TempDir m_backendDir{"police-fault-backend"};
    BackendProcess m_backend{m_backendDir.Path()};
    std::vector<std::size_t> m_runStarts;
    std::vector<std::string> m_outputs;
};

TEST_P(FaultRunTest, LeavesOnePlayerAndServesAndAppliesEachCallOnce) {
    const FaultRunCase& c = GetParam();
    TestSupport::SlowPeer elsewhere;  // where a redirect points; it must hear nothing
    std::string fault = c.fault;
    const std::string marker = "ELSEWHERE";
    if (const std::size_t at = fault.find(marker); at != std::string::npos)
        fault.replace(at, marker.size(), elsewhere.Url("/"));

    if (c.laterBoot) {
        const ProcessResult made = Run();
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_FALSE(Text(PrefsOf(m_data.Path())["authPlayerId"]).empty()) << made.output;
    }
    const std::string switched =
        fault.substr(0, fault.size() - 1) + ", \"always\": " + (c.always ? "true" : "false") + "}";
    ASSERT_EQ(m_backend.Admin("POST", "/_admin/faults", switched), 200) << switched;
    // An "always" switch is cleared while the run goes on; the client must recover in it.
    std::thread clearer;
    if (c.always) {
        clearer = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            m_backend.Admin("DELETE", "/_admin/faults");
        });
    }
    const ProcessResult faulted = Run(4.5);
    if (clearer.joinable()) clearer.join();
    m_backend.Admin("DELETE", "/_admin/faults");
    EXPECT_EQ(faulted.exitCode, 0) << faulted.output;
    const ProcessResult after = Run();
    EXPECT_EQ(after.exitCode, 0) << after.output;

    // One player for the folder, and the client knows it.
    const std::vector<std::string> installs = m_backend.PlayerInstalls();
    int exitCode = -1;
    std::map<std::string, nlohmann::json> prefs = PrefsOf(m_data.Path(), &exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(installs.size(), 1u) << faulted.output << after.output;
    EXPECT_EQ(prefs["authInstallId"], installs[0]);
    EXPECT_FALSE(Text(prefs["authPlayerId"]).empty()) << after.output;

    const std::vector<std::string> log = m_backend.LogLines();
    for (const auto& [id, times] : AppliedIds(log))
        EXPECT_EQ(times, 1) << "request " << id << " applied more than once";

    for (std::size_t run = 0; run < m_runStarts.size(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::size_t end = run + 1 < m_runStarts.size() ? m_runStarts[run + 1] : log.size();
        const std::vector<std::string> lines(log.begin(), log.begin() + static_cast<long>(end));
        std::map<std::string, int> plainGets;
        int settingsServed = 0;
        for (const Served& served : ServedIn(lines, m_runStarts[run])) {
            if (served.method != "GET") continue;
            // Only an answer no switch touched counts: a switch may ask for another one.
            if (served.note.empty() && served.status != "connection dropped")
                ++plainGets[served.path];
            if (served.path == "/games-settings" && served.status == "200" &&
                served.note.find("fault") == std::string::npos &&
                served.note.find("freeze") == std::string::npos) {
                ++settingsServed;
            }
        }
        // While requests are frozen the client asks for its player again, on purpose (that
        // fetch is exempt and its answer lifts the freeze); which answer carries the freeze is
        // a race between the requests in flight, so each such re-ask may add one plain answer.
        const int reasks = Count(m_outputs[run], "requests are frozen; asking the backend again");
        for (const auto& [path, times] : plainGets) {
            const int allowed = path.starts_with("/users/") ? 1 + reasks : 1;
            EXPECT_LE(times, allowed) << "GET " << path << " answered " << times << " times\n"
                                      << m_outputs[run];
        }
        const int taken = Count(m_outputs[run], "GameSettings: took the backend's settings");
        EXPECT_LE(taken, 1) << m_outputs[run];
        EXPECT_LE(taken, settingsServed) << m_outputs[run];
    }
    EXPECT_EQ(elsewhere.Accepted(), 0) << "a redirect was followed";
}

std::vector<FaultRunCase> FaultRunCases() {
    const std::vector<std::pair<std::string, std::string>> switches = {
        {"Status202", R"({"kind": "status", "status": 202})"},
        {"Status421", R"({"kind": "status", "status": 421})"},
        {"Status423", R"({"kind": "status", "status": 423})"},
        {"Status426", R"({"kind": "status", "status": 426})"},
        {"Status428", R"({"kind": "status", "status": 428})"},
        {"Status503", R"({"kind": "status", "status": 503})"},
        {"EmptyBody", R"({"kind": "empty_body"})"},
        {"MalformedBody", R"({"kind": "malformed_body"})"},
        {"Freeze", R"({"kind": "freeze_requests"})"},
        {"DelayPastTheDeadline", R"({"kind": "delay", "delay_ms": 1500})"},
        {"AnswerLostAfterApplying", R"({"kind": "delay", "delay_ms": 1500, "after_apply": true})"},
        {"DropConnection", R"({"kind": "drop_connection"})"},
        {"Redirect", R"({"kind": "redirect", "location": "ELSEWHERE"})"},
    };
    std::vector<FaultRunCase> cases;
    for (const auto& [name, fault] : switches) {
        for (const bool always : {false, true}) {
            for (const bool later : {false, true}) {
                cases.push_back(
                    {name + (always ? "Always" : "Once") + (later ? "LaterBoot" : "FirstBoot"),
                     fault, always, later});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Switches, FaultRunTest, ::testing::ValuesIn(FaultRunCases()),
                         [](const ::testing::TestParamInfo<FaultRunCase>& info) {
                             return info.param.name;
                         });

// ---- kills in the first second ------------------------------------------------------------------

// Fresh folders, each start killed at a seeded moment of its first second, then run once to its
// end: one player a folder, the viewer reads every store, no temporary file is left. The
// default run takes 5 folders a shard; POLICE_KILL_LOOP_FOLDERS (the slow run: 100) spreads
// that many over the shards.
class KillLoopTest : public ::testing::TestWithParam<int> {
protected:
    static constexpr int SHARDS = 4;

    static int FoldersPerShard() {
        const char* wanted = std::getenv("POLICE_KILL_LOOP_FOLDERS");
        const int total = wanted ? std::atoi(wanted) : 20;
        return std::max(1, (total + SHARDS - 1) / SHARDS);
    }
};

TEST_P(KillLoopTest, EachFolderEndsWithOnePlayerAReadableStoreAndNoTemporaryFile) {
    const int shard = GetParam();
    const int folders = FoldersPerShard();
    TestSupport::TempDir root{"police-kill-loop"};
    BackendProcess backend{root.Path() / "backend"};
    std::mt19937 random(20241220u + static_cast<unsigned>(shard));
    std::uniform_int_distribution<int> killAfterMs(20, 1000);
    std::set<std::string> finalInstalls;

    for (int n = 0; n < folders; ++n) {
        const fs::path data = root.Path() / ("data-" + std::to_string(n));
        const int ms = killAfterMs(random);
        SCOPED_TRACE("folder " + std::to_string(n) + ", killed after " + std::to_string(ms) +
                     " ms");
        const ProcessResult killed = RunPolice(
            "timeout -s KILL " + std::to_string(ms / 1000.0),
            "--headless --backend " + backend.Url() + " --data-dir " + Quoted(data) + " " + QUICK);
        EXPECT_NE(killed.exitCode, 0) << "not killed: " << killed.output;
        int viewer = -1;
        PrefsOf(data, &viewer);
        EXPECT_EQ(viewer, 0) << "the store a kill left cannot be read";

        const ProcessResult clean = RunPolice("--frames 300 --log --backend " + backend.Url() +
                                              " --data-dir " + Quoted(data) + " " + QUICK);
        EXPECT_EQ(clean.exitCode, 0) << clean.output;
        std::map<std::string, nlohmann::json> prefs = PrefsOf(data, &viewer);
        EXPECT_EQ(viewer, 0);
        EXPECT_FALSE(Text(prefs["authPlayerId"]).empty()) << clean.output;
        finalInstalls.insert(Text(prefs["authInstallId"]));
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << "left: " << entry.path();
        }
    }
    // One player a folder, none orphaned: every player the backend made belongs to a folder.
    const std::vector<std::string> installs = backend.PlayerInstalls();
    EXPECT_EQ(installs.size(), static_cast<std::size_t>(folders));
    EXPECT_EQ(std::set<std::string>(installs.begin(), installs.end()), finalInstalls);
}

INSTANTIATE_TEST_SUITE_P(Shards, KillLoopTest, ::testing::Range(0, 4));

// ---- no backend ---------------------------------------------------------------------------------

TEST(OfflineRunTest, WithTheBackendOffNothingIsSentAndTheRunSaysOnceThatItIsOffline) {
    TestSupport::TempDir data{"police-offline"};
    const ProcessResult run =
        RunPolice("--frames 200 --log --backend off --data-dir " + Quoted(data.Path()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("] http: "), std::string::npos)
        << "the transport started an exchange: " << run.output;
    EXPECT_EQ(Count(run.output, "offline: nothing is sent"), 1) << run.output;
    // The creation waits for a later run with a backend; nothing was made of it here.
    EXPECT_TRUE(Text(PrefsOf(data.Path())["authPlayerId"]).empty());
}

}  // namespace
