// `police` uploading its typed analytics to `police-backend` in a process of its own: with the
// backend down, then up; with the answer held and `police` killed meanwhile; with the request
// delayed before it is handled and `police` killed. Every record the game logged (its
// --analytics-log) must reach the stand-in exactly once.

#include "AppTestPaths.h"
#include "app/AppTestSupport.h"
#include "app/BackendProcess.h"
#include "app/SqliteQuery.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

// Each pause flush sends what waits. The first comes before the player and the settings have
// arrived; the run then ends paused, once they have, so nothing is left for the quit's own flush
// (whose answer no run waits for).
constexpr const char* PAUSE_SCRIPT = "40 pause\n60 resume\n200 pause\n";

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A record without what differs between the log and the upload: the submit time and the
// player id (filled at send when it was still null).
std::string Comparable(const std::string& line) {
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_object()) return "unreadable: " + line;
    record.erase("event_info_submitted");
    record.erase("game_player_id");
    return record.dump();
}

std::map<std::string, int> Counted(const std::vector<std::string>& lines) {
    std::map<std::string, int> counts;
    for (const std::string& line : lines)
        ++counts[Comparable(line)];
    return counts;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

class AnalyticsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = m_dir.Path() / "data";
        m_log = m_dir.Path() / "analytics.jsonl";
        m_script = m_dir.Path() / "input.txt";
        std::ofstream(m_script) << PAUSE_SCRIPT;
    }

    std::string Options(const std::string& backend) const {
        return "--backend " + backend + " --backend-hold-scale 0.01 --backend-deadline 2" +
               " --data-dir " + Quoted(m_data) + " --analytics-log " + Quoted(m_log) + " --input " +
               Quoted(m_script);
    }
    // A bounded run that ends paused.
    ProcessResult Run(const std::string& backend, int frames = 360) {
        return RunPolice("--frames " + std::to_string(frames) + " " + Options(backend));
    }
    // A real-time run in the background; its pid.
    pid_t Start(const std::string& backend) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string command = std::string(POLICE_BINARY) + " --headless " +
                                        Options(backend) + " > " +
                                        Quoted(m_dir.Path() / "killed.out") + " 2>&1";
            ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    static void Kill(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    fs::path Store() const { return m_data / "analytics_store.sqlite"; }
    std::vector<std::string> StoredAtTheGame() const {
        return QueryTexts(Store(), "SELECT json FROM records ORDER BY id");
    }
    static std::vector<std::string> Arrived(const fs::path& backendDir) {
        return QueryTexts(backendDir / "police-backend.sqlite",
                          "SELECT record FROM typed_events ORDER BY id");
    }
    // Waits (up to `seconds`) for `done`.
    static bool WaitFor(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }
    void ExpectEachLoggedRecordArrivedOnce(const fs::path& backendDir) {
        const auto logged = Counted(Lines(m_log));
        const auto arrived = Counted(Arrived(backendDir));
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(arrived, logged);
        for (const auto& [record, count] : arrived)
            EXPECT_EQ(count, 1) << record;
    }

    TestSupport::TempDir m_dir{"police-analytics-run"};
    fs::path m_data;
    fs::path m_log;
    fs::path m_script;
};

TEST_F(AnalyticsRunTest, DownThenUpEveryRecordArrivesOnce) {
    const fs::path backendDir = m_dir.Path() / "backend";
    std::string url;
    {
        // A backend that was there and is gone: its port refuses.
        BackendProcess gone(backendDir);
        url = gone.Url();
    }
    const ProcessResult down = Run(url);
    ASSERT_EQ(down.exitCode, 0) << down.output;
    const std::size_t logged = Lines(m_log).size();
    ASSERT_GT(logged, 0u);
    EXPECT_EQ(StoredAtTheGame().size(), logged);
    EXPECT_TRUE(Arrived(backendDir).empty());

    BackendProcess backend(backendDir);
    const ProcessResult up = Run(backend.Url());
    ASSERT_EQ(up.exitCode, 0) << up.output;
    EXPECT_GT(Lines(m_log).size(), logged);
    ExpectEachLoggedRecordArrivedOnce(backendDir);
    EXPECT_TRUE(StoredAtTheGame().empty());
}

struct KillCase {
    const char* name;
    const char* fault;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledRunTest : public AnalyticsRunTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledRunTest, KilledMidUploadTheRestartStoresOnce) {
    const fs::path backendDir = m_dir.Path() / "backend";
    BackendProcess backend(backendDir);
    ASSERT_EQ(backend.Admin("POST", "/_admin/faults", GetParam().fault), 200);
    const pid_t police = Start(backend.Url());
    // Held: the batch is stored, its answer waits. Delayed: the request waits unhandled at the
    // stand-in, however long a loaded machine took to send it.
    const bool held = std::string(GetParam().name) == "HeldAnswer";
    if (held) {
        ASSERT_TRUE(WaitFor([&] { return !Arrived(backendDir).empty(); }, 30));
    } else {
        ASSERT_TRUE(WaitFor(
            [&] {
                std::string reply;
                backend.Admin("GET", "/_admin/faults", {}, &reply);
                const auto answer = nlohmann::json::parse(reply, nullptr, false);
                return answer.is_object() && answer.value("delayed", 0) > 0;
            },
            30));
        EXPECT_TRUE(Arrived(backendDir).empty());
    }
    Kill(police);
    EXPECT_FALSE(StoredAtTheGame().empty());
    // The delayed one lands after the kill.
    ASSERT_TRUE(WaitFor([&] { return !Arrived(backendDir).empty(); }, 10));

    const ProcessResult again = Run(backend.Url());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    ExpectEachLoggedRecordArrivedOnce(backendDir);
    EXPECT_TRUE(StoredAtTheGame().empty());
}

