// `police` sending its named events to `police-backend` in a process of its own: with the backend
// down they wait on disk as pages, and the next run, once a player exists, sends each page's events
// once and deletes the pages. A batch upload the stand-in refuses with 400 leaves its report in the
// crash reporter's file. A start-up brings each analytics SDK up once.

#include "app/AppTestSupport.h"
#include "app/BackendProcess.h"
#include "app/SqliteQuery.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

constexpr const char* PAUSE_SCRIPT = "40 pause\n60 resume\n200 pause\n";
constexpr const char* PAGE_PREFIX = "cached_analytics_";

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What tells one backend event from another: its type, order and device time.
std::string Key(const nlohmann::json& event) {
    return event.value("event_type", "") + "#" + std::to_string(event.value("order", -1)) + "@" +
           std::to_string(event.value("device_time_ms", std::int64_t{-1}));
}

class NamedEventsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = m_dir.Path() / "data";
        m_script = m_dir.Path() / "input.txt";
        std::ofstream(m_script) << PAUSE_SCRIPT;
    }
    ProcessResult Run(const std::string& backend, int frames = 360) {
        return RunPolice("--frames " + std::to_string(frames) + " --backend " + backend +
                         " --backend-hold-scale 0.01 --backend-deadline 2 --data-dir " +
                         Quoted(m_data) + " --input " + Quoted(m_script));
    }
    std::vector<fs::path> Pages() const {
        std::vector<fs::path> pages;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_data, error))
            if (entry.path().filename().string().rfind(PAGE_PREFIX, 0) == 0)
                pages.push_back(entry.path());
        return pages;
    }
    std::string PageCount() const {
        const auto rows = QueryTexts(m_data / "prefs.sqlite3",
                                     "SELECT value FROM prefs WHERE key = 'num_analytics_pages'");
        return rows.empty() ? "" : rows[0];
    }

    TestSupport::TempDir m_dir{"police-named-events-run"};
    fs::path m_data;
    fs::path m_script;
};

// The analytics service and social SDKs are brought up by the start-up alone: the scene's
// analytics component, starting on the first frame, does not start them again. No pause in this
// run, so the app is activated once, when the social SDK is up.
TEST_F(NamedEventsRunTest, StartUpBringsEachSdkUpOnce) {
    const ProcessResult run = RunPolice(
        "--frames 90 --log --backend off --device country=US"
        " --data-dir " +
        Quoted(m_data));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "SDK analytics.Initialize()"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "SDK social.Init()"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "SDK social.ActivateApp()"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "SDK mobile_analytics.CheckAndFixDependenciesAsync()"), 1)
        << run.output;
}

TEST_F(NamedEventsRunTest, PagesWaitForTheBackendThenArriveOnce) {
    const fs::path backendDir = m_dir.Path() / "backend";
    std::string url;
    {
        BackendProcess gone(backendDir);
        url = gone.Url();
    }
    const ProcessResult down = Run(url);
    ASSERT_EQ(down.exitCode, 0) << down.output;
    const std::vector<fs::path> pages = Pages();
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(PageCount(), std::to_string(pages.size()));
    std::map<std::string, int> waiting;
    for (const fs::path& page : pages) {
        const nlohmann::json events = nlohmann::json::parse(ReadFile(page), nullptr, false);
        ASSERT_TRUE(events.is_array()) << page;
        for (const auto& event : events)
            ++waiting[Key(event)];
    }
    ASSERT_FALSE(waiting.empty());

    BackendProcess backend(backendDir);
    const ProcessResult up = Run(backend.Url());
    ASSERT_EQ(up.exitCode, 0) << up.output;
    const fs::path store = backendDir / "police-backend.sqlite";
    EXPECT_FALSE(QueryTexts(store, "SELECT id FROM players").empty());
    std::map<std::string, int> arrived;
    for (const std::string& text : QueryTexts(store, "SELECT event FROM analytics_events"))
        ++arrived[Key(nlohmann::json::parse(text, nullptr, false))];
    for (const auto& [key, count] : waiting)
        EXPECT_EQ(arrived[key], 1) << key;
    EXPECT_TRUE(Pages().empty());
    EXPECT_EQ(PageCount(), "0");
}

TEST_F(NamedEventsRunTest, ARefusedBatchIsReportedToTheCrashReportersFile) {
    const fs::path backendDir = m_dir.Path() / "backend";
    BackendProcess backend(backendDir);
    ASSERT_EQ(
        backend.Admin("POST", "/_admin/faults",
                      R"({"endpoint": "zembra-uat-events", "kind": "status", "status": 400})"),
        200);
    const ProcessResult run = Run(backend.Url());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string log = ReadFile(m_data / "crash_reporter.log");
    const std::regex report(
        R"(Z EventErrorCallback statusCode: 400, vendorID: [^\n]+\n[^\n]*Z exception: EventErrorCallback\n)");
    EXPECT_TRUE(std::regex_search(log, report)) << log;
}

}  // namespace
