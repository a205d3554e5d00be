// `police` holding its loading screen for the first settings: with the embedded stand-in the
// screen goes as soon as the settings arrive and the game reads what the stand-in's settings
// file says; without a backend the wait runs out on its frame (1/30 s frames), on the first
// boot after 2.5 s and on a later boot after the cached document's own time-out.

#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace AppTest;

namespace fs = std::filesystem;

// The number logged after `prefix` ("... on frame 42"), or none.
std::optional<long> FrameAfter(const std::string& output, const std::string& prefix) {
    const std::string needle = prefix + " on frame ";
    const std::size_t at = output.find(needle);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t digits = at + needle.size();
    const std::size_t end = output.find_first_not_of("0123456789", digits);
    if (end == digits) return std::nullopt;
    return std::stol(output.substr(digits, end - digits));
}

// The stand-in's content in the data folder as its first run would copy it, with the settings
// file edited: a group of our own and a three-second wait on later boots.
void EditStandInSettings(const fs::path& dataDir) {
    const fs::path content = dataDir / "backend" / "content";
    fs::create_directories(content.parent_path());
    fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
    nlohmann::json settings;
    {
        std::ifstream in(content / "settings.json");
        in >> settings;
    }
    settings["abGroup"] = "edited-by-test";
    settings["loadGameSettings"]["timeoutOnSubsequentBoots"] = 3000;
    std::ofstream(content / "settings.json") << settings.dump(2);
}

const std::string FRAMES_OF_A_THIRTIETH = " --dt 0.0333333333333 --log";

TEST(LoadingScreenRunTest, TheScreenClosesWhenTheStandInsSettingsArriveAndTheyAreTheOnesRead) {
    TestSupport::TempDir data{"police-loading"};
    EditStandInSettings(data.Path());

    const ProcessResult first =
        RunPolice("--frames 150 --data-dir " + data.Path().string() + FRAMES_OF_A_THIRTIETH);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::optional<long> arrived = FrameAfter(first.output, "settings arrived");
    const std::optional<long> closed = FrameAfter(first.output, "loading screen closed");
    ASSERT_TRUE(arrived) << first.output;
    ASSERT_TRUE(closed) << first.output;
    EXPECT_LT(*arrived, 76) << "well before the 2.5 s of frames run out";
    EXPECT_EQ(*closed, *arrived) << first.output;
    EXPECT_EQ(Count(first.output, "ZBLoadGameSettings: timed out"), 0) << first.output;
    EXPECT_EQ(Count(first.output, "loading screen closed"), 1) << first.output;
    EXPECT_NE(first.output.find("took the backend's settings (gameID dunmar, abGroup "
                                "edited-by-test"),
              std::string::npos)
        << first.output;

    // The next boot, offline: the cached document's own wait of 3 s, 90 frames and one more.
    const ProcessResult second = RunPolice("--frames 150 --backend off --data-dir " +
                                           data.Path().string() + FRAMES_OF_A_THIRTIETH);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("waiting up to 3000 ms"), std::string::npos) << second.output;
    EXPECT_EQ(FrameAfter(second.output, "timed out"), 91) << second.output;
    EXPECT_EQ(FrameAfter(second.output, "loading screen closed"), 91) << second.output;
}

TEST(LoadingScreenRunTest, WithoutABackendTheFirstBootWaitsSeventySixFrames) {
    TestSupport::TempDir data{"police-loading-offline"};
    const ProcessResult run = RunPolice("--frames 120 --backend off --data-dir " +
                                        data.Path().string() + FRAMES_OF_A_THIRTIETH);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("waiting up to 2500 ms"), std::string::npos) << run.output;
    EXPECT_EQ(FrameAfter(run.output, "timed out"), 76) << run.output;
    EXPECT_EQ(FrameAfter(run.output, "loading screen closed"), 76) << run.output;
    EXPECT_EQ(Count(run.output, "loading screen closed"), 1) << run.output;
}

}  // namespace
