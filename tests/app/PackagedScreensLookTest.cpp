/*
 * Draws packaged pop-ups and screens and compares the colour at chosen points with a recorded
 * table. The fixture runs the game for two frames, then, from the callback that follows them, puts
 * a grey sheet and the file under test on the core canvas and hands the instance to the test. The
 * colour test lets more frames pass, draws into a render surface and reads one pixel for each
 * probe; the touch test casts rays at a few points instead. The game's state belongs to the whole
 * process, so it is reset before and after each test.
 */
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/UI/PopUpBase.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Object.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ZBCore::Events::CoreEvents;
using ZBCore::Events::UIEvents;

// Channels from 0 to 255, kept as signed ints so that the difference of two can be negative before
// its absolute value is taken.
struct Rgb {
    int r, g, b;
};

// A point of the picture, in canvas units from the screen's centre (as the
// files place things), and the colour drawn there.
struct Probe {
    // The label is for failure messages and recorded rows only. On the 1080 x 1920 screen x must
    // lie in -540 to 539 and y in -960 to 959 to fall inside the picture.
    const char* what;
    int x, y;
    Rgb colour;
};

// The path is given to Templates::Instantiate as it stands, without an extension. Its last part
// also becomes the test's name and the picture's file name, so it must be unique in the table and
// hold only letters, digits and underscores.
struct LookCase {
    const char* file;
    std::vector<Probe> probes;
};

// Keeps the case readable in test listings and failures, where the struct would otherwise appear
// as raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.file;
}

