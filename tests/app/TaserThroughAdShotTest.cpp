// The taser as a player with ads on meets it, drawn in process at 540 x 960:
// the game resumed into level 1's police scene, the first choice passed, the
// taser taken and paid for with a rewarded video that shows for 40 s. While it
// shows the story waits (the game clock, the suspect and the camera hold
// still); then taser mode opens with the suspect in view, and he stays there. The
// reticule brought onto him, the taser picture: he is in the middle third of
// the screen. A FIRE aimed away from him misses; one aimed at him hits, and
// the electrocution plays (the second picture: the suspect shaking in the
// sparks). With POLICE_DOCS_DIR set both pictures are written there.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "game/flow/GameplayEvents.h"
#include "game/police/ChoicePanel.h"
#include "game/police/LevelRoot.h"
#include "game/police/ObjectStateCopy.h"
#include "game/police/PanelTaser.h"
#include "game/police/PickupDriver.h"
#include "game/police/TaserCameraController.h"
#include "game/police/TaserReticule.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace PoliceSceneTest;
using AppTest::ResetInProcessApp;

// The rewarded video pays after 40 s on screen, then closes.
constexpr double AD_SECONDS = 40.0;
constexpr const char* AD_SCRIPT = R"({"rewarded": {"show": [
    {"at": 40, "event": "reward", "label": "coins", "amount": 1},
    {"at": 40, "event": "close"}]}})";

Platform::Image Draw(Engine::RenderSurface& surface) {
    EXPECT_TRUE(surface.DrawFrame());
    Platform::Image picture;
    picture.width = surface.width();
    picture.height = surface.height();
    picture.pixels = surface.CopyPixels();
    return picture;
}

void Keep(const Platform::Image& picture, const char* name) {
    const char* dir = std::getenv("POLICE_DOCS_DIR");
    if (!dir) return;
    std::string error;
    EXPECT_TRUE(Engine::WritePng(std::filesystem::path(dir) / name, picture.width, picture.height,
                                 picture.pixels.data(), &error))
        << error;
}

// Where a character is drawn: the pixels that change when it is hidden.
struct Drawn {
    int pixels = 0;
    double centreX = 0;  // of those pixels, in picture columns
};
Drawn WhereDrawn(Engine::RenderSurface& surface, Engine::GameObject& character,
                 const Platform::Image& with) {
    character.SetActive(false);
    const Platform::Image without = Draw(surface);
    character.SetActive(true);
    Drawn drawn;
    double sumX = 0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
            if (!AppTest::NearColour(AppTest::PixelAt(with, x, y), AppTest::PixelAt(without, x, y),
                                     8)) {
                ++drawn.pixels;
                sumX += x;
            }
    if (drawn.pixels > 0) drawn.centreX = sumX / drawn.pixels;
    return drawn;
}

bool AdOnScreen() {
    auto* ads = ZBCore::Ziroduzi::Ads();
    return ads && ads->IsAdShowing();
}

// One step of the stick (degrees of yaw) and a frame.
void Turn(TaserCameraController& aim, float yaw) {
    aim.ControlChanged({yaw, 0});
    Engine::Runtime::Frame(DT);
}

class TaserThroughAdShotTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override { ResetInProcessApp(); }

    TestSupport::TempDir m_dir{"taser-through-ad"};
};

