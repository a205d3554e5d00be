// The consent pop-up and the rate prompt in whole runs of `police`: ticked,
// accepted, killed right after accepting, then online, where each answer must
// reach the stand-in backend once; and the rate prompt's two paths online.
// POLICE_CONSENT_SHOTS names a folder to keep the pictures in.

#include "AppTestSupport.h"
#include "BackendProcess.h"
#include "AppTestPaths.h"
#include "PackagedPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace AppTest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* POLICY = "privacy_policy_v1";
constexpr const char* SIZE = " --device screenWidth=540 --device screenHeight=960";

// The tick box, the accept button and the stars, in screen pixels from the lower left at
// 540 x 960; the consent pop-up shows once the loading screen gives up on the settings
// offline (frame 151).
constexpr const char* TICK = "200 touch-down 0 90 353\n202 touch-up 0 90 353\n";
constexpr const char* ACCEPT = "220 touch-down 0 270 260\n222 touch-up 0 270 260\n";

void KeepPicture(const fs::path& picture, const std::string& name) {
    if (const char* keep = std::getenv("POLICE_CONSENT_SHOTS")) {
        fs::create_directories(keep);
        fs::copy_file(picture, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    }
}

bool IsPoliceBlue(Rgb p) {
    return p.r < 70 && p.g > 70 && p.g < 130 && p.b > 160;
}
bool IsWhite(Rgb p) {
    return p.r > 245 && p.g > 245 && p.b > 245;
}

// The stored time of the first consented answer the log reports, or -1.
std::int64_t StoredTime(const std::string& output) {
    std::smatch match;
    const std::regex line(std::string("answer for ") + POLICY + " stored: consented at ([0-9]+)");
    return std::regex_search(output, match, line) ? std::stoll(match[1]) : -1;
}

class ConsentRunTest : public ::testing::Test {
protected:
    fs::path Script(const std::string& name, const std::string& text) {
        const fs::path file = m_dir.Path() / name;
        std::ofstream(file) << text;
        return file;
    }
    // An offline run in Germany, where consent is asked.
    ProcessResult OfflineRun(const fs::path& data, int frames, const std::string& input,
                             const fs::path& picture) {
        return RunPolice("--frames " + std::to_string(frames) + " --data-dir " + data.string() +
                         " --device reachability=none --device country=DE" + SIZE + " --input " +
                         Script(data.filename().string() + ".txt", input).string() +
                         " --screenshot " + picture.string() + " --log");
    }
    ProcessResult OnlineRun(const fs::path& data, const std::string& backend) {
        return RunPolice("--frames 600 --backend-hold-scale 0.05 --data-dir " + data.string() +
                         " --backend " + backend + " --device country=DE" + SIZE + " --log");
    }
    // The policy elements the backend received so far.
    static std::vector<json> PolicyElements(BackendProcess& backend) {
        std::string body;
        EXPECT_EQ(backend.Admin("GET", "/_admin/consents/log", {}, &body), 200);
        std::vector<json> out;
        for (const json& e : json::parse(body, nullptr, false).value("elements", json::array()))
            if (e.value("consent_id", "") == POLICY) out.push_back(e);
        return out;
    }

    TestSupport::TempDir m_dir{"police-consent"};
};

TEST_F(ConsentRunTest, TickingEnablesAcceptAndAcceptingShowsHowToRevoke) {
    // Unticked, I AGREE is drawn greyed out, not in the blue it has once it works.
    const fs::path unticked = m_dir.Path() / "unticked.png";
    const ProcessResult shown = OfflineRun(m_dir.Path() / "untick", 200, "", unticked);
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    auto before = ReadPng(unticked);
    ASSERT_TRUE(before);
    EXPECT_EQ(Count(*before, {95, 680, 190, 725}, IsPoliceBlue), 0);
    EXPECT_EQ(Count(*before, {200, 685, 340, 720}, IsWhite), 0);

    const fs::path ticked = m_dir.Path() / "ticked.png";
    const ProcessResult tick = OfflineRun(m_dir.Path() / "tick", 240, TICK, ticked);
    ASSERT_EQ(tick.exitCode, 0) << tick.output;
    EXPECT_EQ(Count(tick.output, "consent pop-up shown for " + std::string(POLICY)), 1)
        << tick.output;
    EXPECT_EQ(Count(tick.output, "stored:"), 0);
    auto picture = ReadPng(ticked);
    ASSERT_TRUE(picture);
    EXPECT_GT(DistinctColours(*picture), 100u);
    // The check mark in its box, and the accept label white on its button.
    EXPECT_GT(Count(*picture, {70, 588, 110, 628}, IsPoliceBlue), 20);
    EXPECT_GT(Count(*picture, {200, 685, 340, 720}, IsWhite), 40);
    EXPECT_GT(Count(*picture, {95, 680, 190, 725}, IsPoliceBlue), 1000);
    KeepPicture(ticked, "consent-ticked.png");

    const fs::path accepted = m_dir.Path() / "accepted.png";
    const ProcessResult accept =
        OfflineRun(m_dir.Path() / "accept", 280, std::string(TICK) + ACCEPT, accepted);
    ASSERT_EQ(accept.exitCode, 0) << accept.output;
    EXPECT_GT(StoredTime(accept.output), 0) << accept.output;
    picture = ReadPng(accepted);
    ASSERT_TRUE(picture);
    EXPECT_GT(DistinctColours(*picture), 100u);
    // The revoke view: its big check mark where the links were, and no tick box.
    EXPECT_GT(Count(*picture, {210, 460, 330, 550}, IsPoliceBlue), 200);
    EXPECT_EQ(Count(*picture, {70, 588, 110, 628}, IsPoliceBlue), 0);
    KeepPicture(accepted, "consent-accepted.png");
}

// A run on the wall clock, killed with SIGKILL as soon as it reports the answer stored.
std::string RunUntilStoredThenKill(const fs::path& data, const fs::path& input) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string dataArg = data.string();
        const std::string inputArg = input.string();
        ::execl(POLICE_BINARY, POLICE_BINARY, "--headless", "--data-dir", dataArg.c_str(),
                "--device", "reachability=none", "--device", "country=DE", "--device",
                "screenWidth=540", "--device", "screenHeight=960", "--input", inputArg.c_str(),
                "--log", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline &&
           output.find("stored: consented") == std::string::npos) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    // Give the line's own frame no chance to finish anything more.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return output;
}

