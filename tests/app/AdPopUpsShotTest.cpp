// The two pop-ups the ad systems put up, as the program draws them at 540 x 960 over the
// level-complete screen, where a player meets them: the reward-ad blocker after x2 is tapped
// while the video still loads, and the clear pop-up after COLLECT while the interstitial has
// not come. Each is shown through the pop-up base as the ad systems show it, and drawn once its
// intro is over. The picture is no blank frame, the panel, its header and its colours are where
// the template puts them, and its text is drawn. With POLICE_DOCS_DIR set the pictures are
// copied there.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/ScreenShot.h"
#include "core/UI/PopUpBase.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "game/levelend/LevelCompleteScreen.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Templates.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "platform/ui/Canvas.h"
#include "services/ads/ClearInterstitialPopUp.h"
#include "services/ads/RewardAdBlocker.h"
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
namespace fs = std::filesystem;

constexpr Rgb NAVY{20, 33, 61};

struct Probe {
    const char* what;
    int x, y;  // from the picture's top-left corner
    Rgb colour;
};

// A band of the picture that must hold drawn text: at least `minimum` pixels near `ink`.
struct TextBand {
    const char* what;
    int left, top, right, bottom;
    Rgb ink;
    int minimum;
};

struct AdPopUpShot {
    const char* name;
    const char* file;
    std::function<bool()> show;
    std::vector<Probe> probes;
    std::vector<TextBand> texts;
};

void PrintTo(const AdPopUpShot& shot, std::ostream* os) {
    *os << shot.name;
}

int InkIn(const Platform::Image& picture, const TextBand& band) {
    int n = 0;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            if (NearColour(PixelAt(picture, x, y), band.ink, 40)) ++n;
    return n;
}

class AdPopUpsShotTest : public ::testing::TestWithParam<AdPopUpShot> {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override {
        ZBAds::ClearInterstitialPopUp::Reset();
        ResetInProcessApp();
    }

    TestSupport::TempDir m_dir{"police-ad-pop-up-shot"};
};

TEST_P(AdPopUpsShotTest, DrawnFinishedOverTheLevelComplete) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const AdPopUpShot& c = GetParam();
    const fs::path shot = m_dir.Path() / c.file;
    bool drawn = false;
    App::RunOptions options = PictureRun(m_dir.Path() / "data");
    options.afterFrames = [&] {
        auto* core = ZBCore::Ziroduzi::Core();
        ASSERT_NE(core, nullptr);
        auto* canvas = dynamic_cast<Engine::UI::Canvas*>(core->GetCanvas().Get());
        ASSERT_NE(canvas, nullptr);
        Engine::GameObject* screen = Engine::Templates::Instantiate(
            "Prefabs/Screens/LevelCompleteScreen", &canvas->gameObject());
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetComponent<LevelCompleteScreen>(), nullptr);
        screen->GetComponent<LevelCompleteScreen>()->Config(345);
        for (int i = 0; i < 90; ++i)
            Engine::Runtime::Frame(1.0 / 60.0);
        ASSERT_TRUE(c.show()) << "the pop-up did not open";
        // The pop-up's intro, in unscaled time.
        for (int i = 0; i < 60; ++i)
            Engine::Runtime::Frame(1.0 / 60.0);

        ASSERT_TRUE(DrawScreenTo(shot));
        drawn = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    ASSERT_TRUE(drawn);

    const auto picture = ReadPng(shot);
    ASSERT_TRUE(picture) << "no readable PNG at " << shot;
    ASSERT_EQ(picture->width, 540);
    ASSERT_EQ(picture->height, 960);
    EXPECT_GT(DistinctColours(*picture), 50u) << "a blank picture";
    for (const Probe& p : c.probes)
        EXPECT_TRUE(NearColour(PixelAt(*picture, p.x, p.y), p.colour, 24)) << p.what;
    for (const TextBand& band : c.texts)
        EXPECT_GE(InkIn(*picture, band), band.minimum) << band.what;
    if (const char* dir = std::getenv("POLICE_DOCS_DIR"))
        fs::copy_file(shot, fs::path(dir) / c.file, fs::copy_options::overwrite_existing);
}

// Canvas units halved: the canvas is 1080 x 1920 at this size.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdPopUpsShotTest,
    ::testing::Values(
        AdPopUpShot{"RewardAdBlocker",
                    "reward-ad-blocker.png",
                    [] {
                        return ZBCore::UI::PopUpBase::ShowPopup<ZBAds::RewardAdBlocker>(
                                   ZBAds::RewardAdBlocker::PREFAB_NAME) != nullptr;
                    },
                    {{"white panel, left of the picture", 75, 480, {255, 255, 255}},
                     {"navy header, left of its title", 95, 318, NAVY},
                     {"grey disc round the video mark", 202, 460, {217, 222, 231}}},
                    {{"white title on the header", 150, 295, 390, 340, {255, 255, 255}, 300},
                     {"navy \"Loading video...\"", 90, 555, 450, 600, NAVY, 300},
                     {"slate caption", 120, 610, 420, 645, {138, 148, 166}, 150}}},
        AdPopUpShot{
            "ClearInterstitialPopUp",
            "clear-interstitial.png",
            [] {
                return ZBCore::UI::PopUpBase::ShowPopup<ZBAds::ClearInterstitialPopUp>(
                           ZBAds::ClearInterstitialPopUp::PREFAB_NAME) != nullptr;
            },
            {{"white panel, left of the body", 75, 540, {255, 255, 255}},
             {"navy header, left of its title", 95, 318, NAVY},
             {"grey disc round the siren", 212, 445, {217, 222, 231}},
             {"blue continue button, left of its label", 160, 620, {31, 95, 191}}},
            {{"white title on the header", 170, 295, 370, 340, {255, 255, 255}, 250},
             {"navy \"Waiting for the ad\"", 90, 517, 450, 563, NAVY, 300},
             {"white \"Continue\" on the button", 190, 600, 350, 645, {255, 255, 255}, 250}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