// The packaged pop-ups and screens on the core canvas, over a mid-grey sheet
// so that their backdrops show the same whatever the game drew before. The
// colours are the pictures the files give in our art: a change to a file or to
// a shared template must draw the same, or change this table on purpose.
// POLICE_LOOK_RECORD prints the colours drawn now in this form;
// POLICE_RENDER_TEST_PNG_DIR saves each picture.
const LookCase CASES[] = {
    {"Prefabs/Popups/OfflineEarningsPopUp",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -450, {255, 255, 255}},
      {"title", 0, 340, {255, 255, 255}},
      {"amount", 0, 60, {255, 255, 255}},
      {"button", 200, -330, {51, 153, 64}}}},
    {"Prefabs/Popups/PopUpCosmeticUnlock",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -350, -400, {255, 255, 255}},
      {"title", 0, 340, {255, 255, 255}},
      {"cosmetic", 150, 60, {20, 33, 61}},
      {"button", 170, -340, {51, 153, 64}}}},
    {"Prefabs/Popups/PopUpForceConnection",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -400, {255, 255, 255}},
      {"title", 0, 310, {20, 33, 61}},
      {"body", 0, -40, {255, 255, 255}}}},
    {"Prefabs/Popups/PopUpInfo",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -500, {255, 255, 255}},
      {"body", 0, 120, {255, 255, 255}},
      {"button", 170, -430, {214, 40, 40}}}},
    {"Prefabs/Popups/PopUpPrizeBox",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -430, -750, {255, 255, 255}},
      {"title", 0, 700, {255, 255, 255}},
      {"best", 80, 560, {255, 255, 255}},
      {"cells", 0, 60, {255, 255, 255}},
      {"keys", 0, -420, {255, 255, 255}}}},
    {"Prefabs/Popups/PopUpProgressReward",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -550, {255, 255, 255}},
      {"title", 0, 480, {255, 255, 255}},
      {"cosmetic", 0, 100, {24, 37, 65}},
      {"bar", 300, -140, {217, 222, 231}},
      {"percentage", 0, -210, {20, 33, 61}},
      // Its icon used to cover the title's first letter.
      {"title's first letter", -310, 480, {20, 33, 61}}}},
    {"Prefabs/Popups/PopUpSettings",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -550, {255, 255, 255}},
      {"title", 0, 500, {255, 255, 255}},
      {"sound toggle", 320, 425, {255, 255, 255}},
      {"sound knob", 185, 425, {31, 95, 191}},
      {"haptic toggle", 320, 245, {255, 255, 255}},
      {"feedback", 350, 75, {31, 95, 191}},
      {"privacy", 350, -245, {31, 95, 191}},
      {"close", 170, -575, {214, 40, 40}}}},
    {"Prefabs/Popups/PopupClearInterstitial",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -500, {255, 255, 255}},
      {"body", 0, 120, {255, 255, 255}},
      {"button", 170, -430, {214, 40, 40}}}},
    {"Prefabs/Popups/PopupForceUpgrade",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -500, {255, 255, 255}},
      {"title", 0, 410, {255, 255, 255}},
      {"body", 0, -40, {255, 255, 255}},
      {"button", 170, -430, {214, 40, 40}}}},
    {"Prefabs/Popups/PrizeBoxCell",
     {{"under", 0, 200, {128, 128, 128}},
      {"cell", 30, -30, {92, 59, 25}},
      {"centre", 0, 0, {140, 89, 38}}}},
    {"Prefabs/Popups/PrizeBoxKeyCell",
     {{"under", 0, 200, {128, 128, 128}},
      {"key", 50, 50, {245, 183, 0}},
      {"centre", 0, 0, {245, 183, 0}}}},
    {"Prefabs/Popups/SpecialOfferPopup",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -560, {255, 255, 255}},
      {"header", 300, 545, {20, 48, 110}},
      {"picture frame", 320, 115, {229, 234, 243}},
      {"buy", 300, -430, {46, 158, 60}}}},
    {"Prefabs/Popups/ZBIDFAPopUp",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -550, {255, 255, 255}},
      {"title", 0, 450, {255, 255, 255}},
      {"description", 0, 80, {255, 255, 255}},
      {"accept", 320, -220, {31, 95, 191}},
      {"decline", 320, -400, {138, 148, 166}}}},
    {"Prefabs/Popups/ZembraIDFAPopUp",
     {{"backdrop", -520, 930, {47, 57, 78}},
      {"panel", -400, -550, {20, 31, 64}},
      {"title", 0, 450, {20, 31, 64}},
      {"description", 0, 80, {20, 31, 64}},
      {"accept", 320, -220, {245, 183, 0}},
      {"decline", 320, -400, {138, 148, 166}}}},
    {"Prefabs/Screens/CharacterSelectScreen",
     {{"clear middle", 0, 0, {128, 128, 128}},
      {"title card", 300, 650, {28, 40, 66}},
      {"badge", -286, 600, {19, 24, 0}},
      {"previous arrow", -320, -394, {31, 95, 191}},
      {"next arrow", 320, -394, {31, 95, 191}},
      {"no continue yet", 200, -700, {128, 128, 128}}}},
    {"Prefabs/Screens/GameOverScreen",
     {{"backdrop", -500, -900, {20, 33, 61}},
      {"panel", -400, 0, {255, 255, 255}},
      {"retry", -240, -240, {31, 95, 191}}}},
    {"Prefabs/Screens/GameScreen",
     {{"clear middle", 0, 0, {128, 128, 128}},
      {"accelerate", -140, -660, {31, 95, 191}},
      {"skip", 480, -830, {214, 40, 40}},
      {"coins", 490, 700, {42, 52, 75}},
      {"progress track", 0, 838, {89, 98, 116}}}},
    {"Prefabs/Screens/LevelCompleteScreen",
     {{"backdrop", -500, -900, {20, 33, 61}},
      {"badge star", 0, 580, {245, 183, 0}},
      {"earnings card", 380, -100, {255, 255, 255}},
      // The reward panel waits for the earnings, hidden.
      {"no offer yet", 330, -300, {24, 54, 107}}}},
    {"Prefabs/Screens/LevelSelectScreen",
     {{"backdrop", -500, -900, {20, 33, 61}},
      {"first case", -330, 270, {31, 95, 191}},
      {"locked case", -80, 0, {138, 148, 166}}}},
    {"Prefabs/Screens/StartScreen",
     {{"clear middle", 0, 0, {128, 128, 128}},
      {"play", -170, -660, {31, 95, 191}},
      {"shop", -440, -600, {245, 183, 0}},
      {"top bar", 250, 815, {20, 33, 61}}}},
    // The car shows through between the header and the sheet; the open tab
    // is the head lights' (nothing affordable), its dearer item a video.
    {"Prefabs/Screens/UpgradeScreen",
     {{"header", -400, 850, {36, 47, 71}},
      {"car view", 0, 400, {128, 128, 128}},
      {"sheet", -480, -700, {27, 39, 65}},
      {"tab", -488, -42, {31, 95, 191}},
      {"open tab", -284, -42, {245, 183, 0}},
      {"card too dear", -290, -200, {217, 222, 231}},
      {"video button", 70, -400, {214, 40, 40}},
      {"done", 150, -850, {31, 95, 191}}}},
    {"Prefabs/LoadingScreen",
     {{"background", -500, -900, {10, 18, 41}},
      {"red bar", -100, 170, {214, 40, 40}},
      {"blue bar", 100, 170, {31, 95, 191}},
      {"title", 0, 20, {10, 18, 41}},
      {"loading text", 0, -260, {217, 222, 231}}}},
};

