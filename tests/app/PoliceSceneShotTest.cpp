// The packaged police scene as the README's pictures show it, drawn in
// process at 540 x 960: the game resumed into the level's police scene (as
// after a quit in it), the first choice passed through its button, the
// story waiting at the second stage with its choices up; then, with the
// debug ads switch off (the packaged ads stand-in fails every rewarded
// video), the taser button taken, taser mode with the reticule, the shoot
// button and the weapon. Each picture is no blank frame and shows its own
// colours; with POLICE_DOCS_DIR set the choices are written there (the
// taser pictures there come from a run with ads on, TaserThroughAdShotTest).

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/LevelRoot.h"
#include "game/police/TaserCameraController.h"
#include "game/tools/DebugSettingsManager.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "platform/ui/EventSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace PoliceSceneTest;

using namespace AppTest;

// The frame as drawn now, as a picture (rows from the top).
Platform::Image Draw(Engine::RenderSurface& surface) {
    EXPECT_TRUE(surface.DrawFrame());
    Platform::Image picture;
    picture.width = surface.width();
    picture.height = surface.height();
    picture.pixels = surface.CopyPixels();
    return picture;
}

int CountNear(const Platform::Image& picture, const Rgb& colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (NearColour(PixelAt(picture, x, y), colour, tolerance)) ++n;
    return n;
}

void Keep(const Platform::Image& picture, const char* name) {
    const char* dir = std::getenv("POLICE_DOCS_DIR");
    if (!dir) return;
    std::string error;
    EXPECT_TRUE(Engine::WritePng(std::filesystem::path(dir) / name, picture.width, picture.height,
                                 picture.pixels.data(), &error))
        << error;
}

// The palette's police blue of the choice buttons, and the reticule's red.
constexpr Rgb BUTTON_BLUE{31, 95, 191};
constexpr Rgb RETICULE_RED{214, 40, 40};

class PoliceSceneShotTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override { ResetInProcessApp(); }

    TestSupport::TempDir m_dir{"police-scene-shot"};
};

TEST_F(PoliceSceneShotTest, ShowsTheSecondStagesChoicesThenTaserMode) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    // An officer chosen and the last run quit in the police scene.
    const std::filesystem::path data = m_dir.Path() / "data";
    bool checked = false;
    App::RunOptions options =
        SavedRun(data, {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE", "IN_DRIVING_SCENE": 0})"}});
    options.afterFrames = [&] {
        ASSERT_TRUE(RunUntil([] { return ShownStage() == 0; }, 900))
            << "the first choices never came up";
        ASSERT_NE(LevelRoot::Instance(), nullptr);
        ChoiceButton* pass = PassButton(0);
        ASSERT_NE(pass, nullptr);
        Tap(pass->gameObject());
        ASSERT_TRUE(RunUntil([] { return ShownStage() == 1; }, 600))
            << "the second choices never came up";
        Frames(30);  // the buttons' layout settled

        const int width = Engine::Screen::width();
        const int height = Engine::Screen::height();
        ASSERT_EQ(width, 540);
        ASSERT_EQ(height, 960);
        auto surface = Engine::RenderSurface::Create(width, height);
        ASSERT_NE(surface, nullptr);
        const Platform::Image choices = Draw(*surface);
        Keep(choices, "police-choices.png");
        EXPECT_GT(DistinctColours(choices), 500u) << "a blank or flat picture";
        EXPECT_GT(CountNear(choices, BUTTON_BLUE, 6), 4000) << "no blue choice buttons";

        if (DebugSettingsManager::Instance()->adsEnabled())
            DebugSettingsManager::Instance()->ToggleAds();
        Engine::GameObject* taser = Panel()->taserButton();
        ASSERT_NE(taser, nullptr);
        ASSERT_TRUE(taser->activeInHierarchy()) << "the second stage offers the taser";
        Tap(*taser);
        auto* aim = Engine::GameObject::FindObjectOfType<TaserCameraController>();
        ASSERT_NE(aim, nullptr);
        ASSERT_TRUE(RunUntil([&] { return aim->taserEnabled(); }, 300)) << "no taser mode";
        for (int i = 0; i < 14; ++i) {  // the reticule onto the driver
            aim->ControlChanged({1, 0});
            Engine::Runtime::Frame(DT);
        }
        Frames(30);  // the weapon drawn
        const Platform::Image taserMode = Draw(*surface);
        EXPECT_GT(DistinctColours(taserMode), 500u) << "a blank or flat picture";
        EXPECT_GT(CountNear(taserMode, RETICULE_RED, 6), 2000) << "no reticule or shoot button";
        checked = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
