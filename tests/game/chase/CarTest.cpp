// A car's track movement (wrap, lanes, tangent, curvature, crash), the player
// car's speed model and coasting, and the accelerate panel's pulses.

#include "ChaseTestSupport.h"

#include "game/chase/CarPlayer.h"
#include "game/chase/CopCarDriveUI.h"
#include "game/flow/GameplayEvents.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

#include <gmock/gmock.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

using Engine::Vector3;

// Farther than any real distance, so the rule for a car ahead nearer than 10 can't apply.
constexpr float NO_CAR = std::numeric_limits<float>::max();

class CarTest : public ChaseTest::ChaseFixture {
protected:
    // A car on the road, set up as the player car's Init leaves it.
    template <class T = Car>
    T& CarOn(ZBGameplay::Spline& road, float position, float speed, int lane = 1) {
        // The road, position, speed and lane are all given before Init. The returned reference is
        // to a component of the new object, and T lets a test ask for a subclass such as the
        // crashable car.
        auto* car = Engine::GameObject::Create("Car")->AddComponent<T>();
        car->SetTrackSpline(&road);
        car->SetPosition(position);
        car->SetSpeed(speed);
        car->SetLane(lane);
        car->Init();
        return *car;
    }
};

// ---- Wrapping at the ends of a 100-long road, one step.

struct WrapCase {
    const char* name;
    // One step moves the car by speed × dt; expected is the position after the wrap.
    float position, speed, dt, expected;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class WrapTest : public CarTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, OneWrapAtMostEitherWay) {
    const WrapCase& c = GetParam();
    Car& car = CarOn(StraightRoad("Road", 100), c.position, c.speed);
    car.MoveAlongTrack(c.dt);
    EXPECT_NEAR(car.Position(), c.expected, 1e-3f);
}

