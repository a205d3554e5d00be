// The level-complete screen as the program draws it at 540 x 960: the packaged template on
// the core canvas, handed 1234567 in earnings, 1.5 s later (the packaged settings offer the
// double at once and show collect after a second). The picture is no blank frame, and the
// offer's gold, the collect button's blue and the earnings card's white are where the
// template puts them. POLICE_LEVEL_COMPLETE_SHOT names a file to keep the picture in.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/ScreenShot.h"
#include "core/Ziroduzi.h"
#include "game/levelend/LevelCompleteScreen.h"
#include "game/levelend/VideoEarningsButtons.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "platform/ui/Canvas.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace AppTest;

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

class LevelCompleteShotTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override { ResetInProcessApp(); }

    TestSupport::TempDir m_dir{"police-level-complete-shot"};
};

TEST_F(LevelCompleteShotTest, ShowsTheAmountTheOfferAndCollect) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const std::filesystem::path shot = m_dir.Path() / "level-complete.png";
    bool drawn = false;
    bool offerShown = false, collectShown = false;
    App::RunOptions options = PictureRun(m_dir.Path() / "data");
    options.afterFrames = [&] {
        auto* core = ZBCore::Ziroduzi::Core();
        ASSERT_NE(core, nullptr);
        auto* canvas = dynamic_cast<Engine::UI::Canvas*>(core->GetCanvas().Get());
        ASSERT_NE(canvas, nullptr);
        Engine::GameObject* shown = Engine::Templates::Instantiate(
            "Prefabs/Screens/LevelCompleteScreen", &canvas->gameObject());
        ASSERT_NE(shown, nullptr);
        auto* screen = shown->GetComponent<LevelCompleteScreen>();
        ASSERT_NE(screen, nullptr);
        screen->Config(1234567);
        for (int i = 0; i < 90; ++i)
            Engine::Runtime::Frame(1.0 / 60.0);
        const VideoEarningsButtons& panel = *screen->videoEarningsButtons();
        offerShown = panel.doubleButton().IsShown() || panel.tripleButton().IsShown();
        collectShown = panel.collectButton().IsShown();

        ASSERT_TRUE(DrawScreenTo(shot));
        drawn = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(offerShown);
    EXPECT_TRUE(collectShown);

    if (const char* keep = std::getenv("POLICE_LEVEL_COMPLETE_SHOT"))
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);
    EXPECT_GT(DistinctColours(*picture), 50u) << "a blank picture";
    for (const Probe& p : PROBES)
        EXPECT_TRUE(NearColour(PixelAt(*picture, p.x, p.y), p.colour, 24)) << p.what;
}

}  // namespace
