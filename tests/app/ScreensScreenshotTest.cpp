// The start screen and the game screen as the program draws them: a data folder with an
// officer already chosen (so no character selection), one run to the start screen and one
// that taps PLAY; each picture has its size, is no blank frame and shows a panel's colour
// where the template puts it.

#include "app/AppTestSupport.h"
#include "platform/device/ImageDecoder.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

struct ShotCase {
    const char* name;
    const char* input;  // "" for none
    int frames;
    int x, y;    // a panel's place, from the top-left corner
    Rgb colour;  // its colour there
};
void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr Rgb POLICE_BLUE{0x1F, 0x5F, 0xBF};

class ScreensScreenshotTest : public ::testing::TestWithParam<ShotCase> {
protected:
    TestSupport::TempDir m_dir{"police-screens-shot"};
};

TEST_P(ScreensScreenshotTest, ShowsTheScreenInItsColours) {
    const ShotCase& c = GetParam();
    const ShotRun run = RunWithChosenOfficer(m_dir.Path(), c.frames, c.input);
    const ProcessResult& r = run.result;
    const fs::path& shot = run.picture;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);
    EXPECT_GT(DistinctColours(*picture), 50u) << "a blank picture";
    const Rgb seen = PixelAt(*picture, c.x, c.y);
    EXPECT_TRUE(NearColour(seen, c.colour, 24))
        << "at (" << c.x << ", " << c.y << "): " << seen.r << "," << seen.g << "," << seen.b;
}

// The PLAY button's centre: canvas (610, 300 from the bottom) at half scale.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreensScreenshotTest,
    ::testing::Values(ShotCase{"StartScreenPlayButton", "", 400, 170, 800, POLICE_BLUE},
                      // The accelerate button's blue ring, left of its label.
                      ShotCase{"GameScreenAccelerateButton",
                               "420 touch-down 0 305 150\n421 touch-up 0 305 150\n", 540, 195, 800,
                               POLICE_BLUE}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
