// The officer the player picked is the cop of the police scene: the game resumed into level 1's
// police scene with the first choices up, drawn in process at 540 x 960, once with the male and
// once with the female officer saved. Each run wears its own body (the other's parts are off)
// and the two pictures differ where the cop stands. With POLICE_DOCS_DIR set the female
// picture is written there.

#include "app/AppTestSupport.h"
#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "platform/camera/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace AppTest;
using namespace PoliceSceneTest;

// Where the cop stands in a picture: its feet to the top of its head, as the camera shows it
// (rows from the top).
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct CopShot {
    Platform::Image picture;
    Box cop;
    bool maleShown = false;    // the male body is drawn
    bool femaleShown = false;  // the female body's skin, uniform and hair are drawn
};

// The part of the police scene's cop at that path is drawn.
bool CopPartShown(const char* path) {
    const Engine::GameObject* cop = Engine::GameObject::Find("Characters/Cop");
    const Engine::Transform* part = cop ? cop->transform().Find(path) : nullptr;
    return part && part->gameObject().activeInHierarchy();
}

class OfficerChoiceShotTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInProcessApp(); }
    void TearDown() override { ResetInProcessApp(); }

    // Level 1's police scene with its first choices up, for the saved officer.
    std::optional<CopShot> Shoot(const std::string& gender) {
        const std::filesystem::path data = m_dir.Path() / gender;
        const std::string gameplay = R"({"GENDER": ")" + gender + R"(", "IN_DRIVING_SCENE": 0})";
        std::optional<CopShot> shot;
        App::RunOptions options = SavedRun(data, {{"BUCKET_GAMEPLAY", gameplay.c_str()}});
        options.afterFrames = [&] {
            ASSERT_TRUE(RunUntil([] { return ShownStage() == 0; }, 900))
                << "the first choices never came up";
            Frames(30);
            const Engine::GameObject* cop = Engine::GameObject::Find("Characters/Cop");
            ASSERT_NE(cop, nullptr);
            const Engine::Camera* camera = Engine::Camera::main();
            ASSERT_NE(camera, nullptr);
            const int width = Engine::Screen::width();
            const int height = Engine::Screen::height();
            auto surface = Engine::RenderSurface::Create(width, height);
            ASSERT_NE(surface, nullptr);
            ASSERT_TRUE(surface->DrawFrame());
            CopShot taken;
            taken.picture.width = surface->width();
            taken.picture.height = surface->height();
            taken.picture.pixels = surface->CopyPixels();
            const Engine::Vector3 feet = camera->WorldToScreenPoint(cop->transform().position());
            const Engine::Vector3 head = camera->WorldToScreenPoint(
                cop->transform().position() + Engine::Vector3(0.0f, 1.8f, 0.0f));
            ASSERT_GT(feet.z, 0.0f) << "the cop is behind the camera";
            const int halfWidth = static_cast<int>((feet.y - head.y) * -0.25f);
            taken.cop.left = std::clamp(static_cast<int>(feet.x) - std::abs(halfWidth), 0, width);
            taken.cop.right = std::clamp(static_cast<int>(feet.x) + std::abs(halfWidth), 0, width);
            taken.cop.top = std::clamp(height - static_cast<int>(head.y), 0, height);
            taken.cop.bottom = std::clamp(height - static_cast<int>(feet.y), 0, height);
            taken.maleShown = CopPartShown("Body");
            taken.femaleShown = CopPartShown("BodyFemale/Skin") &&
                                CopPartShown("BodyFemale/Uniform") &&
                                CopPartShown("BodyFemale/Hair");
            shot = std::move(taken);
        };
        EXPECT_EQ(App::Run(options), 0);
        ResetInProcessApp();
        return shot;
    }

    TestSupport::TempDir m_dir{"police-officer-choice"};
};

// Pixels inside the box where the two pictures differ plainly.
int DifferentPixels(const Platform::Image& a, const Platform::Image& b, const Box& box) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const Rgb p = PixelAt(a, x, y);
            const Rgb q = PixelAt(b, x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++n;
        }
    return n;
}

TEST_F(OfficerChoiceShotTest, TheFemaleOfficerPickedIsTheCopOfThePoliceScene) {
    if (!Engine::GLContext::Available()) GTEST_SKIP() << "no OpenGL ES device";
    const std::optional<CopShot> male = Shoot("MALE");
    ASSERT_TRUE(male);
    const std::optional<CopShot> female = Shoot("FEMALE");
    ASSERT_TRUE(female);
    if (const char* dir = std::getenv("POLICE_DOCS_DIR")) {
        std::string error;
        EXPECT_TRUE(Engine::WritePng(std::filesystem::path(dir) / "police-female.png",
                                     female->picture.width, female->picture.height,
                                     female->picture.pixels.data(), &error))
            << error;
    }

    EXPECT_TRUE(male->maleShown);
    EXPECT_FALSE(male->femaleShown);
    EXPECT_TRUE(female->femaleShown);
    EXPECT_FALSE(female->maleShown);
    // The same scene at the same moment: only the cop's body differs, and it shows.
    const Box& cop = female->cop;
    ASSERT_GT(cop.right - cop.left, 20) << "the cop is too small to see";
    ASSERT_GT(cop.bottom - cop.top, 60);
    EXPECT_GT(DifferentPixels(male->picture, female->picture, cop), 200)
        << "the cop looks the same for both officers";
}

}  // namespace
