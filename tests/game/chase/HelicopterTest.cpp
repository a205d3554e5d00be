// The helicopter skip, headless on a fixture chase with a drop point 200
// along the road, facing across it: the pick-up and its camera, the flight
// to the drop point, the car set down on the track and driving on to the end
// trigger, the flight's haptics and heading; and the flight step's guards
// against a flight with no distance, a speed curve at 0 and no direction yet.

#include "ChaseTestSupport.h"

#include "core/Zembra.h"
#include "game/chase/CameraManager.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/HelicopterMovement.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::Vector3;

constexpr float FRAME = 1.0f / 60.0f;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Flat(const Vector3& a, const Vector3& b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

class HelicopterTest : public ChaseTest::ChaseFixture {
protected:
    void SetUp() override {
        ChaseFixture::SetUp();
        Engine::RegisterCameraTypes();
        m_root = ChaseTest::SceneOverlay("FixtureHelicopterChase.json");
        Platform::Resources::SetRoot(m_root);
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
        LevelManager::Instance()->SetPackagedLevels(
            {GameFlowTest::Level("level_1", 1, "FixtureHelicopterChase", "Level1Police")});
        GameplaySection().skipDrivingGame = false;
        GameplayEvents::PlayerReachedEndOfLevelEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 10), [this] { ++reachedEnd; });
    }
    void TearDown() override {
        ChaseFixture::TearDown();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // The start screen over the chase, then the game screen: the level started.
    void Play() {
        GameplayTest::Build<GameManager>(
            "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
            {m_gameCanvas});
        Settle();
        GameManager::Instance()->StartGame(false);
        Settle(5);
        car = CarManager::Instance()->playersCar();
        ASSERT_NE(car, nullptr);
        Engine::GameObject* object = Engine::GameObject::Find("Helicopter");
        ASSERT_NE(object, nullptr);
        heli = object->GetComponent<HelicopterMovement>();
        ASSERT_NE(heli, nullptr);
        level = GameManager::Instance()->CurrentChaseLevel();
        ASSERT_NE(level, nullptr);
    }

    // Frames until the helicopter has set the car down (at most a minute).
    int FlyToTheEnd() {
        int frames = 0;
        while (heli->Busy() && frames < 60 * 60) {
            host.Step();
            ++frames;
        }
        EXPECT_FALSE(heli->Busy()) << "still flying after a minute";
        return frames;
    }

    float DropDistance() const {
        const auto& view = ZBGameplay::SplineArcLength::Of(*level->TrackSpline());
        return view.TFToDistance(view.NearestTF(level->HelicopterDropPoint()));
    }

    fs::path m_root;
    Engine::GameObject* m_gameCanvas = nullptr;
    Engine::Ref<CarPlayer> car;
    Engine::Ref<HelicopterMovement> heli;
    Engine::Ref<ChaseLevel> level;
    int reachedEnd = 0;
};

TEST_F(HelicopterTest, TheCameraIsLiveAtHalfASecondAndThePickUpEndsAtOneSecond) {
    Play();
    const Vector3 carAtSkip = car->transform().position();
    const float trackAtSkip = car->DistanceAlongTrack();
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    // Placed at the car's start point; the move's first step has begun.
    EXPECT_LT(Vector3::Distance(heli->transform().position(), car->HelicopterStartPoint()), 1.0f);

    float cameraAt = -1.0f, attachedAt = -1.0f;
    Vector3 attachPointAtTakeOff;
    for (int frame = 1; frame <= 90 && attachedAt < 0.0f; ++frame) {
        host.Step();
        const float t = static_cast<float>(frame) * FRAME;
        if (cameraAt < 0.0f && CameraManager::Instance()->CurrentCamera() == heli->Camera())
            cameraAt = t;
        if (car->AttachedToHelicopter()) {
            attachedAt = t;
            attachPointAtTakeOff = heli->AttachPoint()->transform().position();
        }
    }
    EXPECT_NEAR(cameraAt, 0.5f, 1.5f * FRAME);
    EXPECT_NEAR(attachedAt, 1.0f, 1.5f * FRAME);
    EXPECT_TRUE(heli->Camera()->isLive());
    // The move ends with the attach point on the car, which waited for it;
    // the flight's first step has begun.
    const float firstStep = GameplayConfig::Current().speedCurve.Evaluate(0.0f) * FRAME;
    EXPECT_LT(Vector3::Distance(attachPointAtTakeOff, carAtSkip), firstStep + 0.01f);
    EXPECT_FLOAT_EQ(car->DistanceAlongTrack(), trackAtSkip);
    EXPECT_TRUE(heli->Playing());
}

