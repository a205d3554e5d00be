// The capture fixture as the program draws it: left alone, the edge
// indicators glide out to the screen's borders around the stage; held, let
// go and finished, the take's end screen covers it with the hint gone. Each
// picture is no blank frame; with POLICE_DOCS_DIR set both are copied there.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

struct CaptureShot {
    const char* name;
    const char* file;  // the picture's name in docs/
    int frames;
    const char* input;  // "" for none
};
void PrintTo(const CaptureShot& c, std::ostream* os) {
    *os << c.name;
}

bool IndicatorRed(const Rgb& p) {
    return p.r > 180 && p.g < 80 && p.b < 80;
}

class CaptureFixtureShotTest : public ::testing::TestWithParam<CaptureShot> {
protected:
    TestSupport::TempDir m_dir{"police-capture-shot"};
};

TEST_P(CaptureFixtureShotTest, DrawsTheCapture) {
    const CaptureShot& c = GetParam();
    const fs::path shot = m_dir.Path() / "shot.png";
    std::string options = "--frames " + std::to_string(c.frames) +
                          " --dt 0.0333 --backend off --scene CaptureFixture "
                          "--device screenWidth=540 --device screenHeight=960 --data-dir " +
                          (m_dir.Path() / "data").string() + " --screenshot " + shot.string();
    if (*c.input) {
        const fs::path script = m_dir.Path() / "input.txt";
        std::ofstream(script) << c.input;
        options += " --input " + script.string();
    }
    const ProcessResult r = RunPolice(options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    EXPECT_GT(DistinctColours(*picture), 200u) << "a blank or flat picture";

    const bool ended = *c.input != '\0';
    // The indicators' red discs sit along the left and right borders until the end screen.
    const int leftRed = Count(*picture, Box{0, 300, 90, 600}, IndicatorRed);
    const int rightRed = Count(*picture, Box{450, 0, 540, 500}, IndicatorRed);
    EXPECT_EQ(leftRed > 100, !ended) << leftRed;
    EXPECT_EQ(rightRed > 200, !ended) << rightRed;
    // The end screen's white panel in the middle and its dark cover below it.
    const Rgb middle = PixelAt(*picture, 120, 560);
    EXPECT_EQ(middle.r > 240 && middle.g > 240 && middle.b > 240, ended)
        << middle.r << "," << middle.g << "," << middle.b;
    const Rgb below = PixelAt(*picture, 270, 850);
    EXPECT_EQ(below.b > below.g && below.r < 60, ended)
        << below.r << "," << below.g << "," << below.b;
    // The hint's letters near the bottom only while the take runs: once it is gone, its row is
    // the end screen's plain cover.
    const Rgb plain = PixelAt(*picture, 60, 790);
    const int hint = Count(*picture, Box{120, 770, 420, 810}, [&](const Rgb& p) {
        return std::abs(p.r - plain.r) + std::abs(p.g - plain.g) + std::abs(p.b - plain.b) > 24;
    });
    EXPECT_EQ(hint > 100, !ended) << hint;

    if (const char* dir = std::getenv("POLICE_DOCS_DIR"))
        fs::copy_file(shot, fs::path(dir) / c.file, fs::copy_options::overwrite_existing);
}

// Screen points from the lower-left corner: a hold mid-screen, then FINISH at the top right.
INSTANTIATE_TEST_SUITE_P(Capture, CaptureFixtureShotTest,
                         ::testing::Values(CaptureShot{"IndicatorsAtTheEdges",
                                                       "capture-indicators.png", 240, ""},
                                           CaptureShot{"EndScreen", "capture-end-screen.png", 70,
                                                       "5 touch-down 0 270 450\n"
                                                       "40 touch-up 0 270 450\n"
                                                       "50 touch-down 0 340 870\n"
                                                       "51 touch-up 0 340 870\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
