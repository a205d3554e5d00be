// The chase cameras: the driving camera's placement, the camera manager's
// priorities and its binding of each chase scene's camera, and the crash
// camera's shake.

#include "game/flow/GameFlowTestSupport.h"

#include "game/chase/CameraManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/DrivingMinigameCamera.h"
#include "game/chase/PlayerCrashCamera.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/motion/Spline.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/camera/VirtualCameraNoise.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using Engine::GameObject;
using Engine::Mathf;
using Engine::Vector3;
using Engine::VirtualCamera;

namespace {

constexpr float PI = Mathf::PI;
// The frame time used in the expected values; it has to match the step of the host's RunFrames,
// since the easing checks repeat the sums frame by frame.
constexpr float DT = 1.0f / 60.0f;

class ChaseCameraTest : public GameFlowTest::GameFlowFixture {
protected:
    // The base set-up comes first, then the component types, then a camera under the main tag. The
    // virtual cameras are left to each test, so each decides which exist and in what order they
    // appear.
    void SetUp() override {
        GameFlowFixture::SetUp();
        Engine::RegisterCameraTypes();
        Engine::RegisterPhysicsTypes();
        GameObject* main = GameObject::Create("Main Camera");
        main->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
        main->AddComponent<Engine::Camera>();
    }

