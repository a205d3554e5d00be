// The level-complete screen as a player reaches it at 540 x 960: the game resumed in level 1's
// police scene, both stages passed by their passing choices, the screen 1.5 s after it came
// (the settings offer the double at once and show collect after a second). The picture is no
// blank frame; the earnings are the level's own; both stage pips are gold; the offer's gold,
// the collect button's blue and the earnings card's white are where the template puts them.
// POLICE_LEVEL_COMPLETE_SHOT names a file to keep the picture in.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "app/ScreenShot.h"
#include "core/UI/ScreenManager.h"
#include "game/flow/LevelManager.h"
#include "game/levelend/LevelCompleteScreen.h"
#include "game/levelend/VideoEarningsButtons.h"
#include "platform/render/GLContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace AppTest;
using namespace PoliceSceneTest;

struct Probe {
    const char* what;
    int x, y;  // from the picture's top-left corner
    Rgb colour;
};

// Canvas units halved: the canvas is 1080 x 1920 at this size.
const Probe PROBES[] = {
    {"gold double offer, right of its label", 435, 630, {252, 190, 34}},
    {"blue collect button, right of its label", 400, 755, {31, 95, 191}},
    {"white earnings card, below the amount", 460, 530, {255, 255, 255}},
    {"navy backdrop, bottom corner", 10, 950, {20, 33, 61}},
};

bool IsGold(Rgb p) {
    return p.r > 200 && p.g > 140 && p.b < 90;
}

LevelCompleteScreen* Shown() {
    auto* screens = ZBCore::UI::ScreenManager::Instance();
    return screens ? dynamic_cast<LevelCompleteScreen*>(screens->GetCurrentScreen()) : nullptr;
}

class LevelCompleteShotTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override { ResetInProcessApp(); }

    TestSupport::TempDir m_dir{"police-level-complete-shot"};
};

TEST_F(LevelCompleteShotTest, ShowsTheLevelsEarningsItsPassedStagesTheOfferAndCollect) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const std::filesystem::path shot = m_dir.Path() / "level-complete.png";
    bool drawn = false;
    bool offerShown = false, collectShown = false;
    std::string earnings;
    std::size_t stages = 0;
    App::RunOptions options =
        SavedRun(m_dir.Path() / "data",
                 {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE", "IN_DRIVING_SCENE": 0})"}});
    options.afterFrames = [&] {
        stages = LevelManager::Instance()->currentLevelData()->decisionsList.size();
        for (std::size_t stage = 0; stage < stages; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage + 1));
            ASSERT_TRUE(RunUntil([&] { return ShownStage() == static_cast<int>(stage); }, 1800))
                << "its choices never came up";
            ChoiceButton* pass = PassButton(static_cast<int>(stage));
            ASSERT_NE(pass, nullptr);
            Tap(pass->gameObject());
        }
        ASSERT_TRUE(RunUntil([] { return Shown() != nullptr; }, 3600))
            << "the level-complete screen never came";
        Frames(90);
        LevelCompleteScreen* screen = Shown();
        ASSERT_NE(screen, nullptr);
        const VideoEarningsButtons& panel = *screen->videoEarningsButtons();
        offerShown = panel.doubleButton().IsShown() || panel.tripleButton().IsShown();
        collectShown = panel.collectButton().IsShown();
        earnings = screen->earnedAmountText()->text();
        ASSERT_TRUE(DrawScreenTo(shot));
        drawn = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(offerShown);
    EXPECT_TRUE(collectShown);
    // Offline, the first level pays 100 + 2 x its index.
    EXPECT_EQ(earnings, "$100");

    if (const char* keep = std::getenv("POLICE_LEVEL_COMPLETE_SHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);
    EXPECT_GT(DistinctColours(*picture), 50u) << "a blank picture";
    for (const Probe& p : PROBES)
        EXPECT_TRUE(NearColour(PixelAt(*picture, p.x, p.y), p.colour, 24)) << p.what;
    // One gold star a stage on the top bar, between its level discs.
    ASSERT_EQ(stages, 2u);
    EXPECT_GT(Count(*picture, {130, 50, 268, 95}, IsGold), 30) << "first stage's pip";
    EXPECT_GT(Count(*picture, {272, 50, 410, 95}, IsGold), 30) << "second stage's pip";
}

}  // namespace