TEST_F(ConsentRunTest, AnswersGivenOfflineReachTheBackendOnceEvenAfterAKill) {
    // One answer in a stepped run that ends normally, one in a real-time run killed at once.
    const fs::path stepped = m_dir.Path() / "stepped";
    const ProcessResult first =
        OfflineRun(stepped, 280, std::string(TICK) + ACCEPT, m_dir.Path() / "stepped.png");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::int64_t steppedTime = StoredTime(first.output);

    const fs::path killed = m_dir.Path() / "killed";
    const std::string killedOutput =
        RunUntilStoredThenKill(killed, Script("killed-input.txt", std::string(TICK) + ACCEPT));
    const std::int64_t killedTime = StoredTime(killedOutput);
    ASSERT_GT(killedTime, 0) << killedOutput;

    BackendProcess backend(m_dir.Path() / "backend");
    std::size_t seen = 0;
    for (const auto& [data, time] :
         {std::pair{stepped, steppedTime}, std::pair{killed, killedTime}}) {
        const ProcessResult online = OnlineRun(data, backend.Url());
        ASSERT_EQ(online.exitCode, 0) << online.output;
        EXPECT_EQ(Count(online.output, "consent pop-up shown"), 0) << "answered already";
        const std::vector<json> elements = PolicyElements(backend);
        ASSERT_EQ(elements.size(), seen + 1) << data << "\n" << online.output;
        EXPECT_EQ(elements.back()["status"], "consented");
        EXPECT_EQ(elements.back()["device_time"], time);
        EXPECT_EQ(elements.back()["result"], "changed");
        EXPECT_EQ(Count(online.output, std::string("answer for ") + POLICY + " delivered"), 1);
        seen = elements.size();
    }
    // Later runs send no policy element again.
    for (const fs::path& data : {stepped, killed}) {
        const ProcessResult again = OnlineRun(data, backend.Url());
        ASSERT_EQ(again.exitCode, 0) << again.output;
    }
    EXPECT_EQ(PolicyElements(backend).size(), seen);

    std::string consents;
    ASSERT_EQ(backend.Admin("GET", "/_admin/consents", {}, &consents), 200);
    EXPECT_EQ(json::parse(consents)["players"].size(), 2u) << consents;
}

// ---- the rate prompt

