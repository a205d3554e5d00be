// The first chase as a player sees it, drawn by the program: the police car
// standing behind the start screen, then driving with the accelerate button
// held. Each picture is no blank frame, has sky above and asphalt below, the
// white police car where the chase camera frames it and the town along the
// road; mid-chase, the level's progress bar has begun to fill.

#include "app/AppTestSupport.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

bool SkyBlue(const Rgb& p) {
    return p.b > 200 && p.b > p.r + 40;
}
// The road's grey, a little blue in the day's light.
bool Asphalt(const Rgb& p) {
    return p.b >= p.r && p.b - p.r <= 40 && std::abs(2 * p.g - p.r - p.b) <= 30 && p.r > 60 &&
           p.r < 150;
}
bool White(const Rgb& p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}

struct ChaseShot {
    const char* name;
    const char* input;
    int frames;
    Box car;               // where the camera frames the police car
    Box road;              // open asphalt left of the car (below the dispatch card, if up)
    bool progressStarted;  // the progress bar's fill has left its start
};
void PrintTo(const ChaseShot& c, std::ostream* os) {
    *os << c.name;
}

// PLAY at canvas (610, 300 from the bottom) and the accelerate button just
// left of it, both at half scale; the button is held from frame 520 on.
constexpr const char* PLAY_AND_HOLD =
    "420 touch-down 0 305 150\n421 touch-up 0 305 150\n520 touch-down 0 270 150\n";

class FirstChaseRunTest : public ::testing::TestWithParam<ChaseShot> {
protected:
    TestSupport::TempDir m_dir{"police-first-chase"};
};

TEST_P(FirstChaseRunTest, ShowsTheStreetAndThePoliceCar) {
    const ChaseShot& c = GetParam();
    const ShotRun run = RunWithChosenOfficer(m_dir.Path(), c.frames, c.input, " --log");
    const ProcessResult& r = run.result;
    const fs::path& shot = run.picture;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Scenes/Level1Chase"), std::string::npos)
        << "the chase scene loads without complaint:\n"
        << r.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG";
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);

    EXPECT_GT(DistinctColours(*picture), 500u) << "a blank or flat picture";

    // Sky in the top left corner below the level bar, asphalt left of the car.
    const Box sky{5, 120, 40, 165};
    EXPECT_GT(Count(*picture, sky, SkyBlue), 300) << "no sky where it should be";
    EXPECT_GT(Count(*picture, c.road, Asphalt), 800) << "no road where it should be";
    EXPECT_GT(Count(*picture, c.car, White), 300) << "no police car where the camera looks";
    // The town up the sides: green trees or grass and warm brick.
    const Box town{0, 150, 540, 550};
    EXPECT_GT(Count(*picture, town, [](const Rgb& p) { return p.g > p.r + 30 && p.g > p.b + 30; }),
              100);
    EXPECT_GT(Count(*picture, town, [](const Rgb& p) { return p.r > p.b + 50; }), 100);

    // The progress bar's fill starts at its left end and is yellow.
    const Rgb fill = PixelAt(*picture, 150, 60);
    const bool yellow = fill.r > 200 && fill.g > 140 && fill.b < 90;
    EXPECT_EQ(yellow, c.progressStarted)
        << "progress at (150, 60): " << fill.r << "," << fill.g << "," << fill.b;
}

INSTANTIATE_TEST_SUITE_P(
    Level1, FirstChaseRunTest,
    ::testing::Values(
        // The start screen is up by frame 400; the car waits at its showcase spot.
        ChaseShot{
            "BehindTheStartScreen", "", 400, {230, 470, 310, 545}, {60, 705, 160, 750}, false},
        // Held for 4.7 s: short of the first cross street, whose traffic a held car meets.
        ChaseShot{"AcceleratorHeld",
                  PLAY_AND_HOLD,
                  800,
                  {225, 505, 315, 600},
                  {60, 600, 160, 640},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
