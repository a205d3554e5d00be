// The character-select screen as a first run draws it: the two officers on
// their stage behind the screen, the title card above them, the skin-tone
// arrows below, and the continue button once an officer is tapped. Each
// picture is no blank frame and shows those colours where the screen and the
// stage put them.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

struct SelectShot {
    const char* name;
    const char* input;  // "" for none
    bool continueShown;
};
void PrintTo(const SelectShot& c, std::ostream* os) {
    *os << c.name;
}

constexpr Rgb POLICE_BLUE{0x1F, 0x5F, 0xBF};
constexpr Rgb GOLD{0xF5, 0xB7, 0x00};

class CharacterSelectShotTest : public ::testing::TestWithParam<SelectShot> {
protected:
    TestSupport::TempDir m_dir{"police-select-shot"};
};

TEST_P(CharacterSelectShotTest, ShowsTheStageAndTheScreen) {
    const SelectShot& c = GetParam();
    const fs::path data = m_dir.Path() / "data";
    const fs::path shot = m_dir.Path() / "shot.png";
    std::string options =
        "--frames 400 --backend off --device screenWidth=540 "
        "--device screenHeight=960 --device country=US --data-dir " +
        data.string() + " --screenshot " + shot.string();
    if (*c.input) {
        const fs::path script = m_dir.Path() / "input.txt";
        std::ofstream(script) << c.input;
        options += " --input " + script.string();
    }
    const ProcessResult r = RunPolice(options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);
    EXPECT_GT(DistinctColours(*picture), 200u) << "a blank or flat picture";

    // The officers stand mid-screen: navy uniforms and the default (light) skin.
    const Box stage{100, 330, 440, 700};
    EXPECT_GT(Count(*picture, stage, [](const Rgb& p) { return p.b > p.r + 25 && p.r < 60; }), 400)
        << "no uniforms on the stage";
    EXPECT_GT(Count(*picture, stage, [](const Rgb& p) { return p.r > 180 && p.r > p.b + 40; }), 20)
        << "no faces on the stage";
    // The title card's dark navy at the top, the arrows' blue at the skin-tone row.
    const Rgb card = PixelAt(*picture, 270, 215);
    EXPECT_TRUE(card.b > card.r && card.r < 50) << card.r << "," << card.g << "," << card.b;
    EXPECT_TRUE(NearColour(PixelAt(*picture, 110, 678), POLICE_BLUE, 30));
    // The continue button's gold at its place, only once an officer is picked.
    EXPECT_EQ(static_cast<bool>(NearColour(PixelAt(*picture, 128, 750), GOLD, 30)),
              c.continueShown);
}

// The female officer, right of the middle (input points are from the bottom-left corner).
INSTANTIATE_TEST_SUITE_P(FirstRun, CharacterSelectShotTest,
                         ::testing::Values(SelectShot{"NobodyPicked", "", false},
                                           SelectShot{"FemalePicked",
                                                      "330 touch-down 0 400 470\n"
                                                      "331 touch-up 0 400 470\n",
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
