// Traffic cars on straight roads, stepped 0.02 s a frame: following the car
// ahead, slow sections, level crossings, the ends of the road, the player's
// sirens and the player-road locks.

#include "ChaseTestSupport.h"

#include "core/UI/UIAnimator.h"
#include "game/chase/AICarSpawner.h"
#include "game/chase/CarAI.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/chase/SlowSection.h"
#include "game/chase/TrainLightsController.h"
#include "game/chase/TrainSpawner.h"
#include "game/flow/GameplayEvents.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// What ClosestCarAhead reports as the distance when nothing is ahead.
constexpr float NO_CAR = std::numeric_limits<float>::max();

class TrafficTest : public ChaseTest::TrafficFixture {
protected:
    // Steps until the car has had a physics step (its position moved or
    // a few frames passed).
    void FirstSteps(int frames = 3) {
        // Fifty frames make one second, which is how the frame counts in the tests below turn into
        // time: 250 frames are 5 s.
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    // An object with a trigger box, tagged.
    static Engine::BoxCollider& Trigger(const char* name, const char* tag,
                                        Engine::Vector3 position = {}) {
        // The box is returned as the handle to the whole object. Tests reach the object through it
        // to add the component under test, and pass the box itself to the trigger callbacks.
        Engine::GameObject* object = Engine::GameObject::Create(name);
        object->SetTag(tag);
        object->transform().SetPosition(position);
        auto* box = object->AddComponent<Engine::BoxCollider>();
        box->SetTrigger(true);
        return *box;
    }
};

// Speeds carry the sign of the lane's direction, so in lane 0 both aheadSpeed and expected are
// negative.
struct FollowCase {
    const char* name;
    int lane;
    float gap;
    float aheadSpeed;  // set by the spawner; lane 0 negative
    float expected;
};
void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

class FollowTest : public TrafficTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowTest, ACarKeepsTheSlowerSpeedInsideTheStoppingDistance) {
    const FollowCase& c = GetParam();
    auto& road = Road<AICarSpawner>(1000.0f);
    const bool north = c.lane == 1;
    CarAI* behind = north ? road.SpawnNorthBoundAICar(500.0f) : road.SpawnSouthBoundAICar(500.0f);
    // Ahead means a higher position in lane 1 and a lower one in lane 0, so the gap is added for
    // the first and subtracted for the second.
    CarAI* ahead = north ? road.SpawnNorthBoundAICar(500.0f + c.gap)
                         : road.SpawnSouthBoundAICar(500.0f - c.gap);
    ASSERT_TRUE(behind && ahead);
    // Set after spawning, because the spawner gives its cars a speed of its own.
    ahead->SetSpeed(c.aheadSpeed);
    // The car behind steps first: it reads the gap as spawned.
    FirstSteps(1);
    // Several cases expect the speed the car already had, and those would pass without a step ever
    // running. The moved position rules that out.
    EXPECT_NE(behind->Position(), 500.0f) << "one physics step ran";
    EXPECT_FLOAT_EQ(behind->Speed(), c.expected);
}