const KillCase KILLS[] = {
    {"HeldAnswer", R"({"endpoint": "zembra-uat-events", "kind": "hold_answer", "delay_ms": 3000})"},
    {"DelayedRequest", R"({"endpoint": "zembra-uat-events", "kind": "delay", "delay_ms": 3000})"},
};

INSTANTIATE_TEST_SUITE_P(Analytics, KilledRunTest, ::testing::ValuesIn(KILLS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every fault switch -------------------------------------------------------------------------

// A run (real time, about five seconds) with one switch of the stand-in set, once or always, on
// the event upload or on every endpoint; then three clean runs. Every record the runs logged has
// arrived, and none twice.
struct FaultTableCase {
    std::string name;
    std::string fault;  // the switch without its endpoint and "always"
    std::string endpoint;
    bool always;
};

void PrintTo(const FaultTableCase& c, std::ostream* os) {
    *os << c.name;
}

class AnalyticsFaultTableTest : public AnalyticsRunTest,
                                public ::testing::WithParamInterface<FaultTableCase> {
protected:
    ProcessResult RunFor(const std::string& backend, int seconds) {
        return RunPolice(
            "timeout --foreground --preserve-status -s TERM " + std::to_string(seconds),
            "--headless " + Options(backend));
    }
};

TEST_P(AnalyticsFaultTableTest, NothingIsLostOrStoredTwice) {
    const FaultTableCase& c = GetParam();
    const fs::path backendDir = m_dir.Path() / "backend";
    BackendProcess backend(backendDir);
    const std::string fault = "{\"endpoint\": \"" + c.endpoint + "\", " +
                              c.fault.substr(1, c.fault.size() - 2) +
                              ", \"always\": " + (c.always ? "true" : "false") + "}";
    ASSERT_EQ(backend.Admin("POST", "/_admin/faults", fault), 200) << fault;
    const ProcessResult faulted = RunFor(backend.Url(), 5);
    EXPECT_EQ(faulted.exitCode, 0) << faulted.output;
    ASSERT_EQ(backend.Admin("DELETE", "/_admin/faults"), 200);
    std::string outputs = faulted.output;
    for (int run = 0; run < 3; ++run) {
        const ProcessResult clean = Run(backend.Url());
        EXPECT_EQ(clean.exitCode, 0) << clean.output;
        outputs += clean.output;
    }
    const auto logged = Counted(Lines(m_log));
    const auto arrived = Counted(Arrived(backendDir));
    ASSERT_FALSE(logged.empty()) << outputs;
    for (const auto& [record, count] : logged) {
        const auto found = arrived.find(record);
        EXPECT_NE(found, arrived.end()) << "lost: " << record;
    }
    for (const auto& [record, count] : arrived) {
        EXPECT_EQ(count, 1) << "stored " << count << " times: " << record;
        EXPECT_EQ(logged.count(record), 1u) << "never logged: " << record;
    }
    EXPECT_TRUE(StoredAtTheGame().empty());
}

std::vector<FaultTableCase> FaultTableCases() {
    const std::vector<std::pair<std::string, std::string>> switches = {
        {"Status202", R"({"kind": "status", "status": 202})"},
        {"Status421", R"({"kind": "status", "status": 421})"},
        {"Status423", R"({"kind": "status", "status": 423})"},
        {"Status426", R"({"kind": "status", "status": 426})"},
        {"Status428", R"({"kind": "status", "status": 428})"},
        {"Status503", R"({"kind": "status", "status": 503})"},
        {"Status503AfterApplying", R"({"kind": "status", "status": 503, "after": true})"},
        {"EmptyBody", R"({"kind": "empty_body"})"},
        {"EmptyBodyAfterApplying", R"({"kind": "empty_body", "after": true})"},
        {"MalformedBody", R"({"kind": "malformed_body"})"},
        {"MalformedBodyAfterApplying", R"({"kind": "malformed_body", "after": true})"},
        {"Freeze", R"({"kind": "freeze_requests"})"},
        {"DelayPastTheDeadline", R"({"kind": "delay", "delay_ms": 3000})"},
        {"AnswerLostAfterApplying", R"({"kind": "delay", "delay_ms": 3000, "after_apply": true})"},
        {"HoldAnswer", R"({"kind": "hold_answer", "delay_ms": 3000})"},
        {"DropConnection", R"({"kind": "drop_connection"})"},
        {"DropConnectionAfterApplying", R"({"kind": "drop_connection", "after": true})"},
        {"Redirect", R"({"kind": "redirect", "location": "http://127.0.0.1:9/"})"},
        {"RedirectAfterApplying",
         R"({"kind": "redirect", "location": "http://127.0.0.1:9/", "after": true})"},
    };
    std::vector<FaultTableCase> cases;
    for (const auto& [name, fault] : switches) {
        for (const bool always : {false, true}) {
            for (const std::string endpoint : {"zembra-uat-events", "*"}) {
                cases.push_back({name + (always ? "Always" : "Once") +
                                     (endpoint == "*" ? "Everywhere" : "OnTheUpload"),
                                 fault, endpoint, always});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Switches, AnalyticsFaultTableTest, ::testing::ValuesIn(FaultTableCases()),
                         [](const ::testing::TestParamInfo<FaultTableCase>& info) {
                             return info.param.name;
                         });

}  // namespace
