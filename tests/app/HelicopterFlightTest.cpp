// Each packaged chase's helicopter skip played in process, taken at the start
// (as after a restart) and part-way along the route: every frame of the
// pick-up and the flight, the camera the player looks through and the
// helicopter itself stay out of every building's box.

#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/CarSpawner.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/EnvironmentBuilding.h"
#include "game/chase/HelicopterMovement.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Engine::Vector3;
using PoliceSceneTest::SavedRun;

constexpr double DT = 1.0 / 60.0;

struct Skip {
    const char* progress;  // the saved level bucket that makes it current
    const char* level;
    float along;  // share of the route driven before the skip
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in its
// output, for example "level_1 at 0.3".
void PrintTo(const Skip& skip, std::ostream* os) {
    *os << skip.level << " at " << skip.along;
}

// A building's collider box in the building's local axes. The transform is borrowed from the
// scene, so an entry is usable only while its building exists.
struct Building {
    std::string name;
    const Engine::Transform* transform;
    Vector3 centre;
    Vector3 half;
};

// Buildings without a BoxCollider are left out. The size is halved here so that Inside can compare
// distances from the centre: a size of (10, 20, 8) gives a half of (5, 10, 4).
std::vector<Building> Buildings() {
    std::vector<Building> found;
    for (const EnvironmentBuilding* b :
         Engine::GameObject::FindObjectsOfType<EnvironmentBuilding>())
        if (const auto* box = b->gameObject().GetComponent<Engine::BoxCollider>())
            found.push_back(
                {b->gameObject().name(), &b->transform(), box->center(), box->size() * 0.5f});
    return found;
}

// The building whose box holds the point (in the box's own axes), or "".
std::string Inside(const std::vector<Building>& buildings, const Vector3& point) {
    for (const Building& b : buildings) {
        // Moving the point into local axes handles a turned or scaled building, and subtracting
        // the centre leaves one comparison per axis. With centre (0, 10, 0) and half (5, 10, 4),
        // the local point (4, 19, 0) becomes (4, 9, 0) and is inside. A point exactly on a face
        // counts as outside.
        const Vector3 local = b.transform->InverseTransformPoint(point) - b.centre;
        if (std::abs(local.x) < b.half.x && std::abs(local.y) < b.half.y &&
            std::abs(local.z) < b.half.z)
            return b.name;
    }
    return "";
}

// GameplayEvents is reset separately because ResetInProcessApp does not name it among what it
// clears. Resetting before as well as after keeps a case independent of what ran earlier in the
// same process.
class HelicopterFlightTest : public ::testing::TestWithParam<Skip> {
protected:
    void SetUp() override {
        AppTest::ResetInProcessApp();
        GameplayEvents::Reset();
    }
    void TearDown() override {
        GameplayEvents::Reset();
        AppTest::ResetInProcessApp();
    }

    TestSupport::TempDir m_dir{"police-helicopter-flight"};
};

TEST_P(HelicopterFlightTest, TheCameraAndTheHelicopterStayInTheOpen) {
    const Skip skip = GetParam();
    bool played = false;
    App::RunOptions options =
        SavedRun(m_dir.Path() / "data", {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})"},
                                         {"BUCKET_GAMEPLAYSUBMODULE", skip.progress}});
    options.afterFrames = [&] {
        // Gives the chase up to 600 frames, 10 seconds of game time, to load, and stops as soon as
        // it is there.
        for (int i = 0; i < 600 && !GameManager::Instance()->CurrentChaseLevel(); ++i)
            Engine::Runtime::Frame(DT);
        const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel();
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(LevelManager::Instance()->currentLevelData()->clientID, skip.level);
        GameManager::Instance()->StartGame(false);
        Engine::Runtime::Frame(DT);
        // Only the flight is looked at: the other roads' traffic is taken off.
        for (auto* spawner : Engine::GameObject::FindObjectsOfType<CarSpawner>())
            if (!dynamic_cast<PlayerTrackCarSpawner*>(spawner)) spawner->ClearAllCars();
        // Held through a Ref because the car can be destroyed while it is being driven; the loop
        // below tests it before each use.
        const Engine::Ref<const CarPlayer> car(CarManager::Instance()->playersCar());
        ASSERT_TRUE(car);
        // Turns the share into a distance: 0.3 of a 1000-unit track is 300. A share of 0 gives 0,
        // so a car already at or past the start of the track is not driven at all.
        const float skipAt = skip.along * level->TraversableTrackLength();
        GameplayEvents::SendAcceleratorIsDownEvent(true);
        // Drives with GO held until the distance is reached, the car is gone, or 60 seconds of
        // game time have passed.
        for (int i = 0; i < 60 * 60 && car && car->DistanceAlongTrack() < skipAt; ++i)
            Engine::Runtime::Frame(DT);
        GameplayEvents::SendAcceleratorIsDownEvent(false);
        const auto* heli = Engine::GameObject::FindObjectOfType<HelicopterMovement>();
        ASSERT_NE(heli, nullptr);
        // Collected once, before the flight, since only the two moving points change from frame to
        // frame. An empty list would let every later check pass without testing anything, hence
        // the assertion.
        const std::vector<Building> buildings = Buildings();
        ASSERT_FALSE(buildings.empty());

        // This has to come before the loop, whose condition is the helicopter being busy.
        GameplayEvents::SendStartedSkipDrivingMinigameEvent();
        int frames = 0;
        int cameraInside = 0;
        int heliInside = 0;
        std::string where;
        // The limit is 5400 frames, 90 seconds at 60 frames a second. Positions are read after
        // each frame, so what is tested is where things stand at the end of a frame, not the path
        // in between.
        for (; frames < 90 * 60 && heli->Busy(); ++frames) {
            Engine::Runtime::Frame(DT);
            // The main camera is looked up anew in each frame, so the check follows whichever one
            // is in use at that moment. Frames without a main camera are not counted as inside.
            if (const Engine::Camera* camera = Engine::Camera::main()) {
                const std::string in = Inside(buildings, camera->transform().position());
                if (!in.empty()) {
                    // The count covers all buildings, while the name kept for the failure message
                    // is that of the last one entered.
                    ++cameraInside;
                    where = in;
                }
            }
            if (!Inside(buildings, heli->transform().position()).empty()) ++heliInside;
        }
        EXPECT_FALSE(heli->Busy()) << "still flying after 90 s";
        EXPECT_EQ(cameraInside, 0) << "the camera was inside " << where << " for " << cameraInside
                                   << " of " << frames << " frames";
        EXPECT_EQ(heliInside, 0) << "the helicopter flew through a building";
        // Reached only if no ASSERT above left the callback early; checked after the run, as the
        // exit code alone would not show that.
        played = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(played);
}

// The saved progress counts from 0 and the level names from 1, so 0 makes level_1 current. The
// clientID assertion in the test catches a mismatch between the two.
constexpr const char* LEVEL_1 = R"({"progress_manager_level": 0})";
constexpr const char* LEVEL_2 = R"({"progress_manager_level": 1})";
constexpr const char* LEVEL_3 = R"({"progress_manager_level": 2})";

INSTANTIATE_TEST_SUITE_P(
    Levels, HelicopterFlightTest,
    ::testing::Values(Skip{LEVEL_1, "level_1", 0.0f}, Skip{LEVEL_1, "level_1", 0.3f},
                      Skip{LEVEL_2, "level_2", 0.0f}, Skip{LEVEL_2, "level_2", 0.3f},
                      Skip{LEVEL_3, "level_3", 0.0f}, Skip{LEVEL_3, "level_3", 0.3f}));

}  // namespace