// At a gap of exactly 10 the car keeps its 40, so the distance test is strict. A faster car ahead
// at 60 does not pull the follower above 40. In lane 0 the slower speed is the one nearer zero:
// -10 is taken over -40.
INSTANTIATE_TEST_SUITE_P(Cases, FollowTest,
                         ::testing::Values(FollowCase{"Lane1Near", 1, 5.0f, 10.0f, 10.0f},
                                           FollowCase{"Lane1Far", 1, 12.0f, 10.0f, 40.0f},
                                           FollowCase{"Lane1AtTheStoppingDistance", 1, 10.0f, 10.0f,
                                                      40.0f},
                                           FollowCase{"Lane1FasterAhead", 1, 5.0f, 60.0f, 40.0f},
                                           FollowCase{"Lane0Near", 0, 5.0f, -10.0f, -10.0f},
                                           FollowCase{"Lane0Far", 0, 12.0f, -10.0f, -40.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficTest, APulledOverOrSwitchedOffCarIsNeverTheCarAhead) {
    auto& road = Road<AICarSpawner>(1000.0f);
    CarAI& behind = *road.SpawnNorthBoundAICar(100.0f);
    CarAI& pulledOver = *road.SpawnNorthBoundAICar(105.0f);
    CarAI& further = *road.SpawnNorthBoundAICar(150.0f);
    Car* closest = nullptr;
    // 105 - 100 = 5. The nearest car wins although another stands at 150.
    EXPECT_FLOAT_EQ(road.ClosestCarAhead(behind, closest), 5.0f);
    EXPECT_EQ(closest, &pulledOver);
    // The animation's event is called directly, so the car counts as pulled over without a siren
    // or any frames in between. The next car, 50 ahead, then takes its place.
    pulledOver.PulledOverAnimEvent();
    EXPECT_FLOAT_EQ(road.ClosestCarAhead(behind, closest), 50.0f);
    EXPECT_EQ(closest, &further);
    // The foremost car has nobody in front. The pointer still holds the previous answer at this
    // point, so the null check below shows that the call clears it.
    EXPECT_FLOAT_EQ(road.ClosestCarAhead(further, closest), NO_CAR);
    EXPECT_EQ(closest, nullptr);

    // On the player's road a switched-off car does not count either.
    auto& playerRoad = Road<PlayerTrackCarSpawner>(1000.0f);
    CarAI& first = *playerRoad.SpawnNorthBoundAICar(100.0f);
    CarAI& off = *playerRoad.SpawnNorthBoundAICar(120.0f);
    // The car would otherwise be the answer at a distance of 20.
    off.gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(playerRoad.ClosestCarAhead(first, closest), NO_CAR);
}

TEST_F(TrafficTest, ASlowSectionHoldingThePlayerHalvesTheSpeedUntilTheCarLeaves) {
    auto& road = Road<AICarSpawner>(1000.0f);
    CarAI& car = *road.SpawnNorthBoundAICar(100.0f);
    Engine::BoxCollider& area = Trigger("Slow", "SlowArea");
    auto& section = *area.gameObject().AddComponent<SlowSection>();
    // Placed 5000 away from the section, so the player's entry happens when the test calls it by
    // hand and not through an overlap of the boxes.
    Engine::BoxCollider& player = Trigger("PlayerBox", "Player", {0, 0, 5000});
    FirstSteps();

    // The section has not seen the player yet, so this entry must leave the car at its full 40.
    car.OnTriggerEnter(area);
    FirstSteps(1);
    EXPECT_FALSE(car.IsSlowed()) << "the player is not inside";
    EXPECT_FLOAT_EQ(car.Speed(), 40.0f);

    // The player has to be inside before the car enters. The car's entry is therefore sent a
    // second time, and now 40 halves to 20.
    section.OnTriggerEnter(player);
    car.OnTriggerEnter(area);
    FirstSteps(1);
    EXPECT_FLOAT_EQ(car.Speed(), 20.0f);
    // Leaving the area brings back the full speed, though the player is still inside the section.
    car.OnTriggerExit(area);
    FirstSteps(1);
    EXPECT_FLOAT_EQ(car.Speed(), 40.0f);
}

// A car stops when four conditions hold together: at least 20 from the lights, not a carriage,
// seen by the main camera, and the lights lit.
struct CrossingCase {
    const char* name;
    float distance;  // from the lights when the car hears of them
    Car::CarType type;
    bool seen;  // the main camera looks at the car
    bool lightsOn;
    bool stops;
};
void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

class CrossingTest : public TrafficTest, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(CrossingTest, OnlyASeenCarBeforeLitLightsStops) {
    const CrossingCase& c = GetParam();
    // Lane 1 runs towards -z, towards the lights of a railway along x.
    auto& road = Road<AICarSpawner>(1000.0f, {0, 0, -1});
    Engine::GameObject* eye = Engine::GameObject::Create("Eye");
    // The main camera is known by its tag; without it the seen flag of the case would have nothing
    // to act on.
    eye->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    eye->AddComponent<Engine::Camera>();
    CarAI& car = *road.SpawnNorthBoundAICar(100.0f);
    // The type is set before the first steps, so the car runs as a car or a carriage from its
    // first frame.
    car.SetVehicleType(c.type);
    FirstSteps();

    // Read after the steps, because the car has been driving. Both the camera and the lights are
    // placed from this point, so the distance holds at the moment the car hears of the lights.
    const Engine::Vector3 at = car.transform().position();
    eye->transform().SetPosition(at + Engine::Vector3(0, 60, 0));
    // From 60 above the car, a pitch of 90 looks straight down at it and -90 looks up into the
    // sky, leaving the car out of view.
    eye->transform().SetRotation(Engine::Quaternion::Euler(c.seen ? 90.0f : -90.0f, 0, 0));
    // The car drives towards -z, so subtracting the distance puts the lights in front of it. The
    // loop below then moves them away by one float step at a time, so that the case at 20 cannot
    // fall just under its own limit.
    Engine::Vector3 lightsAt = at - Engine::Vector3(0, 0, c.distance);
    // Exactly the distance as the car measures it, never a rounding below.
    while (Engine::Vector3::Distance(at, lightsAt) < c.distance)
        lightsAt.z = std::nextafter(lightsAt.z, -1e9f);
    Engine::BoxCollider& area = Trigger("Crossing", "StopArea", lightsAt);
    auto& lights = *area.gameObject().AddComponent<TrainLightsController>();
    // The direction is needed to tell which side of the lights the car is on. With none set, no
    // approach is recognised.
    lights.SetTrackDir(TrackDirection::X);
    if (c.lightsOn) lights.TrainEntered();

    car.OnTriggerEnter(area);
    // Checked for the cases that drive on as well: such a car has noticed the lights and then
    // passes them, which differs from never having noticed them.
    ASSERT_EQ(car.TrainLightsAhead(), &lights) << "approaching";
    FirstSteps(5);
    if (c.stops) {
        EXPECT_FLOAT_EQ(car.Speed(), 0.0f);
        // Exact equality after five frames: the car stops where it heard of the lights, without
        // rolling on for even one step.
        EXPECT_EQ(car.transform().position(), at);
    } else {
        EXPECT_NE(car.transform().position(), at);
    }
}

// The limit belongs to the stopping side: 20 stops and 19.9 does not. The last three cases stand
// at 40, well beyond it, so the view, the vehicle type or the unlit lights must be what lets the
// car pass.
INSTANTIATE_TEST_SUITE_P(Cases, CrossingTest,
                         ::testing::Values(CrossingCase{.name = "ObeyedAt20",
                                                        .distance = 20.0f,
                                                        .type = Car::CarType::CAR,
                                                        .seen = true,
                                                        .lightsOn = true,
                                                        .stops = true},
                                           CrossingCase{.name = "IgnoredAt19_9",
                                                        .distance = 19.9f,
                                                        .type = Car::CarType::CAR,
                                                        .seen = true,
                                                        .lightsOn = true,
                                                        .stops = false},
                                           CrossingCase{.name = "OutOfViewNeverStops",
                                                        .distance = 40.0f,
                                                        .type = Car::CarType::CAR,
                                                        .seen = false,
                                                        .lightsOn = true,
                                                        .stops = false},
                                           CrossingCase{.name = "CarriagePasses",
                                                        .distance = 40.0f,
                                                        .type = Car::CarType::TRAIN,
                                                        .seen = true,
                                                        .lightsOn = true,
                                                        .stops = false},
                                           CrossingCase{.name = "UnlitLights",
                                                        .distance = 40.0f,
                                                        .type = Car::CarType::CAR,
                                                        .seen = true,
                                                        .lightsOn = false,
                                                        .stops = false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficTest, AtCloserThan20TheLightsAreForgottenForTheRestOfTheApproach) {
    auto& road = Road<AICarSpawner>(1000.0f, {0, 0, -1});
    CarAI& car = *road.SpawnNorthBoundAICar(100.0f);
    FirstSteps();
    // The car runs towards -z, so this puts the lights 19.9 ahead of it, just inside the limit.
    Engine::BoxCollider& area =
        Trigger("Crossing", "StopArea", car.transform().position() - Engine::Vector3(0, 0, 19.9f));
    auto& lights = *area.gameObject().AddComponent<TrainLightsController>();
    lights.SetTrackDir(TrackDirection::X);
    car.OnTriggerEnter(area);
    // One step is enough to drop the lights. They were never switched on here, so forgetting them
    // does not depend on a train.
    FirstSteps(1);
    EXPECT_EQ(car.TrainLightsAhead(), nullptr);
}

struct SideCase {
    const char* name;
    int lane;
    // Added to the position of the lights in the test, so {0, 0, 30} is a car 30 further along z.
    Engine::Vector3 offset;  // car minus lights
    TrackDirection track;
    bool approaching;
};
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.name;
}

// No road or host is needed, because the rule is a static function that gets the lane, both
// positions and the track's direction as arguments.
class CrossingSideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(CrossingSideTest, ACarIsBeforeTheLightsOnlyOnItsLanesSide) {
    const SideCase& c = GetParam();
    // Away from the origin, so that a rule looking at the car's position alone, and not at its
    // offset from the lights, would give wrong answers.
    const Engine::Vector3 lights(3, 0, 7);
    EXPECT_EQ(CarAI::ApproachingCrossing(c.lane, lights + c.offset, lights,
                                         TrainLightsController::TrackRight(c.track)),
              c.approaching);
}

// At a track along x, a lane 1 car is before the lights at a higher z and a lane 0 car at a lower
// one. At a track along z, the x coordinate decides instead. Standing exactly at the lights counts
// as not approaching in both lanes, and without a track direction the answer is no.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossingSideTest,
    ::testing::Values(SideCase{"Lane1BeforeX", 1, {0, 0, 30}, TrackDirection::X, true},
                      SideCase{"Lane1PastX", 1, {0, 0, -30}, TrackDirection::X, false},
                      SideCase{"Lane0BeforeX", 0, {0, 0, -30}, TrackDirection::X, true},
                      SideCase{"Lane0PastX", 0, {0, 0, 30}, TrackDirection::X, false},
                      SideCase{"Lane1BeforeZ", 1, {30, 0, 0}, TrackDirection::Z, true},
                      SideCase{"NoTrackDirection", 1, {0, 0, 30}, TrackDirection::NONE, false},
                      SideCase{"Lane1AtTheLights", 1, {0, 0, 0}, TrackDirection::X, false},
                      SideCase{"Lane0AtTheLights", 0, {0, 0, 0}, TrackDirection::X, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    bool north;
    float start;
    bool canReset;
    bool startTaken;  // a locked car stands at 5
    // What the car is found doing after one second: switched off at the end, driving again from
    // the other end, or standing at the end until there is room.
    enum { OFF, WRAPPED, WAITING } outcome;
};
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RoadEndTest : public TrafficTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoadEndTest, APlayerRoadCarAtTheEnd) {
    const EndCase& c = GetParam();
    auto& road = Road<PlayerTrackCarSpawner>(1000.0f);
    // The lock keeps this car standing at 5 for the whole test, since no accelerator press is ever
    // sent.
    if (c.startTaken) road.SpawnNorthBoundAICar(5.0f)->SetLockedUntilPlayerWithinRange();
    CarAI& car =
        c.north ? *road.SpawnNorthBoundAICar(c.start) : *road.SpawnSouthBoundAICar(c.start);
    // The car under test is on the player's track but not locked, so it drives without waiting for
    // a press.
    car.SetIsOnPlayerTrack();
    if (!c.canReset) car.SetCannotResetPosition();
    const Engine::Ref<CarAI> ref(&car);
    // One second. At a speed of 40 a car from 990 reaches the end after 0.25 s and, once wrapped,
    // has time for about 30 more. That is well inside the range of 100 checked below.
    FirstSteps(50);
    switch (c.outcome) {
        case EndCase::OFF:
            EXPECT_FALSE(car.gameObject().activeSelf());
            // The car is switched off before its position reaches the end of the road.
            EXPECT_LT(car.Position(), 1000.0f);
            break;
        case EndCase::WRAPPED:
            EXPECT_TRUE(car.gameObject().activeSelf());
            // A northbound car comes back near 0. A southbound one passes 0 and comes back near
            // 1000, so its range is the last 100 of the road.
            EXPECT_GT(car.Position(), c.north ? 0.0f : 900.0f);
            EXPECT_LT(car.Position(), c.north ? 100.0f : 1000.0f);
            break;
        case EndCase::WAITING:
            EXPECT_TRUE(car.gameObject().activeSelf());
            // The waiting car is still active and has stopped within the last 10, neither wrapped
            // nor past the end by way of being switched off.
            EXPECT_GT(car.Position(), 990.0f);
            EXPECT_FLOAT_EQ(car.Speed(), 0.0f);
            break;
    }
}

// The last two cases differ only in the locked car near the start, which is what turns wrapping
// into waiting.
INSTANTIATE_TEST_SUITE_P(Cases, RoadEndTest,
                         ::testing::Values(EndCase{.name = "NorthBoundSwitchedOff",
                                                   .north = true,
                                                   .start = 990.0f,
                                                   .canReset = false,
                                                   .startTaken = false,
                                                   .outcome = EndCase::OFF},
                                           EndCase{.name = "SouthBoundWraps",
                                                   .north = false,
                                                   .start = 5.0f,
                                                   .canReset = true,
                                                   .startTaken = false,
                                                   .outcome = EndCase::WRAPPED},
                                           EndCase{.name = "NorthBoundMayWrapWhenTheStartIsClear",
                                                   .north = true,
                                                   .start = 990.0f,
                                                   .canReset = true,
                                                   .startTaken = false,
                                                   .outcome = EndCase::WRAPPED},
                                           EndCase{.name = "NorthBoundWaitsWhileTheStartIsTaken",
                                                   .north = true,
                                                   .start = 990.0f,
                                                   .canReset = true,
                                                   .startTaken = true,
                                                   .outcome = EndCase::WAITING}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SirenCase {
    const char* name;
    float pullOverTime;
    float rate;
    // The pull-over time less rate * 0.02 for one frame: 300 - 10000 * 0.02 = 100.
    float remaining;
    bool pullsOver;
};
void PrintTo(const SirenCase& c, std::ostream* os) {
    *os << c.name;
}

class SirenTest : public TrafficTest, public ::testing::WithParamInterface<SirenCase> {};

TEST_P(SirenTest, OneFrameOfSiren) {
    const SirenCase& c = GetParam();
    auto& road = Road<AICarSpawner>(1000.0f);
    CarAI& car = *road.SpawnNorthBoundAICar(100.0f);
    car.SetPullOverTime(c.pullOverTime);
    FirstSteps();
    // Called directly with one frame's time. No siren sounds in the frames that follow, so
    // whatever happens later comes from this single call.
    car.HearSiren(c.rate, 0.02f);
    EXPECT_FLOAT_EQ(car.PullOverTime(), c.remaining);
    // 90 frames are 1.8 s. The car counts as pulled over when the animation is through, not at the
    // moment its time runs out.
    FirstSteps(90);  // the pull-over animation's length and more
    EXPECT_EQ(car.IsPulledOver(), c.pullsOver);
    if (c.pullsOver) {
        Car* closest = nullptr;
        // Spawned 5 behind the car, which would be its nearest neighbour ahead if pulled-over cars
        // still counted.
        CarAI& behind = *road.SpawnNorthBoundAICar(car.Position() - 5.0f);
        road.ClosestCarAhead(behind, closest);
        EXPECT_NE(closest, &car);
    }
}

// A car starting at exactly zero still hears the siren, drops to -0.1 and pulls over. One that
// starts below zero keeps its -1 and does not pull over, so a negative time means the car no
// longer listens.
INSTANTIATE_TEST_SUITE_P(
    Cases, SirenTest,
    ::testing::Values(SirenCase{"Siren1Removes200Seconds", 300.0f, 10000.0f, 100.0f, false},
                      SirenCase{"Siren1ToBelowZeroPullsOver", 150.0f, 10000.0f, -50.0f, true},
                      SirenCase{"Siren2", 1.0f, 5.0f, 0.9f, false},
                      SirenCase{"AtZeroStillHears", 0.0f, 5.0f, -0.1f, true},
                      SirenCase{"NegativeTimeHearsNothing", -1.0f, 10000.0f, -1.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficTest, PlayerRoadCarsWaitForTheFirstPressAndStop3SecondsAfterRelease) {
    auto& road = Road<PlayerTrackCarSpawner>(1000.0f);
    CarAI& car = *road.SpawnNorthBoundAICar(100.0f);
    car.SetIsOnPlayerTrack();
    car.SetLockedUntilPlayerWithinRange();
    CarAI& southBound = *road.SpawnSouthBoundAICar(800.0f);
    southBound.SetIsOnPlayerTrack();
    // One second without a press: the locked car has not moved at all, while the southbound one
    // has driven off.
    FirstSteps(50);
    EXPECT_FLOAT_EQ(car.Position(), 100.0f) << "locked";
    EXPECT_LT(southBound.Position(), 800.0f) << "lane 0 is never held";

    // The first press releases the car, which then has 5 s to drive, far more than the 50 asked
    // for below.
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    FirstSteps(250);  // held 5 s: no count while held
    // Kept as the starting point for measuring how far the car gets after the release.
    const float held = car.Position();
    EXPECT_GT(held, 150.0f);
    EXPECT_FALSE(car.IsLocked());

    // The release starts the countdown; it does not stop the car by itself.
    GameplayEvents::SendAcceleratorIsDownEvent(false);
    FirstSteps(140);  // 2.8 s
    EXPECT_FALSE(car.IsLocked());
    // At 40 a second, 2.8 s cover 112, so more than 100 shows that the car kept its speed and did
    // not slow down during the countdown.
    EXPECT_GT(car.Position(), held + 100.0f);
    // 160 frames since the release are 3.2 s, just past the 3 s limit, and the car is locked
    // again.
    FirstSteps(20);
    EXPECT_TRUE(car.IsLocked());
    const float stopped = car.Position();
    FirstSteps(50);
    EXPECT_FLOAT_EQ(car.Position(), stopped);

    // The lock is not final: another press lets the same car go, and five frames are enough to see
    // it move.
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    FirstSteps(5);
    EXPECT_GT(car.Position(), stopped);
}

// The player car on its road, its game started.
class PlayerAndTrafficTest : public TrafficTest {
protected:
    // The base fixture is set up first, since the road and the player's object are made on top of
    // it. Tests may then add cars to the road before calling Start.
    void SetUp() override {
        TrafficTest::SetUp();
        road = &Road<PlayerTrackCarSpawner>(1000.0f);
        Engine::GameObject* object = Engine::GameObject::Create("PoliceCar");
        object->SetTag("Player");
        player = object->AddComponent<CarPlayer>();
        // The player starts at rest, so a speed seen later was gained after the start.
        player->SetSpeed(0.0f);
    }
    // The player gets one frame before it is put at 100, and the game starts after that. Cars
    // spawned earlier also live through this frame, and those not locked move a little in it.
    void Start() {
        FirstSteps(1);
        player->SetPosition(100.0f);
        GameplayEvents::SendGameStartedEvent();
    }

    // Plain pointers, set anew by SetUp for each test; this class does not delete what they point
    // to.
    PlayerTrackCarSpawner* road = nullptr;
    CarPlayer* player = nullptr;
};

TEST_F(PlayerAndTrafficTest, ThePlayerTakesTheSpeedOfACarNearerThan10AndTrafficQueuesBehindIt) {
    // 8 ahead of the player's 100, and so inside the 10 at which the player takes over the slower
    // speed of 12.
    CarAI& ahead = *road->SpawnNorthBoundAICar(108.0f);
    ahead.SetIsOnPlayerTrack();
    ahead.SetSpeed(12.0f);
    CarAI& behind = *road->SpawnNorthBoundAICar(95.0f);
    behind.SetIsOnPlayerTrack();
    Start();
    FirstSteps(1);
    EXPECT_NEAR(player->Speed(), 12.0f, 0.1f);
    // An ASSERT, because the lane and position checks below make sense only once the manager knows
    // this player as its car.
    ASSERT_EQ(CarManager::Instance()->playersCar(), player);
    EXPECT_EQ(player->Lane(), 1);
    // Positions are compared within 1, since the cars have already moved for a frame or two.
    EXPECT_NEAR(player->Position(), 100.0f, 1.0f);
    EXPECT_NEAR(behind.Position(), 95.0f, 1.0f);
    Car* closest = nullptr;
    // The player stands about 5 ahead of this car and the other traffic car about 13, so the
    // player must be the one returned.
    EXPECT_NEAR(road->ClosestCarAhead(behind, closest), 5.0f, 1.0f);
    EXPECT_EQ(closest, player) << "the player competes";
    // It took the player's speed of its step, before the player sped up.
    EXPECT_LT(behind.Speed(), 40.0f);
}

struct PlayerSirenCase {
    const char* name;
    bool siren1, siren2;
    float gap;
    // What the sirens together take from the pull-over time in one second, not in one frame.
    float rate;
};
void PrintTo(const PlayerSirenCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerSirenTest : public PlayerAndTrafficTest,
                        public ::testing::WithParamInterface<PlayerSirenCase> {};

TEST_P(PlayerSirenTest, TheCarAheadInsideItsPullOverDistanceHearsTheSirens) {
    const PlayerSirenCase& c = GetParam();
    CarAI& ahead = *road->SpawnNorthBoundAICar(100.0f + c.gap);
    ahead.SetIsOnPlayerTrack();
    // Locked, so that the car ahead does not drive off and change the gap before the sirens are
    // measured.
    ahead.SetLockedUntilPlayerWithinRange();
    // The gaps of 25 and 35 in the cases lie on either side of this distance.
    ahead.SetPullOverDistance(30.0f);
    // Large enough that the strongest frame, 10005 * 0.02 = 200.1, does not use it up.
    ahead.SetPullOverTime(1000.0f);
    Start();
    player->PlaySiren1(c.siren1);
    player->PlaySiren2(c.siren2);
    // Read after Start and just before the single step, so the difference is the work of exactly
    // one frame.
    const float before = ahead.PullOverTime();
    host.Step();
    // The time lost in a frame is the rate times 0.02. With both sirens on the rates add up: 10000
    // + 5 = 10005 a second, or 200.1 in this frame.
    EXPECT_NEAR(before - ahead.PullOverTime(), c.rate * 0.02f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerSirenTest,
    ::testing::Values(
        PlayerSirenCase{
            .name = "BothSirens", .siren1 = true, .siren2 = true, .gap = 25.0f, .rate = 10005.0f},
        PlayerSirenCase{
            .name = "Siren1", .siren1 = true, .siren2 = false, .gap = 25.0f, .rate = 10000.0f},
        PlayerSirenCase{
            .name = "Siren2", .siren1 = false, .siren2 = true, .gap = 25.0f, .rate = 5.0f},
        PlayerSirenCase{
            .name = "NoSiren", .siren1 = false, .siren2 = false, .gap = 25.0f, .rate = 0.0f},
        PlayerSirenCase{.name = "BeyondThePullOverDistance",
                        .siren1 = true,
                        .siren2 = true,
                        .gap = 35.0f,
                        .rate = 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class CrossingLightsTest : public TrafficTest {
protected:
    // Gives readable text when the crossing has no animator, so the comparison fails with a clear
    // message instead of reading through a null pointer.
    static std::string LightsState(const TrainLightsController& lights) {
        auto* animator = lights.GetComponentInChildren<ZBCore::UI::UIAnimator>();
        return animator ? animator->GetCurrentAnim() : "no animator";
    }
};

TEST_F(CrossingLightsTest, TwoTrainsKeepTheLightsOnUntilTheLastCarriageHasLeft) {
    // The railway runs along x, so the crossing at x = 400 stands halfway along its 800.
    auto& railway = Road<TrainSpawner>(800.0f, {1, 0, 0});
    railway.SetAICarSpeed(30.0f);
    // Three carriages of 12.5 each, 37.5 in all, with the same engine template at both ends.
    TrainGroup group;
    group.FrontCarriage.path = ENGINE_TEMPLATE;
    group.FrontCarriageLength = 12.5f;
    group.MiddleCarriages = {Engine::TemplateRef{CARRIAGE_TEMPLATE}};
    group.MiddleCarriageLengths = {12.5f};
    group.RearCarriage.path = ENGINE_TEMPLATE;
    group.RearCarriageLength = 12.5f;
    railway.SetTrains({group});
    // Towards each other, meeting at the crossing at 400.
    railway.SpawnTrain(310.0f, true);
    railway.SpawnTrain(455.0f, false);
    Engine::GameObject* crossing = Engine::Templates::Instantiate(
        "Prefabs/Chase/LevelCrossing", {400, 0, 0}, Engine::Quaternion::identity());
    ASSERT_NE(crossing, nullptr);
    auto& lights = *crossing->GetComponent<TrainLightsController>();

    // Counts changes of state from one frame to the next. Had the lights gone off and on again
    // between the two trains, there would be four.
    int switches = 0;
    bool wasOn = false;
    int most = 0;
    float lastInside = 0.0f;
    // 500 frames are 10 s, in which a train at 30 covers 300 and has long cleared the crossing.
    for (int frame = 0; frame < 500; ++frame) {
        host.Step();
        most = std::max(most, lights.CarriagesCrossing());
        if (lights.LightsOn() != wasOn) ++switches;
        wasOn = lights.LightsOn();
        bool anyInside = false;
        // A carriage of either direction within 15 of the crossing counts as inside.
        for (const auto* list : {&railway.NorthBoundCars(), &railway.SouthBoundCars()})
            for (const auto& carriage : *list)
                anyInside |= std::abs(carriage->transform().position().x - 400.0f) < 15.0f;
        // Checked in one direction only: with a carriage inside, the lights must be on and their
        // animation playing. The lights may also be on in other frames, as the trigger may reach
        // further than this band.
        if (anyInside) {
            lastInside = static_cast<float>(frame);
            EXPECT_TRUE(lights.LightsOn()) << "frame " << frame;
            EXPECT_EQ(LightsState(lights), TrainLightsController::ANIM_CROSSINGLIGHTS)
                << "frame " << frame;
        }
    }
    // Without this the loop could pass with no carriage ever coming near, since its checks run
    // just in frames that have one inside.
    EXPECT_GT(lastInside, 0.0f);
    // A single train has three carriages, so a count of four needs both trains at once.
    EXPECT_GE(most, 4) << "both trains inside at once";
    EXPECT_EQ(switches, 2) << "on once, off once";
    EXPECT_FALSE(lights.LightsOn());
    EXPECT_EQ(lights.CarriagesCrossing(), 0);
    // The animation has to return to idle as well, not just the flag and the count.
    EXPECT_EQ(LightsState(lights), TrainLightsController::ANIM_CROSSINGLIGHTSIDLE);
}

TEST_F(CrossingLightsTest, AnExitNeverSeenEnteringLeavesTheCountAtZero) {
    Engine::GameObject* crossing = Engine::Templates::Instantiate("Prefabs/Chase/LevelCrossing");
    ASSERT_NE(crossing, nullptr);
    auto& lights = *crossing->GetComponent<TrainLightsController>();
    // An exit with no entry before it. If the count went to -1 here, the next entry would bring it
    // to 0 and the lights would stay off with a train on the crossing.
    lights.TrainExited();
    EXPECT_EQ(lights.CarriagesCrossing(), 0);
    lights.TrainEntered();
    EXPECT_TRUE(lights.LightsOn());
    // The stray exit leaves nothing behind: one entry and one exit return the count to zero and
    // the lights to off.
    lights.TrainExited();
    EXPECT_FALSE(lights.LightsOn()) << "one exit after one entry switches them off";
    EXPECT_EQ(lights.CarriagesCrossing(), 0);
}

}  // namespace
