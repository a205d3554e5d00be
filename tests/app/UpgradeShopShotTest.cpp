// The upgrade shop over the police car and the start screen's shop button,
// drawn by the program at 540 x 960 as the README shows them. The shop is
// opened from the start screen by a player with 1500 coins and the blue paint
// on: it opens on the bodies (the priciest upgrade within reach is one), then
// its paint tab shows the blue paint worn. The start screen (the picture
// scripts/screen-shots takes first, a fresh player's) carries the new-item
// badge on its shop button: the packaged settings make some upgrades video
// rewards, always within reach. Each picture is no blank frame and shows what
// it is taken for; with POLICE_DOCS_DIR set they are written there.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;

// The start screen is up by frame 400; its shop button sits low on the left.
constexpr const char* OPEN_SHOP = "410 touch-down 0 85 150\n411 touch-up 0 85 150\n";
// The paint tab, the middle one of the shop's tab row.
constexpr const char* PAINT_TAB = "440 touch-down 0 270 459\n441 touch-up 0 270 459\n";

bool Gold(const Rgb& p) {
    return p.r > 200 && p.g > 140 && p.g < 210 && p.b < 60;
}
bool White(const Rgb& p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
bool Red(const Rgb& p) {
    return p.r > 180 && p.g < 90 && p.b < 90;
}
bool Blue(const Rgb& p) {
    return p.b > p.r + 60 && p.b > p.g + 40;
}
bool Green(const Rgb& p) {
    return p.g > p.r + 50 && p.g > p.b + 30;
}

struct Expect {
    const char* what;
    Box box;
    std::function<bool(const Rgb&)> test;
    int atLeast;
};

struct ShotCase {
    const char* name;  // also the picture's file name under docs/
    bool shopper;      // 1500 coins and the blue paint on, else a fresh player
    int frames;
    std::string input;
    std::vector<Expect> expects;
};
void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

// Between the shop's header and its sheet the chase camera gives way to the
// shop's: the police car, in its blue paint, stands there.
const Expect CAR_IN_VIEW{
    "the blue police car between the header and the sheet", {40, 130, 500, 430}, Blue, 400};

const ShotCase CASES[] = {
    {"upgrade-shop-body",
     true,
     480,
     OPEN_SHOP,
     {CAR_IN_VIEW,
      {"the bodies' tab open (gold)", {329, 462, 416, 500}, Gold, 150},
      {"the paint tab closed", {227, 462, 314, 500}, Gold, 0},
      {"the interceptor's card white (within reach)", {120, 600, 140, 650}, White, 100},
      {"the van's red video button", {300, 662, 400, 690}, Red, 150}}},
    {"upgrade-shop-paint",
     true,
     480,
     std::string(OPEN_SHOP) + PAINT_TAB,
     {CAR_IN_VIEW,
      {"the paint tab open (gold)", {227, 462, 314, 500}, Gold, 150},
      {"the blue paint's swatch", {165, 595, 210, 640}, Blue, 150},
      {"the blue paint's green tick", {232, 570, 252, 590}, Green, 40}}},
    {"start-screen",
     false,
     400,
     "",
     {{"the shop button's red new-item badge", {132, 743, 152, 763}, Red, 60}}},
};

// 1500 coins and the blue paint bought and worn, in the data folder the run
// then uses (the save layer keeps a long as text, a list as a text object).
void SeedShopper(const std::filesystem::path& dir) {
    Platform::Paths::SetDataDir(dir / "data");
    Platform::Prefs::SetString("BUCKET_GAMEPLAYSUBMODULE", R"({"simple_bank_money": "1500"})");
    Platform::Prefs::SetString("CarUpgradesBucket",
                               R"({"current_upgradePAINT": "paint_1",)"
                               R"( "unlocked_upgradesPAINT": "{\"savedList\": [\"paint_1\"]}"})");
    Platform::Prefs::Save();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
}

class UpgradeShopShotTest : public ::testing::TestWithParam<ShotCase> {};

TEST_P(UpgradeShopShotTest, ShowsTheShopAndItsButton) {
    const ShotCase& c = GetParam();
    TestSupport::TempDir dir{"police-upgrade-shot"};
    if (c.shopper) SeedShopper(dir.Path());
    const ShotRun run = RunWithChosenOfficer(dir.Path(), c.frames, c.input);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    if (const char* docs = std::getenv("POLICE_DOCS_DIR"))
        std::filesystem::copy_file(run.picture,
                                   std::filesystem::path(docs) / (std::string(c.name) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    const auto picture = ReadPng(run.picture);
    ASSERT_TRUE(picture) << "no readable PNG";
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);
    EXPECT_GT(DistinctColours(*picture), 500u) << "a blank or flat picture";
    for (const Expect& e : c.expects) {
        const int n = Count(*picture, e.box, e.test);
        if (e.atLeast == 0)
            EXPECT_EQ(n, 0) << e.what;
        else
            EXPECT_GE(n, e.atLeast) << e.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, UpgradeShopShotTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
