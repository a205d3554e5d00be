// The packaged chase late in a run, drawn by the program, as the README's
// traffic picture shows it: the accelerator held through the traffic and a
// train passing the level crossing ahead. The picture is no blank frame, the
// police car is where the chase camera frames it, and the train engine's red
// (a colour nothing else in the town has) is in view.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace AppTest;

// PLAY, then the accelerate button held from frame 520, at half scale (as
// scripts/screen-shots plays it for docs/chase-traffic.png).
constexpr const char* PLAY_AND_HOLD =
    "420 touch-down 0 305 150\n421 touch-up 0 305 150\n520 touch-down 0 270 150\n";
constexpr int FRAMES = 1320;

// The engine's lit body colour, and brick, sedans and hatchbacks are not.
bool TrainRed(const Rgb& p) {
    return std::abs(p.r - 217) <= 14 && std::abs(p.g - 66) <= 14 && std::abs(p.b - 37) <= 14;
}

int CountAll(const Platform::Image& picture, bool (*test)(const Rgb&)) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (test(PixelAt(picture, x, y))) ++n;
    return n;
}

TEST(ChaseTrafficShotTest, ShowsTheTrafficAndATrainAtTheCrossing) {
    TestSupport::TempDir dir{"police-chase-traffic"};
    const ShotRun run = RunWithChosenOfficer(dir.Path(), FRAMES, PLAY_AND_HOLD, " --log");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    const auto picture = ReadPng(run.picture);
    ASSERT_TRUE(picture) << "no readable PNG";
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);

    EXPECT_GT(DistinctColours(*picture), 500u) << "a blank or flat picture";
    int white = 0;
    for (int y = 505; y < 600; y += 2)
        for (int x = 225; x < 315; x += 2) {
            const Rgb p = PixelAt(*picture, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 300) << "no police car where the camera looks";
    EXPECT_GT(CountAll(*picture, TrainRed), 200) << "no train in view";
}

}  // namespace