// Prefabs/Popups/PopUpInfo gives PopUpInfo. For a path without a slash rfind returns npos, and
// adding one wraps it to 0, so the whole path is kept.
std::string Name(const ::testing::TestParamInfo<LookCase>& info) {
    std::string name = info.param.file;
    name = name.substr(name.rfind('/') + 1);
    return name;
}

class PackagedScreensLookTest : public ::testing::TestWithParam<LookCase> {
protected:
    // The reset on both sides keeps a case independent of the one before it, and leaves nothing of
    // the game behind for other tests in the same process.
    void SetUp() override { AppTest::ResetInProcessApp(); }
    void TearDown() override { AppTest::ResetInProcessApp(); }

    // Runs `police` in-process for two frames, then `check` with the file instantiated on the
    // core canvas over a stretched mid-grey sheet that takes touches.
    void OnTheCoreCanvas(const char* file,
                         const std::function<void(Engine::GameObject& shown)>& check) {
        // Assertions inside the callback leave only the callback, and App::Run can still return 0.
        // This flag shows that the callback ran and got as far as the check.
        bool checked = false;
        App::RunOptions options;
        options.frames = 2;
        // With no backend and a data folder of the fixture's own, neither served content nor an
        // earlier player's save can change what is drawn.
        options.backend = "off";
        options.dataDir = m_dir.Path().string();
        options.afterFrames = [&] {
            auto* core = ZBCore::Ziroduzi::Core();
            ASSERT_NE(core, nullptr);
            // The core hands out its canvas as another type, so the cast is checked: a canvas of a
            // different class fails here and not at the first use below.
            auto* canvas = dynamic_cast<Engine::UI::Canvas*>(core->GetCanvas().Get());
            ASSERT_NE(canvas, nullptr);
            // Created before the file under test, so it is the earlier sibling and lies beneath
            // it, while covering what the game already put on the canvas. Swapping the two would
            // hide the file behind the sheet.
            auto* under = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>(
                "Under", &canvas->gameObject());
            under->transformAs<Engine::UI::RectTransform>()->Stretch();
            // Fully opaque, so nothing of the game mixes into the probes. Half of 255 is 127.5,
            // which is why the clear areas in the table are recorded as 128.
            under->AddComponent<Engine::UI::Image>()->SetColor({0.5f, 0.5f, 0.5f, 1});
            // The canvas is passed as the parent at once, so the file is on the canvas from the
            // start and the check receives it in place.
            Engine::GameObject* shown = Engine::Templates::Instantiate(file, &canvas->gameObject());
            ASSERT_NE(shown, nullptr);
            check(*shown);
            checked = true;
        };
        // Blocks until the run is over, callback included, so the locals that the callback
        // captures by reference are still alive when it uses them.
        ASSERT_EQ(App::Run(options), 0);
        EXPECT_TRUE(checked);
    }

    TestSupport::TempDir m_dir{"police-look"};
};

