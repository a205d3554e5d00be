// The cemetery level as the README's pictures show it, at 540 x 960, with the
// saved progress at the second level: the night chase with the accelerator
// held (drawn by the program), and the police scene at the cemetery gate with
// the first choices up (drawn in process). Each picture is no blank frame,
// has the night's dark sky where the day would be blue, and shows its own
// things; with POLICE_DOCS_DIR set both are written there.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/police/ChoicePanel.h"
#include "game/police/LevelRoot.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

constexpr double DT = 1.0 / 60.0;
// The toolkit's level progress: the second level of the list is next.
constexpr const char* AT_LEVEL_2 = R"({"progress_manager_level": 1})";

// An officer chosen and the progress at the second level, in the data folder `data`;
// `gameplay` is the game's own bucket.
void SeedAtLevel2(const fs::path& data, const char* gameplay) {
    Platform::Paths::SetDataDir(data);
    Platform::Prefs::SetString("BUCKET_GAMEPLAY", gameplay);
    Platform::Prefs::SetString("BUCKET_GAMEPLAYSUBMODULE", AT_LEVEL_2);
    Platform::Prefs::Save();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
}

// The night sky: dark, and bluer than it is red.
bool NightSky(const Rgb& p) {
    return p.r < 70 && p.g < 80 && p.b < 110 && p.b > p.r;
}

void Keep(const Platform::Image& picture, const char* name) {
    const char* dir = std::getenv("POLICE_DOCS_DIR");
    if (!dir) return;
    std::string error;
    EXPECT_TRUE(Engine::WritePng(fs::path(dir) / name, picture.width, picture.height,
                                 picture.pixels.data(), &error))
        << error;
}

class Level2ShotTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override { ResetInProcessApp(); }

    TestSupport::TempDir m_dir{"police-level2-shot"};
};

TEST_F(Level2ShotTest, TheNightChaseWithTheAcceleratorHeld) {
    const fs::path data = m_dir.Path() / "data";
    SeedAtLevel2(data, R"({"GENDER": "MALE"})");
    // PLAY, then the accelerate button held from frame 520 (as in the first chase's pictures).
    const fs::path script = m_dir.Path() / "input.txt";
    std::ofstream(script) << "420 touch-down 0 305 150\n421 touch-up 0 305 150\n"
                             "520 touch-down 0 270 150\n";
    const fs::path shot = m_dir.Path() / "shot.png";
    const ProcessResult r = RunPolice(
        "",
        "--frames 1000 --backend off --device screenWidth=540 --device screenHeight=960 --log"
        " --input " +
            script.string() + " --screenshot " + shot.string() + " --data-dir " + data.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Scenes/Level2Chase"), std::string::npos)
        << "the chase scene loads without complaint:\n"
        << r.output;
    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG";
    Keep(*picture, "level2-chase.png");
    EXPECT_GT(DistinctColours(*picture), 500u) << "a blank or flat picture";
    EXPECT_GT(Count(*picture, Box{5, 120, 60, 165}, NightSky), 300)
        << "no night sky: not the second level";
    // The white police car where the chase camera frames it.
    EXPECT_GT(Count(*picture, Box{225, 505, 315, 600},
                    [](const Rgb& p) { return p.r > 150 && p.g > 150 && p.b > 150; }),
              150)
        << "no police car where the camera looks";
}

int CountNear(const Platform::Image& picture, const Rgb& colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (NearColour(PixelAt(picture, x, y), colour, tolerance)) ++n;
    return n;
}

bool FirstChoicesShown() {
    const ChoicePanel* panel = Engine::GameObject::FindObjectOfType<ChoicePanel>();
    if (!panel || panel->stageButtons().empty()) return false;
    const Engine::GameObject* group = panel->stageButtons()[0].Get();
    return group && group->activeInHierarchy();
}

TEST_F(Level2ShotTest, TheCemeteryGateWithTheFirstChoices) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    // The last run quit in the police scene.
    const fs::path data = m_dir.Path() / "data";
    SeedAtLevel2(data, R"({"GENDER": "MALE", "IN_DRIVING_SCENE": 0})");

    bool checked = false;
    App::RunOptions options;
    options.frames = 2;
    options.backend = "off";
    options.dataDir = data.string();
    options.deviceSettings = {"screenWidth=540", "screenHeight=960"};
    options.afterFrames = [&] {
        for (int i = 0; i < 900 && !FirstChoicesShown(); ++i)
            Engine::Runtime::Frame(DT);
        ASSERT_TRUE(FirstChoicesShown()) << "the first choices never came up";
        ASSERT_NE(LevelRoot::Instance(), nullptr);
        ASSERT_NE(LevelManager::Instance()->currentLevelData(), nullptr);
        EXPECT_EQ(LevelManager::Instance()->currentLevelData()->clientID, "level_2");
        for (int i = 0; i < 30; ++i)  // the buttons' layout settled
            Engine::Runtime::Frame(DT);

        auto surface =
            Engine::RenderSurface::Create(Engine::Screen::width(), Engine::Screen::height());
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(surface->DrawFrame());
        Platform::Image picture;
        picture.width = surface->width();
        picture.height = surface->height();
        picture.pixels = surface->CopyPixels();
        Keep(picture, "level2-police.png");
        EXPECT_GT(DistinctColours(picture), 500u) << "a blank or flat picture";
        EXPECT_GT(CountNear(picture, Rgb{31, 95, 191}, 6), 4000) << "no blue choice buttons";
        EXPECT_GT(Count(picture, Box{5, 120, 120, 200}, NightSky), 300) << "no night sky";
        checked = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