class RatingRunTest : public ConsentRunTest {
protected:
    // A folder where an officer was chosen, whose embedded backend serves settings that
    // ask for a rating from the first start screen on, and which holds them already.
    fs::path PreparedFolder(const std::string& name) {
        const fs::path data = m_dir.Path() / name;
        Platform::Paths::SetDataDir(data);
        Platform::Prefs::SetString("BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})");
        Platform::Prefs::Save();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        // The embedded stand-in serves the content it finds in the folder.
        const fs::path content = data / "backend" / "content";
        fs::create_directories(content);
        fs::permissions(data / "backend", fs::perms::owner_all);
        fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path settingsFile = content / "settings.json";
        json settings = json::parse(std::ifstream(settingsFile), nullptr, false);
        EXPECT_TRUE(settings.is_object()) << settingsFile;
        settings["ratingsSettings"]["showAfterXGames"] = 0;
        std::ofstream(settingsFile) << settings.dump(2);
        // The start screen asks before the first settings arrive: one run to fetch them, so the
        // next starts with them.
        const ProcessResult fetch =
            RunPolice("--frames 300 --data-dir " + data.string() + " --device country=US" + SIZE);
        EXPECT_EQ(fetch.exitCode, 0) << fetch.output;
        return data;
    }
    ProcessResult Run(const fs::path& data, int frames, const std::string& input,
                      const fs::path& picture) {
        return RunPolice("--frames " + std::to_string(frames) + " --data-dir " + data.string() +
                         " --device country=US" + SIZE + " --input " +
                         Script(data.filename().string() + ".txt", input).string() +
                         " --screenshot " + picture.string() + " --log");
    }
};

// The stars, left to right, and the confirm button, from the lower left at 540 x 960.
std::string Tap(int frame, int x, int y) {
    return std::to_string(frame) + " touch-down 0 " + std::to_string(x) + " " + std::to_string(y) +
           "\n" + std::to_string(frame + 2) + " touch-up 0 " + std::to_string(x) + " " +
           std::to_string(y) + "\n";
}
int StarX(int star) {
    return 30 + 80 * star;
}
constexpr int STAR_Y = 475;
constexpr int CONFIRM_X = 270;
constexpr int CONFIRM_Y = 373;

TEST_F(RatingRunTest, ThreeStarsLeaveTheFeedbackButtonOnScreen) {
    const fs::path data = PreparedFolder("low");
    const fs::path shot = m_dir.Path() / "low.png";
    // The prompt opens with the start screen; three stars, then 1.5 s more.
    const ProcessResult run = Run(data, 400, Tap(250, StarX(3), STAR_Y), shot);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "rate prompt shown"), 1) << run.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture);
    EXPECT_GT(DistinctColours(*picture), 100u);
    // Three gold stars, two grey; the blue feedback button under them.
    const auto gold = [](Rgb p) { return p.r > 200 && p.g > 90 && p.g < 200 && p.b < 60; };
    for (int star = 1; star <= 5; ++star) {
        const int x = StarX(star);
        EXPECT_EQ(
            Count(*picture, {x - 20, 960 - STAR_Y - 20, x + 20, 960 - STAR_Y + 20}, gold) > 50,
            star <= 3)
            << "star " << star;
    }
    EXPECT_GT(Count(*picture, {150, 960 - CONFIRM_Y - 30, 390, 960 - CONFIRM_Y + 30}, IsPoliceBlue),
              500);
    KeepPicture(shot, "rating-feedback.png");
}

TEST_F(RatingRunTest, FiveStarsAndConfirmOpenTheStorePageAndThePromptCloses) {
    const fs::path data = PreparedFolder("high");
    const fs::path chosen = m_dir.Path() / "chosen.png";
    const ProcessResult chose = Run(data, 300, Tap(250, StarX(5), STAR_Y), chosen);
    ASSERT_EQ(chose.exitCode, 0) << chose.output;
    KeepPicture(chosen, "rating-five-stars.png");

    const fs::path data2 = PreparedFolder("high2");
    const fs::path shot = m_dir.Path() / "high.png";
    const ProcessResult run =
        Run(data2, 400, Tap(250, StarX(5), STAR_Y) + Tap(300, CONFIRM_X, CONFIRM_Y), shot);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "StoreReview.OpenStorePage https://example.com/police/android"), 1)
        << run.output;
    EXPECT_EQ(Count(run.output, "rate prompt closed"), 1) << run.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture);
    EXPECT_GT(DistinctColours(*picture), 100u);
}

}  // namespace
}  // namespace AppTest