TEST_P(PackagedScreensLookTest, DrawsItsRecordedColours) {
    // Decided before the game is started, so a machine without a graphics device reports a skip
    // and not a failed run.
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const LookCase& c = GetParam();
    // Only the presence of the variable counts; even an empty value switches recording on.
    const bool record = std::getenv("POLICE_LOOK_RECORD") != nullptr;
    OnTheCoreCanvas(c.file, [&](Engine::GameObject&) {
        // Forty steps of a sixtieth are about two thirds of a second, and the step is fixed, so
        // animations stand at the same point on a slow machine as on a fast one.
        for (int i = 0; i < 40; ++i)  // past the intro, before a pop-up may close itself
            Engine::Runtime::Frame(1.0 / 60.0);

        const int width = Engine::Screen::width();
        const int height = Engine::Screen::height();
        // The table's coordinates are used as pixels without scaling, which holds only at this
        // size; at another the probes would land on other parts of the picture.
        ASSERT_EQ(width, 1080);
        ASSERT_EQ(height, 1920);
        auto surface = Engine::RenderSurface::Create(width, height);
        ASSERT_NE(surface, nullptr);
        // The surface has to be drawn before its pixels are read, both for the saved picture and
        // for the probes below.
        ASSERT_TRUE(surface->DrawFrame());
        if (const char* dir = std::getenv("POLICE_RENDER_TEST_PNG_DIR")) {
            const auto pixels = surface->CopyPixels();
            // Name reads only the case and not its position in the table, so an index of 0 serves
            // for each of them.
            Engine::WritePng(std::string(dir) + "/" + Name({c, 0}) + ".png", width, height,
                             pixels.data());
        }
        for (const Probe& p : c.probes) {
            // Moves the origin from the centre to the picture's corner: a button probe at 200,
            // -330 reads the pixel at 740, 630.
            const Engine::Color drawn = surface->PixelAt(width / 2 + p.x, height / 2 + p.y);
            // Rounded and not cut off, because a channel that lands just under a whole number
            // would otherwise come out one level too dark.
            const Rgb got{static_cast<int>(std::lround(drawn.r * 255)),
                          static_cast<int>(std::lround(drawn.g * 255)),
                          static_cast<int>(std::lround(drawn.b * 255))};
            if (record) {
                // Prints a row that can be pasted into the table, then skips the comparison, so a
                // recording run does not fail on changed colours. Only probes already listed are
                // printed: a new one needs a row with some colour first.
                std::printf("      {\"%s\", %d, %d, {%d, %d, %d}},\n", p.what, p.x, p.y, got.r,
                            got.g, got.b);
                continue;
            }
            // Text edges and blends may differ by a level or two.
            constexpr int TOLERANCE = 4;
            // The three channels are judged separately and the limit is inclusive: with a recorded
            // red of 51, a drawn 55 passes and 56 fails.
            EXPECT_TRUE(std::abs(got.r - p.colour.r) <= TOLERANCE &&
                        std::abs(got.g - p.colour.g) <= TOLERANCE &&
                        std::abs(got.b - p.colour.b) <= TOLERANCE)
                << p.what << " at (" << p.x << ", " << p.y << ") is rgb(" << got.r << ", " << got.g
                << ", " << got.b << "), was rgb(" << p.colour.r << ", " << p.colour.g << ", "
                << p.colour.b << ")";
        }
    });
}

// Makes one test per table row, named after its file, so a single screen can be chosen with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Packaged, PackagedScreensLookTest, ::testing::ValuesIn(CASES), Name);

// While the game loads, a touch anywhere lands on the loading screen, never on a screen being
// built under it.
TEST_F(PackagedScreensLookTest, TheLoadingScreenTakesEveryTouch) {
    // This test is not run from the table, so it has no parameter: GetParam must not be called
    // here, and the path is written out instead.
    OnTheCoreCanvas("Prefabs/LoadingScreen", [](Engine::GameObject& loading) {
        // The file was instantiated after the game's own frames had run, so it gets one frame of
        // its own before the rays are cast.
        Engine::Runtime::Frame(1.0 / 60.0);
        const float w = static_cast<float>(Engine::Screen::width());
        const float h = static_cast<float>(Engine::Screen::height());
        // The centre, two opposite corners five pixels in, and a point on the middle line at 0.41
        // of the height. The corners show that the touch area reaches the edges and not just the
        // visible parts.
        for (const Engine::Vector2 point :
             {Engine::Vector2{w / 2, h / 2}, Engine::Vector2{5, 5}, Engine::Vector2{w - 5, h - 5},
              Engine::Vector2{w / 2, h * 0.41f}}) {
            // The grey sheet beneath takes touches too, so a gap in the loading screen would
            // normally return that sheet and not null; the check below then fails and names the
            // object that was reached.
            Engine::UI::Graphic* hit = Engine::UI::EventSystem::Raycast(point);
            ASSERT_NE(hit, nullptr) << point.x << ", " << point.y;
            EXPECT_TRUE(hit->gameObject().transform().IsChildOf(loading.transform()))
                << "a touch at " << point.x << ", " << point.y << " reached "
                << hit->gameObject().name();
        }
    });
}

}  // namespace