TEST_F(HelicopterTest, TheFlightSetsTheCarDownOnTheDropPointAndItDrivesOnToTheEnd) {
    Play();
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    Seconds(1.0);
    const float takeOffHeight = heli->transform().position().y;
    FlyToTheEnd();

    const Vector3 drop = level->HelicopterDropPoint();
    EXPECT_EQ(heli->transform().position(), Vector3(drop.x, takeOffHeight, drop.z));
    EXPECT_FALSE(car->AttachedToHelicopter());
    EXPECT_TRUE(car->CanMove());
    EXPECT_TRUE(car->collider()->enabled());
    EXPECT_NEAR(car->DistanceAlongTrack(), DropDistance(), 0.5f);
    EXPECT_NEAR(car->DistanceAlongTrack(), 200.0f, 1.0f);
    EXPECT_EQ(CameraManager::Instance()->CurrentCamera(),
              CameraManager::Instance()->DrivingVirtualCamera());

    // Skipped, it thrusts by itself to the end trigger, without the interstitial.
    JournalFlow();
    RunUntil([&] { return reachedEnd > 0; }, 60 * 30);
    EXPECT_EQ(reachedEnd, 1);
    EXPECT_TRUE(car->DrivingMinigameSkipped());
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("interstitial driving_win")));
}

TEST_F(HelicopterTest, TheFlightPulsesEveryFifteenHundredthsOfASecond) {
    Play();
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    Seconds(1.1);
    ASSERT_TRUE(heli->Playing());
    const long before = Pulses(ZBHaptics::HapticsManager::LIGHT);
    int flying = 0;
    while (heli->Playing() && flying < 60 * 60) {
        host.Step();
        ++flying;
    }
    const long pulses = Pulses(ZBHaptics::HapticsManager::LIGHT) - before;
    EXPECT_GT(pulses, 10);
    EXPECT_NEAR(static_cast<double>(pulses), std::floor(flying * FRAME / 0.15f), 1.0);
    Seconds(1.0);
    EXPECT_EQ(Pulses(ZBHaptics::HapticsManager::LIGHT) - before, pulses) << "none after landing";
}

TEST_F(HelicopterTest, FromThreeQuartersTheHeadingEasesToTheDropPoints) {
    Play();
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    Seconds(1.1);
    ASSERT_TRUE(heli->Playing());
    const Vector3 dropForward = level->HelicopterDropPointForward();
    std::vector<float> early, late;  // angle to the drop heading each frame
    while (heli->Playing()) {
        host.Step();
        const Vector3 forward = heli->transform().forward();
        ASSERT_TRUE(Finite(forward));
        (heli->FlownShare() < HelicopterMovement::ROTATE_TO_SPLINE_TIME ? early : late)
            .push_back(Vector3::Angle(forward, dropForward));
    }
    ASSERT_GT(early.size(), 10u);
    ASSERT_GT(late.size(), 10u);
    // Flying up the road, it faces along it: across the drop heading.
    EXPECT_GT(early.back(), 60.0f);
    // Read back through the rotation, an angle near zero carries float noise
    // of a few thousandths of a degree.
    constexpr float NOISE = 0.01f;
    for (std::size_t i = 1; i < late.size(); ++i)
        EXPECT_LE(late[i], late[i - 1] + NOISE) << "frame " << i << " of the last quarter";
    EXPECT_LT(late.back(), early.back() - 20.0f);
}

TEST_F(HelicopterTest, NoDistanceToFlyLandsAtOnce) {
    Play();
    // The drop point right under the pick-up: nothing to fly.
    Engine::GameObject* drop = Engine::GameObject::Find("DropPoint");
    ASSERT_NE(drop, nullptr);
    const Vector3 carAt = car->transform().position();
    drop->transform().SetPosition({carAt.x, 0, carAt.z});
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    Seconds(1.1);
    EXPECT_FALSE(heli->Busy());
    EXPECT_TRUE(Finite(heli->transform().position()));
    EXPECT_LT(Flat(heli->transform().position(), carAt), 0.01f);
    EXPECT_FALSE(car->AttachedToHelicopter());
    EXPECT_TRUE(car->CanMove());
}

