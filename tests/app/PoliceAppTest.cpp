#include "app/LifecycleLogger.h"
#include "app/PoliceApp.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/HeadlessHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Sets a preference when the application pauses and when it quits, so a
// test can see that the notices came and that the store was saved after them.
class SaveOnQuit final : public Engine::Component {
public:
    void OnApplicationPause(bool paused) override {
        if (paused) Platform::Prefs::SetInt("paused_before_quit", 1);
    }
    void OnApplicationQuit() override { Platform::Prefs::SetString("quit_seen", "yes"); }
};

class PoliceAppTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        Engine::HeadlessHost::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    TestSupport::TempDir m_dir{"police-app"};
};

std::vector<std::string> LifecycleLines(const Platform::LogCapture& capture) {
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines()) {
        if (line.category == "lifecycle") lines.push_back(line.message);
    }
    return lines;
}

// Index of the first line containing `text` at or after `from`, or -1.
int IndexOf(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
    }
    return -1;
}

void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& steps) {
    int at = 0;
    for (const auto& step : steps) {
        int found = IndexOf(lines, step, at);
        ASSERT_GE(found, 0) << "missing or out of order: '" << step << "'";
        at = found + 1;
    }
}

struct ProcessResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

ProcessResult RunPolice(const std::string& arguments) {
    ProcessResult result;
    std::string command = std::string(POLICE_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST_F(PoliceAppTest, OpeningSceneComponentSeesTheLifeCycleInOrder) {
    Platform::LogCapture capture;
    App::RunOptions options;
    options.frames = 120;
    options.backend = "off";
    options.dataDir = m_dir.Path().string();
    ASSERT_EQ(App::Run(options), 0);

    auto lines = LifecycleLines(capture);
    ExpectInOrder(lines, {"Bootstrap create", "Bootstrap enable", "Bootstrap first frame",
                          "Bootstrap update 1 ", "Bootstrap update 120 ", "Bootstrap pause",
                          "Bootstrap quit"});
    EXPECT_EQ(IndexOf(lines, "update 121"), -1) << "ran more frames than asked";
}

TEST_F(PoliceAppTest, PauseAndQuitReachComponentsBeforeThePreferencesAreSaved) {
    Engine::ComponentRegistry::Register<SaveOnQuit>("AppTest.SaveOnQuit");
    Platform::Resources::SetRoot(fs::path(POLICE_TEST_FIXTURES_DIR) / "app");
    App::RunOptions options;
    options.frames = 3;
    options.backend = "off";
    options.openingScene = "QuitSaver";
    options.dataDir = m_dir.Path().string();
    ASSERT_EQ(App::Run(options), 0);

    Platform::Prefs::Reset();  // read back what reached the disk
    EXPECT_EQ(Platform::Prefs::GetInt("paused_before_quit"), 1);
    EXPECT_EQ(Platform::Prefs::GetString("quit_seen"), "yes");
}

TEST_F(PoliceAppTest, MissingOpeningSceneIsLoggedAndTheRunStillEnds) {
    Platform::LogCapture capture;
    App::RunOptions options;
    options.frames = 5;
    options.backend = "off";
    options.openingScene = "NoSuchScene";
    options.dataDir = m_dir.Path().string();
    EXPECT_EQ(App::Run(options), 0);
    EXPECT_TRUE(capture.Contains("NoSuchScene"));
}

TEST_F(PoliceAppTest, ExecutableRunsFramesWithTheEmbeddedBackendAndExitsCleanly) {
    auto result = RunPolice("--frames 120 --log --data-dir " + m_dir.Path().string());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("embedded backend at http://127.0.0.1:"), std::string::npos)
        << result.output;
    std::istringstream in(result.output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ExpectInOrder(lines, {"Bootstrap create", "Bootstrap enable", "Bootstrap first frame",
                          "Bootstrap update 1 ", "Bootstrap pause", "Bootstrap quit"});
}

TEST_F(PoliceAppTest, DeviceProfileFileAndSettingsPickThePhone) {
    const fs::path profile = fs::path(POLICE_TEST_FIXTURES_DIR) / "app" / "device.json";
    auto result = RunPolice("--frames 1 --backend off --log --data-dir " + m_dir.Path().string() +
                            " --device-profile " + profile.string() +
                            " --device country=PT --device reachability=none --device colour=red");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("device Pixel 7, language pt-BR, region PT, network none"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("unknown device profile key 'colour'"), std::string::npos)
        << result.output;
}

TEST_F(PoliceAppTest, ExecutableStopsCleanlyOnSigterm) {
    fs::path logFile = m_dir.Path() / "stderr.txt";
    std::string dataDir = m_dir.Path().string();
    std::vector<std::string> args = {POLICE_BINARY, "--log",      "--backend",
                                     "off",         "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, POLICE_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Wait until it is stepping frames, then ask it to stop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string log;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(logFile);
        log.assign(std::istreambuf_iterator<char>(in), {});
        if (log.find("update 1 ") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(logFile);
    log.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("interrupted after"), std::string::npos) << log;
    EXPECT_NE(log.find("Bootstrap quit"), std::string::npos) << log;
}

TEST_F(PoliceAppTest, PrefsCommandPrintsEveryPreferenceAsJsonLines) {
    Platform::Paths::SetDataDir(m_dir.Path());
    Platform::Prefs::SetInt("stats_boot_count", 3);
    Platform::Prefs::SetFloat("music_volume", 0.25f);
    Platform::Prefs::SetString("authPlayerId", "p-1 \"quoted\" \xc3\xa9");
    Platform::Prefs::SetInt("deleted", 1);
    Platform::Prefs::DeleteKey("deleted");
    ASSERT_TRUE(Platform::Prefs::Save());
    Platform::Prefs::Reset();

    auto result = RunPolice("prefs --data-dir " + m_dir.Path().string());
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::map<std::string, nlohmann::json> byKey;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        auto row = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(row.is_discarded()) << "not JSON: " << line;
        byKey[row.at("key").get<std::string>()] = row;
    }
    ASSERT_EQ(byKey.size(), 3u) << result.output;
    EXPECT_EQ(byKey["stats_boot_count"]["type"], "int");
    EXPECT_EQ(byKey["stats_boot_count"]["value"], 3);
    EXPECT_EQ(byKey["music_volume"]["type"], "float");
    EXPECT_DOUBLE_EQ(byKey["music_volume"]["value"].get<double>(), 0.25);
    EXPECT_EQ(byKey["authPlayerId"]["type"], "string");
    EXPECT_EQ(byKey["authPlayerId"]["value"], "p-1 \"quoted\" \xc3\xa9");
}

}  // namespace