    // A chase scene's driving camera: a virtual camera moved by the driving
    // camera, which binds itself to the manager when created.
    static DrivingMinigameCamera* MakeDrivingCamera(const char* name = "DrivingCamera") {
        GameObject* g = GameObject::Create(name);
        // Added first, so the virtual camera is already there when the driving camera binds
        // itself.
        g->AddComponent<VirtualCamera>();
        return g->AddComponent<DrivingMinigameCamera>();
    }
    static PlayerCrashCamera* MakeCrashCamera() {
        GameObject* g = GameObject::Create("CrashCamera");
        g->AddComponent<VirtualCamera>();
        auto* noise = g->AddComponent<Engine::VirtualCameraNoise>();
        // The gains are set before the crash camera is added, and they are the strength expected
        // during its shake. They differ from each other, so a mix-up of the two would show.
        noise->SetAmplitudeGain(2.0f);
        noise->SetFrequencyGain(3.0f);
        return g->AddComponent<PlayerCrashCamera>();
    }
};

// ---- the camera manager

TEST_F(ChaseCameraTest, TheUsedCameraHasTheActivePriorityAndTheOneBeforeTheInactive) {
    DrivingMinigameCamera* driving = MakeDrivingCamera();
    VirtualCamera* chase = driving->virtualCamera();
    GameObject* other = GameObject::Create("Other");
    VirtualCamera* helicopter = other->AddComponent<VirtualCamera>();
    CameraManager* manager = CameraManager::Instance();
    // No frame has run yet: being created is enough for the driving camera to be bound and in use.
    ASSERT_EQ(manager->DrivingCamera(), driving);
    EXPECT_EQ(chase->priority(), CameraManager::ACTIVE_PRIORITY);
    // The two constants are pinned here because the checks below use the bare numbers 1 and 0.
    EXPECT_EQ(CameraManager::ACTIVE_PRIORITY, 1);
    EXPECT_EQ(CameraManager::INACTIVE_PRIORITY, 0);

    manager->UseCamera(helicopter);
    // Changing the camera is followed by a frame before the live camera is read.
    host.RunFrames(1);
    EXPECT_EQ(helicopter->priority(), 1);
    EXPECT_EQ(chase->priority(), 0);
    EXPECT_EQ(VirtualCamera::Live(), helicopter);

    // The test doesn't call the manager here; the restart event alone brings the driving camera
    // back and lowers the other.
    GameplayEvents::SendRestartedDrivingMinigameEvent();
    host.RunFrames(1);
    EXPECT_EQ(chase->priority(), 1);
    EXPECT_EQ(helicopter->priority(), 0);
    EXPECT_EQ(VirtualCamera::Live(), chase);

    manager->UseCamera(nullptr);  // refused: the chase camera stays
    EXPECT_EQ(manager->CurrentCamera(), chase);
}

// The game manager's restart step puts the driving camera back before it
// tells everyone the chase restarted, so a listener already sees it in use.
TEST_F(ChaseCameraTest, ARestartedChaseIsFilmedByTheDrivingCameraBeforeTheRestartIsTold) {
    // Heard before the camera manager's own handler, which would switch too.
    Engine::VirtualCamera* currentWhenTold = nullptr;
    // The camera is read inside the handler, so the value is the one in use at the moment of the
    // telling, not the one after all handlers have run. The subscription comes before the cameras
    // are made to keep it ahead of the manager's own.
    GameplayEvents::RestartedDrivingMinigameEvent.Subscribe(
        ZBCore::Events::SubscriberId::Key(this, 1),
        [&] { currentWhenTold = CameraManager::Instance()->CurrentCamera(); });
    DrivingMinigameCamera* driving = MakeDrivingCamera();
    PlayerCrashCamera* crash = MakeCrashCamera();
    host.RunFrames(2);
    crash->Use();
    // If the crash camera weren't in use, the restart would have nothing to change and the last
    // check would prove nothing.
    ASSERT_EQ(CameraManager::Instance()->CurrentCamera(), crash->Camera());

    GameManager::Instance()->OnLevelRestartedCallback();
    EXPECT_EQ(currentWhenTold, driving->virtualCamera());
}

// How a chase scene is reloaded: the old one goes first, or the new one is
// loaded beside it and the old one unloaded after; the manager was filming
// through the driving camera or through the crash camera.
struct ReloadCase {
    // The names hold spaces, which GoogleTest doesn't allow in test names, so they are only
    // printed with a case.
    const char* name;
    bool oldGoesFirst;
    // With a crash before, the camera the manager is using is one of those destroyed with the old
    // scene.
    bool crashedBefore;
};
void PrintTo(const ReloadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReloadTest : public ChaseCameraTest, public ::testing::WithParamInterface<ReloadCase> {};

// Whichever scene goes first, the manager must end up bound to the second driving camera, and that
// camera must be the live one.
TEST_P(ReloadTest, AReloadedChaseIsFilmedThroughItsNewCamera) {
    DrivingMinigameCamera* first = MakeDrivingCamera("First");
    PlayerCrashCamera* crash = MakeCrashCamera();
    host.RunFrames(2);
    CameraManager* manager = CameraManager::Instance();
    if (GetParam().crashedBefore) crash->Use();
    // A frame with the chosen camera in use, before the scenes change.
    host.RunFrames(1);

    DrivingMinigameCamera* second = nullptr;
    if (GetParam().oldGoesFirst) {
        // Both old cameras go and a frame passes before the new one exists, so for a while the
        // manager has no driving camera from either scene.
        GameObject::Destroy(&first->gameObject());
        GameObject::Destroy(&crash->gameObject());
        host.RunFrames(1);
        second = MakeDrivingCamera("Second");
    } else {
        // Here both driving cameras exist for a frame, and the old one goes last. Its going must
        // not undo the new one's binding.
        second = MakeDrivingCamera("Second");
        host.RunFrames(1);
        GameObject::Destroy(&first->gameObject());
        GameObject::Destroy(&crash->gameObject());
    }
    host.RunFrames(1);
    // The pointer taken before the reload is used again below, which is right only if the manager
    // is still the same object.
    EXPECT_EQ(CameraManager::Instance(), manager) << "the manager outlives the scenes";
    EXPECT_EQ(manager->DrivingCamera(), second);

    // What the game manager and the hub do after the reload.
    manager->UseDrivingMinigameCamera();
    GameplayEvents::SendRestartedDrivingMinigameEvent();
    host.RunFrames(2);
    EXPECT_EQ(second->virtualCamera()->priority(), CameraManager::ACTIVE_PRIORITY);
    EXPECT_EQ(VirtualCamera::Live(), second->virtualCamera());
}

// All four combinations of the two flags. No name function is passed, so GoogleTest numbers the
// tests.
INSTANTIATE_TEST_SUITE_P(
    Reloads, ReloadTest,
    ::testing::Values(
        ReloadCase{.name = "old scene gone first", .oldGoesFirst = true, .crashedBefore = false},
        ReloadCase{
            .name = "new scene beside the old", .oldGoesFirst = false, .crashedBefore = false},
        ReloadCase{.name = "after a crash, old scene gone first",
                   .oldGoesFirst = true,
                   .crashedBefore = true},
        ReloadCase{.name = "after a crash, new scene beside the old",
                   .oldGoesFirst = false,
                   .crashedBefore = true}));

// ---- the crash camera

TEST_F(ChaseCameraTest, AfterACrashTheCrashCameraIsLiveAndShakesForOneSecond) {
    MakeDrivingCamera();
    PlayerCrashCamera* crash = MakeCrashCamera();
    auto* noise = crash->GetComponent<Engine::VirtualCameraNoise>();
    // These frames let the crash camera silence the noise: the gains were made as 2 and 3 and have
    // to read 0 before a crash.
    host.RunFrames(2);
    EXPECT_EQ(noise->amplitudeGain(), 0.0f) << "still until a crash";
    EXPECT_EQ(noise->frequencyGain(), 0.0f);

    crash->Use();
    EXPECT_EQ(PlayerCrashCamera::NOISE_DURATION, 1.0f);
    // The gains must be back at full strength from the first frame and must not fade before the
    // second is over.
    for (int frame = 1; frame <= 57; ++frame) {  // 0.95 s
        host.RunFrames(1);
        ASSERT_EQ(VirtualCamera::Live(), crash->Camera());
        ASSERT_EQ(noise->amplitudeGain(), 2.0f) << "frame " << frame;
        ASSERT_EQ(noise->frequencyGain(), 3.0f) << "frame " << frame;
    }
    // 62 frames in all, about 1.03 s. The checks stop at 57 frames and resume at 62, so it doesn't
    // matter in which frame around the 60th the shake ends.
    host.RunFrames(5);  // past 1 s
    EXPECT_EQ(noise->amplitudeGain(), 0.0f);
    EXPECT_EQ(noise->frequencyGain(), 0.0f);
    // With the frequency gain at 0 the noise's own clock must stand still too, so its time is
    // compared over ten more frames.
    const double stillAt = noise->noiseTime();
    host.RunFrames(10);
    EXPECT_EQ(noise->noiseTime(), stillAt) << "a zero frequency gain stops the shake";
    EXPECT_EQ(VirtualCamera::Live(), crash->Camera()) << "the crash view stays";
}

// Two edge cases at once: there is no noise component to shake, and Use comes before the camera
// has had a frame. The cut to its own virtual camera must work all the same.
TEST_F(ChaseCameraTest, ACrashCameraWithoutANoiseStageStillCutsToItself) {
    MakeDrivingCamera();
    GameObject* g = GameObject::Create("PlainCrashCamera");
    auto* camera = g->AddComponent<VirtualCamera>();
    auto* crash = g->AddComponent<PlayerCrashCamera>();
    crash->Use();  // before its first frame
    host.RunFrames(3);
    EXPECT_EQ(VirtualCamera::Live(), camera);
}

// ---- the driving camera's rules

struct ElevationCase {
    const char* name;
    float gradient;
    // The mode matters only uphill in these cases: inside, the elevation follows the slope, while
    // drift and fixed stay at the flat value.
    DrivingMinigameCamera::CameraMode mode;
    float elevation;
};
void PrintTo(const ElevationCase& c, std::ostream* os) {
    *os << c.name;
}

class ElevationTest : public ::testing::TestWithParam<ElevationCase> {};

// A pure function of slope, parameters and mode, called with default parameters and without a
// scene.
TEST_P(ElevationTest, TheElevationFollowsTheSlope) {
    EXPECT_NEAR(DrivingMinigameCamera::ElevationTarget(GetParam().gradient, CameraParams{},
                                                       GetParam().mode),
                GetParam().elevation, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, ElevationTest,
    ::testing::Values(ElevationCase{"downhill", -0.3f, DrivingMinigameCamera::DRIFT,
                                    std::atan(0.3f) + 0.1f},
                      ElevationCase{"downhill inside", -0.3f, DrivingMinigameCamera::INTERNAL,
                                    std::atan(0.3f) + 0.1f},
                      ElevationCase{"flat", 0.0f, DrivingMinigameCamera::DRIFT, 0.2f},
                      ElevationCase{"uphill", 0.5f, DrivingMinigameCamera::DRIFT, 0.2f},
                      ElevationCase{"uphill fixed", 0.5f, DrivingMinigameCamera::FIXED, 0.2f},
                      ElevationCase{"uphill inside", 0.5f, DrivingMinigameCamera::INTERNAL,
                                    std::atan(-0.5f) + 0.1f}));

// The same slope as above against a plain number, so this check doesn't repeat the formula.
TEST(DrivingCameraRules, DownhillAtMinusPointThreeIsAboutPointThreeNineRadians) {
    EXPECT_NEAR(
        DrivingMinigameCamera::ElevationTarget(-0.3f, CameraParams{}, DrivingMinigameCamera::DRIFT),
        0.39f, 0.005f);
}

struct SwingCase {
    const char* name;
    float direction, road, range;
    // Bounds rather than a value, so that the easing rate isn't fixed by the test. Where low
    // equals high the direction must not change at all.
    float low, high;  // the result lies within
};
void PrintTo(const SwingCase& c, std::ostream* os) {
    *os << c.name;
}

class SwingTest : public ::testing::TestWithParam<SwingCase> {};

// One frame of easing, with only the free range changed from the default parameters.
TEST_P(SwingTest, TheDirectionEasesTowardsTheRoad) {
    CameraParams params;
    params.m_angleRange = GetParam().range;
    const float result = DrivingMinigameCamera::KeepCameraDirectionCloseToTrainDirection(
        GetParam().direction, GetParam().road, params, DT);
    EXPECT_GE(result, GetParam().low);
    EXPECT_LE(result, GetParam().high);
}

// The first two move between 0.01 and 0.2 radians towards the road in one frame, once down and
// once up. Across the wrap the short way leads up from π, which is also −π, so the result lies
// between −π and −0.9π; the long way would leave it positive. A difference of 0.2 within a range
// of 0.3 is left alone.
INSTANTIATE_TEST_SUITE_P(
    Swings, SwingTest,
    ::testing::Values(
        // Eases a little of the way, never past the road.
        SwingCase{"left of the road", -PI / 2, -PI, 0.0f, -PI / 2 - 0.2f, -PI / 2 - 0.01f},
        SwingCase{"right of the road", -PI, -PI / 2, 0.0f, -PI + 0.01f, -PI + 0.2f},
        // The short way round: π and −0.9π are 0.1π apart.
        SwingCase{"across the wrap", PI, -0.9f * PI, 0.0f, -PI, -0.9f * PI},
        SwingCase{"within the range", 0.2f, 0.0f, 0.3f, 0.2f, 0.2f},
        SwingCase{"on the road", 1.0f, 1.0f, 0.0f, 1.0f, 1.0f}));

// ---- the driving camera following a car

// A straight road along +z and the player car on it, standing still, filmed
// by the driving camera in the drift mode.
class FollowTest : public ChaseCameraTest {
protected:
    // The order matters: the driving camera exists before the car, the car's first frame makes it
    // the target, and only then come the road and the level event that leads to the first
    // placement.
    void SetUp() override {
        ChaseCameraTest::SetUp();
        GameObject* road = GameObject::Create("Road");
        m_road = road->AddComponent<ZBGameplay::Spline>();
        // Four points in a line, so the road's direction is +z everywhere and a turn in a test can
        // only come from turning the road itself.
        m_road->SetPoints(
            {Vector3(0, 0, 0), Vector3(0, 0, 100), Vector3(0, 0, 200), Vector3(0, 0, 300)});
        m_camera = MakeDrivingCamera();
        // The list is filled with defaults here; one test below empties it to see what happens
        // without an entry.
        m_camera->cameraParams().assign(3, CameraParams{});
        GameObject* carObject = GameObject::Create("PoliceCar");
        carObject->SetTag("Player");
        m_car = carObject->AddComponent<CarPlayer>();
        // With the car held still, movement of the camera comes from the camera's own rules.
        m_car->SetCanMove(false);
        m_car->SetSpeed(0.0f);
        host.RunFrames(1);
        // A failed ASSERT in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without a target.
        ASSERT_EQ(m_camera->car(), m_car) << "the player car sets itself as the target";
        // No spawner in this scene: the car's road is given after its set-up.
        m_car->SetTrackSpline(m_road);
        GameplayEvents::SendLevelGeneratedEvent();
        // The first placement after the level event happens in this frame, so each test starts
        // with it done.
        host.RunFrames(1);
    }

    ZBGameplay::Spline* m_road = nullptr;
    DrivingMinigameCamera* m_camera = nullptr;
    CarPlayer* m_car = nullptr;
};

// At an elevation of 0.2 the camera is 30 × cos 0.2, about 29.4, behind the look-at point and 30 ×
// tan 0.2, about 6.08, above it. The height uses the tangent, not the sine, so the full distance
// is slightly more than 30.
TEST_F(FollowTest, TheCameraSitsBehindAndAboveTheLookAtPoint) {
    host.RunFrames(120);  // the offset settles
    const Vector3 lookAt = m_camera->lookAtTarget();
    EXPECT_NEAR(lookAt.y, 6.25f, 1e-3) << "the look points' height above the lane";
    EXPECT_NEAR(m_camera->lookAheadTarget().z - lookAt.z, 200.0f, 1e-2);
    // A road along +z stands for −π in the camera's angles, and one along +x for −π/2.
    EXPECT_NEAR(m_camera->cameraDirection(), -PI, 1e-3);
    EXPECT_NEAR(m_camera->elevationAngle(), 0.2f, 1e-4);
    const Vector3 position = m_camera->transform().position();
    EXPECT_NEAR(position.z, lookAt.z - 30.0f * std::cos(0.2f), 0.05f) << "behind";
    EXPECT_NEAR(position.y, lookAt.y + 30.0f * std::tan(0.2f), 0.05f) << "above";
    const Vector3 facing = m_camera->transform().forward();
    EXPECT_GT(facing.z, 0.9f) << "looking down the road";
}

// The first placement after a level load takes the road's direction as it is;
// later ones ease towards it.
struct FirstPlacementCase {
    const char* name;
    // Whether a level event comes between the first placement and the road's turn.
    bool levelLoadBeforeTurn;
    bool eased;
};
void PrintTo(const FirstPlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstPlacementTest : public FollowTest,
                           public ::testing::WithParamInterface<FirstPlacementCase> {};

TEST_P(FirstPlacementTest, OnlyTheFirstPlacementAfterALoadIsUnsmoothed) {
    // SetUp has already run the first placement, so the flag is set before the test does anything.
    EXPECT_TRUE(m_camera->forcedInitialPosition());
    EXPECT_NEAR(m_camera->cameraDirection(), -PI, 1e-3) << "road along +z, at once";
    // The road turns to run along +x.
    m_road->transform().SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    if (GetParam().levelLoadBeforeTurn) {
        GameplayEvents::SendLevelGeneratedEvent();
        // The event clears the flag at once, without a frame, and the next placement counts as the
        // first again.
        EXPECT_FALSE(m_camera->forcedInitialPosition());
    }
    // A single frame tells the cases apart: eased, the direction lies strictly between −π and
    // −π/2; after a load it is at −π/2 already.
    host.RunFrames(1);
    const float direction = m_camera->cameraDirection();
    if (GetParam().eased) {
        EXPECT_LT(direction, -PI / 2 - 0.01f) << "not there yet";
        EXPECT_GT(direction, -PI) << "but on its way";
    } else {
        EXPECT_NEAR(direction, -PI / 2, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, FirstPlacementTest,
    ::testing::Values(
        FirstPlacementCase{.name = "same level", .levelLoadBeforeTurn = false, .eased = true},
        FirstPlacementCase{.name = "after a load", .levelLoadBeforeTurn = true, .eased = false}));

// Each frame covers dt × rate of what is left. Pressed, the first frame gives 10 × 2 / 60, about
// 0.333, and the second adds 9.667 / 30, about 0.322. Released from 10, the first frame takes off
// 10 × 0.5 / 60, about 0.083, a quarter as fast.
TEST_F(FollowTest, TheForwardShiftReachesTenAtRateTwoAndEasesBackAtHalf) {
    float expected = m_camera->horizontalOffset();
    EXPECT_EQ(expected, 0.0f);
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    for (int frame = 0; frame < 60; ++frame) {
        host.RunFrames(1);
        expected += (10.0f - expected) * DT * 2.0f;
        ASSERT_NEAR(m_camera->horizontalOffset(), expected, 1e-3) << "frame " << frame;
    }
    // Ten more seconds, after which the distance left is far below the tolerance.
    host.RunFrames(600);
    EXPECT_NEAR(m_camera->horizontalOffset(), 10.0f, 1e-3);

    GameplayEvents::SendAcceleratorIsDownEvent(false);
    // Taken from the camera again, so the way back starts from the offset really reached.
    expected = m_camera->horizontalOffset();
    for (int frame = 0; frame < 60; ++frame) {
        host.RunFrames(1);
        expected += (0.0f - expected) * DT * 0.5f;
        ASSERT_NEAR(m_camera->horizontalOffset(), expected, 1e-3) << "frame " << frame;
    }
}

TEST_F(FollowTest, TheShiftMovesTheCameraAlongTheCarsHeading) {
    // The other easing has to settle first, or its remaining movement would be added to the shift
    // measured below.
    host.RunFrames(120);
    const Vector3 before = m_camera->transform().position();
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    m_car->SetCanMove(false);  // the car holds still; only the shift moves the camera
    host.RunFrames(1);
    const Vector3 after = m_camera->transform().position();
    // The car heads along +z, so the shift shows up in z alone, and one frame of it is about
    // 0.333.
    EXPECT_NEAR(after.z - before.z, m_camera->horizontalOffset(), 0.05f);
}

// A yaw of 90 puts the camera on the +x side of the car. At a pitch of 45 the distance of 10 gives
// 10 × cos 45°, about 7.07, sideways and 10 × tan 45° = 10 upwards, measured from the car itself
// and not from the look-at point.
TEST_F(FollowTest, TheFixedPlacementSitsAtItsYawPitchAndDistanceFromTheCar) {
    m_camera->SetFixedPlacement(90.0f, 45.0f, 10.0f);
    // The placement is given before the mode that uses it is switched on.
    m_camera->SetCameraMode(DrivingMinigameCamera::FIXED);
    host.RunFrames(1);
    const Vector3 offset = m_camera->transform().position() - m_car->transform().position();
    EXPECT_NEAR(offset.x, 10.0f * std::cos(PI / 4), 1e-3);
    EXPECT_NEAR(offset.y, 10.0f, 1e-3);
    EXPECT_NEAR(offset.z, 0.0f, 1e-3);
}

TEST_F(FollowTest, AModeWithoutParametersUsesTheDefaults) {
    // With the list empty no mode has an entry, so the parameters in use must come from the
    // defaults, with their distance of 30.
    m_camera->cameraParams().clear();
    m_camera->SetCameraMode(DrivingMinigameCamera::INTERNAL);
    EXPECT_EQ(m_camera->currentParams().m_fullDistanceFromTarget, 30.0f);
    host.RunFrames(2);  // and goes on placing
    EXPECT_EQ(m_camera->cameraMode(), DrivingMinigameCamera::INTERNAL);
}

TEST_F(FollowTest, UnderAutoDriveTheCameraStopsFollowingAfterTheSkipDuration) {
    // The flag is set before the start event, so that the game starts already under auto-drive.
    GameplaySection().skipDrivingGame = true;
    GameplayEvents::SendGameStartedEvent();
    const float duration = GameplayConfig::Current().SkipDrivingAutoDriveDuration;
    // Runs to about five frames before the end of the duration, and the ten frames further on go
    // about five past it. The cast drops a part of a frame at most, which this margin covers.
    host.RunFrames(static_cast<int>(duration * 60.0f) - 5);
    EXPECT_TRUE(m_camera->canFollow());
    host.RunFrames(10);
    EXPECT_FALSE(m_camera->canFollow());
    const Vector3 stopped = m_camera->transform().position();
    // While the camera follows, a press shifts it forward. Here 30 frames must leave its position
    // exactly equal, so the shift isn't applied either.
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    host.RunFrames(30);
    EXPECT_EQ(m_camera->transform().position(), stopped);
    GameplayEvents::SendLevelGeneratedEvent();
    // True straight after the event, before another frame has run.
    EXPECT_TRUE(m_camera->canFollow()) << "a level load follows again";
}

}  // namespace