// Which skip handler is added last, the car's or the helicopter's.
struct OrderCase {
    const char* name;
    bool helicopterFirst;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SkipOrderTest : public HelicopterTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SkipOrderTest, TheCarWaitsForThePickUpWhicheverHandlerRunsFirst) {
    Play();
    // Adding a component's handlers again puts them after the other's.
    if (GetParam().helicopterFirst) {
        car->OnDestroy();
        car->OnCreate();
    } else {
        heli->OnDestroy();
        heli->OnCreate();
    }
    const float trackAtSkip = car->DistanceAlongTrack();
    const float drop = DropDistance();
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    EXPECT_FALSE(car->CanMove());
    Seconds(0.9);
    EXPECT_FLOAT_EQ(car->DistanceAlongTrack(), trackAtSkip);
    FlyToTheEnd();
    EXPECT_EQ(reachedEnd, 0);
    EXPECT_TRUE(car->CanMove());
    // A skipped car thrusts by itself, so it now drives away from the drop.
    Seconds(0.5);
    EXPECT_GT(car->DistanceAlongTrack(), drop);
}

INSTANTIATE_TEST_SUITE_P(Orders, SkipOrderTest,
                         ::testing::Values(OrderCase{"CarFirst", false},
                                           OrderCase{"HelicopterFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flight step alone: 100 to fly along z, from the take-off point.
struct StepCase {
    const char* name;
    Engine::AnimationCurve speed;
    float dt;
    int maxFrames;  // by which it must have arrived
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class FlightStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FlightStepTest, TheFlightArrivesWithAFiniteHeading) {
    const StepCase& c = GetParam();
    HelicopterMovement::Flight flight;
    flight.start = {0, 5, 0};
    flight.target = {0, 5, 100};
    flight.dropForward = {1, 0, 0};
    flight.startingHeight = 5.0f;
    const Engine::AnimationCurve height;  // level flight
    HelicopterMovement::FlightState state{flight.start, {1, 0, 0}, 0.0f};
    int frames = 0;
    while (state.flown <= HelicopterMovement::SNAP_TO_TARGET_PERCENTAGE && frames < c.maxFrames) {
        state = HelicopterMovement::Step(flight, state, c.speed, height, c.dt);
        ASSERT_TRUE(Finite(state.forward)) << "frame " << frames;
        ASSERT_TRUE(Finite(state.position)) << "frame " << frames;
        ++frames;
    }
    EXPECT_GT(state.flown, HelicopterMovement::SNAP_TO_TARGET_PERCENTAGE) << frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(
    Curves, FlightStepTest,
    ::testing::Values(
        StepCase{"ConfiguredSpeed", Engine::AnimationCurve::Linear(0, 20, 1, 20), FRAME, 60 * 6},
        // At the minimum speed of 5: 100 in 20 s.
        StepCase{"SpeedCurveAtZero", Engine::AnimationCurve::Linear(0, 0, 1, 0), FRAME, 60 * 21},
        StepCase{"SpeedCurveDroppingBelowZero", Engine::AnimationCurve::Linear(0, 20, 0.5f, -20),
                 FRAME, 60 * 21},
        StepCase{"LongFrames", Engine::AnimationCurve::Linear(0, 20, 1, 20), 1.0f, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlightStep, WithNoDirectionYetTheHeadingIsKept) {
    HelicopterMovement::Flight flight;
    flight.start = {0, 5, 0};
    flight.target = {0, 5, 100};
    flight.dropForward = {1, 0, 0};
    flight.startingHeight = 5.0f;
    const Engine::AnimationCurve speed = Engine::AnimationCurve::Linear(0, 20, 1, 20);
    const Vector3 facing = Vector3(1, 0, 1).normalized();
    // A first frame at time scale 0 leaves it on the take-off point.
    const auto state = HelicopterMovement::Step(flight, {flight.start, facing, 0.0f}, speed,
                                                Engine::AnimationCurve(), 0.0f);
    EXPECT_EQ(state.position, flight.start);
    EXPECT_EQ(state.forward, facing);
}

TEST(FlightStep, NoHorizontalDistanceCountsAsFlown) {
    HelicopterMovement::Flight flight;
    flight.start = {3, 5, 4};
    flight.target = {3, 40, 4};
    EXPECT_FLOAT_EQ(HelicopterMovement::Flown(flight, flight.start), 1.0f);
    flight.target = {3, 5, 104};
    EXPECT_FLOAT_EQ(HelicopterMovement::Flown(flight, flight.start), 0.0f);
    EXPECT_FLOAT_EQ(HelicopterMovement::Flown(flight, {3, 90, 54}), 0.5f);
}

}  // namespace