// 2 − 5 = −3 becomes 97, and 99 + 5 = 104 becomes 4. 95 + 5 = 100 becomes 0, so the road's end
// counts as its start and a position of exactly 100 isn't kept.
INSTANTIATE_TEST_SUITE_P(Cases, WrapTest,
                         ::testing::Values(WrapCase{"BackPastTheStart", 2, -5, 1, 97},
                                           WrapCase{"OnPastTheEnd", 99, 5, 1, 4},
                                           WrapCase{"Inside", 50, 10, 0.5f, 55},
                                           WrapCase{"ExactlyTheEnd", 95, 5, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Lanes: lane 1 right of the road's direction, lane 0 left.

TEST_F(CarTest, LanesLieTenEitherSideOfTheRoad) {
    ZBGameplay::Spline& road = StraightRoad("Road", 100);
    Car& north = CarOn(road, 50, 0, 1);
    Car& south = CarOn(road, 50, 0, 0);
    // With a speed of 0 the step places the car in its lane without advancing it, so z is still 50
    // below.
    north.MoveAlongTrack(0.02f);
    south.MoveAlongTrack(0.02f);
    // Along +z, right is +x.
    EXPECT_NEAR(north.transform().position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(south.transform().position().x, -10.0f, 1e-3f);
    EXPECT_NEAR(north.transform().position().z, 50.0f, 1e-3f);
    // The lane position is a signed offset from the road's middle, positive to the right.
    EXPECT_FLOAT_EQ(north.LanePosition(), 10.0f);
    EXPECT_FLOAT_EQ(south.LanePosition(), -10.0f);
}

// ---- The orientation's tangent: eased normally, snapped under the skip.

struct TangentCase {
    const char* name;
    bool skipped;
    // Starting from (0, 0, 1) and easing to (1, 0, 0), x equals the fraction of the way covered in
    // the step.
    float xAfterStep;  // of the lerped tangent, turning from +z to +x
};
void PrintTo(const TangentCase& c, std::ostream* os) {
    *os << c.name;
}

class TangentTest : public CarTest, public ::testing::WithParamInterface<TangentCase> {};

TEST_P(TangentTest, FollowsTheRoad) {
    const TangentCase& c = GetParam();
    Car& car = CarOn(StraightRoad("Road", 100), 10, 20);
    // Init has already taken the first road's direction. The expected x values hold only from this
    // start, so the test ends here if it differs.
    ASSERT_NEAR(car.LerpedTangent().z, 1.0f, 1e-4f);
    // The car is moved onto a road running along +x.
    car.SetTrackSpline(&StraightRoad("CrossRoad", 100, {1, 0, 0}));
    // Sent once the car exists and before its step, so the same step that would ease the tangent
    // snaps it.
    if (c.skipped) GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    car.MoveAlongTrack(0.02f);
    EXPECT_NEAR(car.LerpedTangent().x, c.xAfterStep, 1e-4f);
}

// Eased covers 0.02 × 8.8 = 0.176 of the turn in one step; under the skip the whole turn is made
// at once.
INSTANTIATE_TEST_SUITE_P(Cases, TangentTest,
                         ::testing::Values(TangentCase{"Eased", false, 0.02f * 8.8f},
                                           TangentCase{"SnappedUnderTheSkip", true, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Road curvature: one step's measure, or the old value kept.

struct CurvatureCase {
    const char* name;
    // The flattened headings of the step before and of this one.
    Vector3 last, flat;
    float speed, dt, expected;
};
void PrintTo(const CurvatureCase& c, std::ostream* os) {
    *os << c.name;
}

class CurvatureTest : public ::testing::TestWithParam<CurvatureCase> {};

// Different from the measured results 1, −1 and 0, so a kept value can't be mistaken for a
// measured one.
constexpr float PREVIOUS = 0.25f;
const Vector3 AHEAD{0, 0, 1};
// 10 degrees to the right of ahead.
const Vector3 TURNED{0.173648f, 0, 0.984808f};

// The function is static and takes the previous curvature as an argument, so no car or road is
// needed.
TEST_P(CurvatureTest, MeasuresOrKeeps) {
    const CurvatureCase& c = GetParam();
    EXPECT_NEAR(Car::RoadCurvatureStep(c.last, c.flat, c.speed, c.dt, PREVIOUS), c.expected, 1e-3f);
}

// At speed 20 for 0.5 s the car covers 10 units, and a turn of 10 degrees over them gives 1,
// positive to the right. A speed of exactly 10, reversing and a zero dt keep the old value. A zero
// last heading instead gives 0, as there is nothing to measure the turn from.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurvatureTest,
    ::testing::Values(CurvatureCase{"RightTurn", AHEAD, TURNED, 20, 0.5f, 1.0f},
                      CurvatureCase{"LeftTurn", TURNED, AHEAD, 20, 0.5f, -1.0f},
                      CurvatureCase{"AtTenKept", AHEAD, TURNED, 10, 0.5f, PREVIOUS},
                      CurvatureCase{"ReversingKept", AHEAD, TURNED, -20, 0.5f, PREVIOUS},
                      CurvatureCase{"NoTimeKept", AHEAD, TURNED, 20, 0, PREVIOUS},
                      CurvatureCase{"NoPreviousHeadingIsNoTurn", Vector3::zero(), TURNED, 20, 0.5f,
                                    0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarTest, TheFirstStepOfACarMeasuresNoTurn) {
    // A road that bends at once: the first step has no heading before it.
    auto* road = Engine::GameObject::Create("Bend")->AddComponent<ZBGameplay::Spline>();
    // The two middle points coincide at the corner, between a start heading along +z and an end
    // heading along +x.
    road->SetPoints({{0, 0, 0}, {0, 0, 30}, {0, 0, 30}, {30, 0, 30}});
    // A speed of 40 is well above the 10 at which the old value is kept, so the slow-car rule
    // isn't what gives the zero.
    Car& car = CarOn(*road, 20, 40);
    car.MoveAlongTrack(0.02f);
    EXPECT_FLOAT_EQ(car.RoadCurvature(), 0.0f);
    EXPECT_TRUE(std::isfinite(car.RoadCurvature()));
}

// ---- A crash hands the car to physics and ends its track movement.

TEST_F(CarTest, ACrashedCarIgnoresLaterSteps) {
    auto& car = CarOn<ChaseTest::CrashableCar>(StraightRoad("Road", 100), 30, 20);
    auto* body = car.gameObject().AddComponent<Engine::Rigidbody>();
    // Body and box start out kinematic and as a trigger, the opposite of what is expected after
    // the crash, so both checks see a real change.
    body->SetKinematic(true);
    auto* box = car.gameObject().AddComponent<Engine::BoxCollider>();
    box->SetTrigger(true);
    // The car has to know its body and box before Crashed, which switches both over.
    car.Attach(body, box);
    car.Crashed(Vector3::zero());
    EXPECT_TRUE(car.IsCrashed());
    EXPECT_FLOAT_EQ(car.Speed(), 0.0f);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(box->isTrigger());
    // The crash has set the speed to 0, which alone would hold the car still. With 30 given again,
    // a step of one second would take it from 30 to 60, so the unchanged position shows that the
    // crashed state itself blocks the movement.
    car.SetSpeed(30);
    car.MoveAlongTrack(1.0f);
    EXPECT_FLOAT_EQ(car.Position(), 30.0f);
}

// ---- The player car's speed model, one frame.

struct SpeedCase {
    const char* name;
    // All that the speed rule reads, so each case is a single call without a car.
    CarPlayer::SpeedInputs in;
    float expected;
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

// By default there is no car ahead; only the cases about one pass a distance and a speed.
CarPlayer::SpeedInputs Inputs(float speed, float gradient, bool thrusting, bool behindStart,
                              float aheadDistance = NO_CAR, float aheadSpeed = 0) {
    CarPlayer::SpeedInputs in;
    in.speed = speed;
    in.gradient = gradient;
    in.thrusting = thrusting;
    in.behindStart = behindStart;
    in.aheadDistance = aheadDistance;
    in.aheadSpeed = aheadSpeed;
    // The same frame time for all cases: a rate of 3 shows up as a change of 0.3.
    in.dt = 0.1f;
    return in;
}

class SpeedStepTest : public ::testing::TestWithParam<SpeedCase> {};

// Rolling back gives −0.4905 + 0.3 = −0.1905, which becomes 0 behind the start. From 0.1, friction
// of 0.3 would give −0.2, but the result stops at 0. Behind a car at 12, the speed is 12 less the
// friction of the old 20, 0.4, so 11.6; at a distance of 12 the car ahead changes nothing.
TEST_P(SpeedStepTest, GivesTheFramesSpeed) {
    EXPECT_NEAR(CarPlayer::SpeedStep(GetParam().in), GetParam().expected, 1e-4f);
}

// Uphill at 0.5: the slope pulls by 4.905; friction at least 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedStepTest,
    ::testing::Values(
        SpeedCase{"RollsBackAfterItsStart", Inputs(0, 0.5f, false, false), -0.4905f + 0.3f},
        SpeedCase{"NeverRollsBackBehindItsStart", Inputs(0, 0.5f, false, true), 0.0f},
        // Thrust 1 against friction max(0.2 × 20, 3) = 4.
        SpeedCase{"ThrustAgainstFriction", Inputs(20, 0, true, false), 20 + 0.1f - 0.4f},
        // Friction never turns the car round.
        SpeedCase{"FrictionStopsAtZero", Inputs(0.1f, 0, false, false), 0.0f},
        // Nearer than 10: the car ahead's speed and no thrust; friction of the old speed.
        SpeedCase{"CarAheadSetsTheSpeed", Inputs(20, 0, true, false, 5, 12), 12 - 0.4f},
        SpeedCase{"CarAheadFarIsIgnored", Inputs(20, 0, true, false, 12, 12), 20 + 0.1f - 0.4f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Thrust and coasting of a started player car.

enum class Drive { Pressed, Released, Finishing, Skipped };
// What the player or the game does after the start, whether the car then counts as thrusting, and
// its speed after one fixed step.
struct CoastCase {
    const char* name;
    Drive drive;
    bool thrusting;
    float speedAfterStep;  // from 20, deceleration 0.5, before its movement
};
void PrintTo(const CoastCase& c, std::ostream* os) {
    *os << c.name;
}

class CoastTest : public CarTest, public ::testing::WithParamInterface<CoastCase> {};

TEST_P(CoastTest, CoastsOnlyWhenLeftAlone) {
    const CoastCase& c = GetParam();
    ZBGameplay::Spline& road = StraightRoad("Road", 1000);
    auto* car = Engine::GameObject::Create("Player")->AddComponent<CarPlayer>();
    // Set before the first step, so that the car's set-up already finds the value.
    GameplayTest::SetFields(*car, R"({"m_deceleration": 0.5})");
    host.Step();  // its set-up
    // The road and position are given after the set-up step, and Init follows them.
    car->SetTrackSpline(&road);
    car->SetPosition(100);
    car->Init();
    // The chase has to be started first; the press, the skip or the finish then acts on a started
    // car.
    GameplayEvents::SendGameStartedEvent();
    if (c.drive == Drive::Pressed) GameplayEvents::SendAcceleratorIsDownEvent(true);
    if (c.drive == Drive::Skipped) GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    if (c.drive == Drive::Finishing) {
        auto* end = Engine::GameObject::Create("End");
        end->SetTag("EndOfLevel");
        // The handler is called directly with a tagged collider, so no physics step has to bring
        // the two together.
        car->OnTriggerEnter(*end->AddComponent<Engine::BoxCollider>());
        // Without the end sequence the Finishing case would be the Released one, so the test stops
        // here if the state is wrong.
        ASSERT_EQ(car->state(), CarPlayer::State::END_SEQUENCE);
    }
    EXPECT_EQ(car->Thrusting(), c.thrusting);
    // Set after the events, so whatever they did to the speed doesn't reach the check.
    car->SetSpeed(20);
    // Called directly, so exactly one fixed step acts on the 20.
    car->OnFixedUpdate();
    EXPECT_FLOAT_EQ(car->Speed(), c.speedAfterStep);
}

// Only the released car slows, from 20 to 10 in the step. Finishing and skipping count as thrust
// without a press, so the car keeps its speed through both.
INSTANTIATE_TEST_SUITE_P(Cases, CoastTest,
                         ::testing::Values(CoastCase{"Pressed", Drive::Pressed, true, 20},
                                           CoastCase{"Released", Drive::Released, false, 10},
                                           CoastCase{"Finishing", Drive::Finishing, true, 20},
                                           CoastCase{"Skipped", Drive::Skipped, true, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The accelerate panel's light pulses while held.

struct PulseCase {
    const char* name;
    std::vector<double> holds;  // seconds held, released in between, pressed again each time
    // Light pulses counted over all the holds together.
    long pulses;
};
void PrintTo(const PulseCase& c, std::ostream* os) {
    *os << c.name;
}

class PulseTest : public ChaseTest::ChaseFixture,
                  public ::testing::WithParamInterface<PulseCase> {};

// Each hold is a press, the held time and a release, then 0.2 s with the button up before the next
// press.
TEST_P(PulseTest, PulsesEveryIntervalOfAHold) {
    const PulseCase& c = GetParam();
    auto* panel = Engine::GameObject::Create("Panel")->AddComponent<CopCarDriveUI>();
    std::vector<bool> heard;
    GameplayEvents::AcceleratorIsDownEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                     [&](bool down) { heard.push_back(down); });
    for (double hold : c.holds) {
        panel->Button_OnAccelerateDown();
        Seconds(hold);
        panel->Button_OnAccelerateUp();
        Seconds(0.2);
    }
    EXPECT_EQ(Pulses(ZBHaptics::HapticsManager::LIGHT), c.pulses);
    // The listener hears the press and the release of each hold, and pulses in between send no
    // further events.
    EXPECT_EQ(heard.size(), 2 * c.holds.size());
}

// No pulse at 0.3 s, one by 0.5 s and two by 0.8 s: evenly spaced from the press, the pulses must
// come more than 0.3 s and at most about 0.4 s apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, PulseTest,
    ::testing::Values(PulseCase{"ShortHold", {0.3}, 0}, PulseCase{"OneInterval", {0.5}, 1},
                      PulseCase{"TwoIntervals", {0.8}, 2},
                      // 0.6 s held in all, but each press starts the interval again.
                      PulseCase{"NewPressRestartsTheInterval", {0.3, 0.3}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Hiding the panel clears its held state but sends no release, so the one event heard is the
// press. A release sent on hiding would make it two.
TEST_F(CarTest, AHiddenPanelLetsGoWithoutTellingTheChase) {
    auto* panel = Engine::GameObject::Create("Panel")->AddComponent<CopCarDriveUI>();
    int heard = 0;
    GameplayEvents::AcceleratorIsDownEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                     [&](bool) { ++heard; });
    panel->Button_OnAccelerateDown();
    panel->gameObject().SetActive(false);
    EXPECT_FALSE(panel->acceleratorDown());
    EXPECT_EQ(heard, 1);
}

}  // namespace