TEST_F(TaserThroughAdShotTest, TheStoryWaitsForTheVideoAndTheShotHitsTheSuspectWhereHeIsDrawn) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const std::filesystem::path script = m_dir.Path() / "ads.json";
    std::ofstream(script) << AD_SCRIPT;
    App::RunOptions options =
        SavedRun(m_dir.Path() / "data",
                 {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE", "IN_DRIVING_SCENE": 0})"}});
    options.adScript = script.string();
    bool checked = false;
    options.afterFrames = [&] {
        int hits = 0;
        GameplayEvents::TaserHitTargetEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                      [&hits] { ++hits; });

        ASSERT_TRUE(RunUntil([] { return ShownStage() == 0; }, 900)) << "no first choices";
        Tap(PassButton(0)->gameObject());
        ASSERT_TRUE(RunUntil([] { return ShownStage() == 1; }, 600)) << "no second choices";
        Frames(30);
        Engine::GameObject* taser = Panel()->taserButton();
        ASSERT_TRUE(taser && taser->activeInHierarchy()) << "the second stage offers the taser";
        Tap(*taser);

        // The video on screen: nothing of the story moves while it shows.
        ASSERT_TRUE(RunUntil(AdOnScreen, 300)) << "the taser's video never showed";
        const double adFrom = Engine::Time::unscaledTimeAsDouble();
        Frames(2);
        const double gameTime = Engine::Time::timeAsDouble();
        Engine::GameObject* suspect = Engine::GameObject::Find("Characters/Suspect");
        Engine::Camera* camera = Engine::Camera::main();
        ASSERT_NE(suspect, nullptr);
        ASSERT_NE(camera, nullptr);
        const Engine::Vector3 suspectAt = suspect->transform().position();
        const Engine::Vector3 cameraAt = camera->transform().position();
        Frames(static_cast<int>(AD_SECONDS / 2 / DT));
        ASSERT_TRUE(AdOnScreen()) << "the video closed before its 40 s";
        EXPECT_DOUBLE_EQ(Engine::Time::timeAsDouble(), gameTime) << "the game clock ran on";
        EXPECT_EQ(suspect->transform().position(), suspectAt) << "the suspect walked on";
        EXPECT_EQ(camera->transform().position(), cameraAt) << "the camera's timeline ran on";

        auto* aim = Engine::GameObject::FindObjectOfType<TaserCameraController>();
        ASSERT_NE(aim, nullptr);
        ASSERT_TRUE(
            RunUntil([&] { return aim->taserEnabled(); }, static_cast<int>(AD_SECONDS / DT)))
            << "no taser mode after the video";
        EXPECT_GE(Engine::Time::unscaledTimeAsDouble() - adFrom, AD_SECONDS - 0.1);
        EXPECT_FALSE(AdOnScreen());
        Frames(30);  // the weapon drawn

        auto* driver = Engine::GameObject::FindObjectOfType<PickupDriver>();
        ASSERT_NE(driver, nullptr);
        Engine::GameObject* body =
            driver->objectStateCopy() ? driver->objectStateCopy()->copiedObject() : nullptr;
        ASSERT_NE(body, nullptr) << "no live copy of the suspect";
        // A player takes a while to aim: he stays in view, where he came to a stop.
        Frames(360);
        const Engine::Vector3 standing = body->transform().position();
        Frames(60);
        EXPECT_EQ(body->transform().position(), standing) << "the suspect walks on";
        const Engine::Vector3 seen = camera->WorldToScreenPoint(standing);
        EXPECT_GT(seen.z, 0.0f) << "the suspect is behind the camera";
        EXPECT_GT(seen.x, 0.0f);
        EXPECT_LT(seen.x, static_cast<float>(Engine::Screen::width()));
        // The reticule onto him, the way his body lies from the view's centre, until the
        // middle of him is under it.
        const auto offCentre = [&] {
            return camera->WorldToScreenPoint(body->transform().position()).x -
                   Engine::Screen::width() / 2.0f;
        };
        const auto side = [&] { return offCentre() > 0 ? 1.0f : -1.0f; };
        const auto centre = [&] {
            for (int i = 0; i < 60 && std::abs(offCentre()) > 12.0f; ++i)
                Turn(*aim, side() * std::min(1.0f, std::abs(offCentre()) / 30.0f));
        };
        centre();
        ASSERT_TRUE(TaserReticule::OnTarget()) << "the reticule never reached the suspect";
        Frames(10);

        const int width = Engine::Screen::width();
        ASSERT_EQ(width, 540);
        auto surface = Engine::RenderSurface::Create(width, Engine::Screen::height());
        ASSERT_NE(surface, nullptr);
        const Platform::Image taserMode = Draw(*surface);
        Keep(taserMode, "police-taser.png");
        const Drawn drawn = WhereDrawn(*surface, *body, taserMode);
        EXPECT_GT(drawn.pixels, 2000) << "the suspect is not in the picture";
        EXPECT_GT(drawn.centreX, width / 3.0) << "the suspect is left of the middle third";
        EXPECT_LT(drawn.centreX, width * 2 / 3.0) << "the suspect is right of the middle third";

        Engine::GameObject* shoot = &Engine::GameObject::FindObjectOfType<PanelTaser>()
                                         ->transform()
                                         .Find("ShootButton")
                                         ->gameObject();
        // Away from him: a miss, and the story still waits for a hit.
        for (int i = 0; i < 12; ++i)
            Turn(*aim, -side());
        ASSERT_FALSE(TaserReticule::OnTarget());
        Tap(*shoot);
        Frames(60);
        EXPECT_EQ(hits, 0) << "a shot at the empty road hit";
        EXPECT_TRUE(body->activeSelf());
        EXPECT_FALSE(LevelRoot::Instance()->levelCompleted());

        centre();
        ASSERT_TRUE(TaserReticule::OnTarget());
        Tap(*shoot);
        EXPECT_EQ(hits, 1) << "the shot at the suspect missed";
        Frames(18);
        const auto* animator = suspect->GetComponent<Engine::Animator>();
        ASSERT_TRUE(suspect->activeInHierarchy()) << "no one is electrocuted";
        EXPECT_TRUE(animator && animator->GetCurrentAnimatorStateInfo(0).IsName(
                                    PickupDriver::ANIM_CHARACTER_ELETTRICUTED));
        const Platform::Image electrocuted = Draw(*surface);
        Keep(electrocuted, "police-taser-hit.png");
        Engine::Transform* sparks = driver->transform().Find("Sparks");
        ASSERT_TRUE(sparks && sparks->gameObject().activeInHierarchy()) << "no sparks";
        EXPECT_GT(WhereDrawn(*surface, sparks->gameObject(), electrocuted).pixels, 300)
            << "the sparks are not in the picture";
        const Drawn shaking = WhereDrawn(*surface, *suspect, electrocuted);
        EXPECT_GT(shaking.pixels, 2000) << "the electrocuted suspect is not in the picture";
        EXPECT_GT(shaking.centreX, width / 3.0);
        EXPECT_LT(shaking.centreX, width * 2 / 3.0);
        GameplayEvents::TaserHitTargetEvent.Unsubscribe(ZBCore::Events::SubscriberId::Key(this));
        checked = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
