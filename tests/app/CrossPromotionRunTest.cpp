// The location promotion end to end: `police` run again and again on one data folder with the
// embedded stand-in. The first run downloads the locations' videos over HTTP into the folder;
// the boots the "Boot" location's gate lets through ("bootsBeforeFirst" 1, "bootsBetween" 1:
// the run after the first one that knew the location, then every other run) open the pop-up,
// which plays the cached clip with the real decoder.

#include "AppTestSupport.h"

#include "PackagedPaths.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AppTest {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path FILES = fs::path(POLICE_BACKEND_CONTENT_DIR) / "files";
constexpr const char* POPUP_PLAYS =
    "cross-promotion: location \"Interstitial\" plays "
    "interstitial_city_racer (256x256, 20 frames)";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class CrossPromotionRunTest : public ::testing::Test {
protected:
    ProcessResult Run(int frames, const std::string& extra = "") {
        return RunPolice("", "--frames " + std::to_string(frames) +
                                 " --log --device country=US --device screenWidth=540 "
                                 "--device screenHeight=960 --data-dir " +
                                 (m_dir.Path() / "data").string() + extra);
    }
    fs::path Data() const { return m_dir.Path() / "data"; }

    TestSupport::TempDir m_dir{"police-cross-promotion"};
};

TEST_F(CrossPromotionRunTest, VideosArriveOverHttpAndTheGatedBootsPlayThemInThePopUp) {
    std::vector<bool> popUps;
    for (int boot = 1; boot <= 5; ++boot) {
        const bool shot = boot == 3;
        const ProcessResult run =
            // The first run waits for the fresh answer and the downloads.
            Run(boot == 1 ? 300 : 90,
                shot ? " --screenshot " + (m_dir.Path() / "popup.png").string() : "");
        ASSERT_EQ(run.exitCode, 0) << "boot " << boot << "\n" << run.output;
        popUps.push_back(run.output.find(POPUP_PLAYS) != std::string::npos);
        EXPECT_THAT(run.output, Not(HasSubstr("no pop-up player"))) << "boot " << boot;

        if (boot != 1) continue;
        // The first run knew no location at its start; its fresh answer fetched the videos.
        EXPECT_THAT(run.output, HasSubstr("/files/city_racer.mp4"));
        const auto list = nlohmann::json::parse(ReadAll(Data() / "crossPromoCachedList"));
        ASSERT_TRUE(list.is_array() && !list.empty()) << list.dump();
        for (const auto& record : list)
            EXPECT_THAT(record["URL"].get<std::string>(),
                        ::testing::StartsWith("http://127.0.0.1:"));
        const std::string served = ReadAll(FILES / "city_racer.mp4");
        int copies = 0;
        for (const auto& entry : fs::directory_iterator(Data())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("crossPromoCachedVideo") && ReadAll(entry.path()) == served)
                ++copies;
        }
        EXPECT_GE(copies, 1) << "the served clip is not in the data folder";
    }
    EXPECT_THAT(popUps, ElementsAre(false, false, true, false, true));

    const auto picture = ReadPng(m_dir.Path() / "popup.png");
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->width, 540);
    EXPECT_GT(DistinctColours(*picture), 50u) << "the picture is blank";
    // The clip's test pattern fills the middle of the pop-up: its bars are saturated colours
    // the game's screens do not have there.
    const int saturated = Count(*picture, {70, 260, 470, 660}, [](const Rgb& c) {
        const int high = std::max({c.r, c.g, c.b});
        const int low = std::min({c.r, c.g, c.b});
        return high > 200 && low < 60;
    });
    EXPECT_GT(saturated, 5000) << "no video frame in the pop-up";
}

}  // namespace
}  // namespace AppTest
