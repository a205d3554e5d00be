// The packaged first chase late in a run, drawn by the program, as the
// README's traffic picture shows it: the accelerator held through the
// traffic, the cars ahead pulled over to the kerb for the sirens. The picture
// is no blank frame, the police car is where the chase camera frames it, and
// the traffic's paint (strong colours the asphalt, kerb and sky lack) stands
// on the road ahead of it.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace AppTest;

// PLAY, then the accelerate button held from frame 520, at half scale (as
// scripts/screen-shots plays it for docs/chase-traffic.png).
constexpr const char* PLAY_AND_HOLD =
    "420 touch-down 0 305 150\n421 touch-up 0 305 150\n520 touch-down 0 270 150\n";
constexpr int FRAMES = 1320;

// A car's paint: far from grey.
bool Paint(const Rgb& p) {
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 90;
}

TEST(ChaseTrafficShotTest, ShowsTheTrafficPulledOverAhead) {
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
    // The road ahead of the car, below the town's skyline and left of the trees.
    const Box ahead{140, 330, 290, 500};
    EXPECT_GT(Count(*picture, ahead, Paint), 500) << "no traffic ahead of the car";
}

}  // namespace
