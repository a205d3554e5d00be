// Level 3's taser as the autoplay bot plays it, over seeds: `police --autoplay 1 --mixed`
// resumed into level 3's police scene, with ads on (rewarded videos load in 0.2 s, so the
// taser's is ready however soon after the continue's it is asked for). Each seed fails the
// stage first and then continues it after a rewarded video or restarts the scene after an
// interstitial, so the taser comes at another moment of the scene. The first shot the
// reticule shows on target hits the suspect: the bot's log has no miss before the hit.

#include "app/AppTestSupport.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;

constexpr int SEEDS = 60;

// The bot's taser lines of the police scene, in order, without their times.
std::vector<std::string> TaserLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("level ", 0) != 0) continue;
        for (const char* what : {"on target: shoot", "taser missed", "taser hit the target"})
            if (line.find(what) != std::string::npos) lines.push_back(what);
    }
    return lines;
}

class Level3TaserRunTest : public ::testing::TestWithParam<int> {};

TEST_P(Level3TaserRunTest, TheFirstShotOnTargetHits) {
    TestSupport::TempDir dir{"level3-taser"};
    const auto data = dir.Path() / "data";
    Platform::Paths::SetDataDir(data);
    Platform::Prefs::SetString("BUCKET_GAMEPLAY", R"({"GENDER": "MALE", "IN_DRIVING_SCENE": 0})");
    Platform::Prefs::SetString("BUCKET_GAMEPLAYSUBMODULE", R"({"progress_manager_level": 2})");
    Platform::Prefs::Save();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    const auto script = dir.Path() / "ads.json";
    std::ofstream(script) << R"({"rewarded": {"latency": 0.2}})";

    const ProcessResult run =
        RunPolice("--autoplay 1 --mixed --seed " + std::to_string(GetParam()) + " --ad-script " +
                  script.string() + " --backend off --data-dir " + data.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("(level_3)"), std::string::npos) << run.output;
    const std::vector<std::string> lines = TaserLines(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0], "on target: shoot") << run.output;
    EXPECT_EQ(lines[1], "taser hit the target") << run.output;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Level3TaserRunTest, ::testing::Range(1, SEEDS + 1),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
