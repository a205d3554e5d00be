// The spawners' layouts with a seeded random source: the player's road and
// its traffic jam, plain roads filling each direction on its own, trains
// from carriage groups, and the settings that would never end a fill.

#include "ChaseTestSupport.h"

#include "game/chase/AICarSpawner.h"
#include "game/chase/CarAI.h"
#include "game/chase/CarManager.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/chase/TrainSpawner.h"
#include "game/flow/GameplayConfig.h"
#include "platform/engine/Random.h"

#include <gmock/gmock.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using ::testing::IsEmpty;

using SpawnerTest = ChaseTest::TrafficFixture;

// A destroyed car gives -1 instead of being left out, so the list keeps its length and order, and
// the gap shows up in a comparison with expected places.
std::vector<float> Positions(const std::vector<Engine::Ref<CarAI>>& cars) {
    std::vector<float> out;
    for (const auto& car : cars)
        out.push_back(car ? car->Position() : -1.0f);
    return out;
}

// A three-carriage train, 12.5 a carriage.
TrainGroup ThreeCarriages() {
    // The whole train is 3 x 12.5 = 37.5 long, the figure the layouts below are worked out from.
    TrainGroup group;
    group.FrontCarriage.path = "Prefabs/Chase/TrainEngine";
    group.FrontCarriageLength = 12.5f;
    // Middle carriages and their lengths are two lists that go together by index, so they need the
    // same size. The MiddleCarriageWithoutItsLength case breaks this on purpose.
    group.MiddleCarriages = {Engine::TemplateRef{"Prefabs/Chase/TrainCarriage"}};
    group.MiddleCarriageLengths = {12.5f};
    group.RearCarriage.path = "Prefabs/Chase/TrainEngine";
    group.RearCarriageLength = 12.5f;
    return group;
}

// The first two numbers are settings for the spawner, the last two what the finished road must
// show. They can differ: a jam of 3 cars set beyond the last place gives no slow car.
struct JamCase {
    const char* name;
    int jamCars;
    // Cars stand at 100, 150 and so on. With a start of 550 the car at 550 is still a normal one,
    // and the jam opens with the next, at 600.
    float jamStart;
    float firstJamCar;  // where the jam begins; 0: no jam
    int slowCars;
};
void PrintTo(const JamCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerRoadLayoutTest : public ChaseTest::TrafficFixture,
                             public ::testing::WithParamInterface<JamCase> {};

TEST_P(PlayerRoadLayoutTest, NormalCarsEvery50AroundOneJamOfSlowCars) {
    const JamCase& c = GetParam();
    // The jam gaps and pull-over times are drawn at random; the seed makes a failure repeatable.
    Engine::Random::InitState(7);
    auto& road = Road<PlayerTrackCarSpawner>(1000.0f);
    // The same lower and upper bound turns the draw into a constant, so outside the jam every
    // place can be worked out.
    road.SetGapRange(50.0f, 50.0f);
    road.SetTrafficJam(c.jamCars, c.jamStart, 10.0f, 20.0f);
    road.SetPullOverTimeRange(2.0f, 4.0f);
    road.SetDirections(true, false);
    // The road fills during this step, so the settings above have to be made before it.
    host.Step();

    const auto& cars = road.NorthBoundCars();
    ASSERT_FALSE(cars.empty());
    // The first car stands at 100 and not one gap of 50 from the start.
    float expected = 100.0f;
    int slow = 0;
    bool jamSeen = false;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const CarAI& car = *cars[i];
        SCOPED_TRACE("car " + std::to_string(i) + " at " + std::to_string(car.Position()));
        // Places inside the jam are random, so a jam car is recognised by counting: from
        // firstJamCar on, the next slowCars cars belong to it. With 600 and 3, the fourth car from
        // 600 on is normal again.
        const bool inJam =
            c.firstJamCar > 0.0f && car.Position() >= c.firstJamCar && slow < c.slowCars;
        if (inJam && !jamSeen) {
            // The jam's first car has an exact place, as the normal 50 gap leads up to it; only
            // the cars after it are spaced by the jam's 10 to 20.
            EXPECT_FLOAT_EQ(car.Position(), c.firstJamCar);
            jamSeen = true;
        } else if (i > 0) {
            const float gap = car.Position() - cars[i - 1]->Position();
            if (inJam) {
                EXPECT_GE(gap, 10.0f);
                EXPECT_LE(gap, 20.0f);
            } else {
                // Holds for the first car behind the jam too, whose gap is measured from the last
                // slow car.
                EXPECT_FLOAT_EQ(gap, 50.0f);
            }
        } else {
            EXPECT_FLOAT_EQ(car.Position(), expected);
        }
        EXPECT_FLOAT_EQ(car.Speed(), inJam ? 10.0f : 40.0f);
        // Raised only after the car's checks; the next car's jam test reads it.
        slow += inJam ? 1 : 0;
        EXPECT_EQ(car.Lane(), 1);
        EXPECT_TRUE(car.IsOnPlayerSpline());
        EXPECT_TRUE(car.IsLocked());
        EXPECT_FLOAT_EQ(car.PullOverDistance(), GameplayConfig::Current().minPullOverDistance);
        EXPECT_GE(car.PullOverTime(), 2.0f);
        EXPECT_LE(car.PullOverTime(), 4.0f);
    }
    // Catches a jam that came out short, which the checks on single cars could miss.
    EXPECT_EQ(slow, c.slowCars);
    EXPECT_LT(cars.back()->Position(), 1000.0f);
    // One more gap of 50 would reach the road's end, so the fill did not stop early, wherever the
    // random jam gaps left the last car.
    EXPECT_GE(cars.back()->Position() + 50.0f, 1000.0f) << "filled to the end";
    EXPECT_THAT(road.SouthBoundCars(), IsEmpty());
}

// In the last case the cars run from 100 to 950; the next place, 1000, is already off the road, so
// a jam set for 980 has no car to begin with.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerRoadLayoutTest,
                         ::testing::Values(JamCase{"ThreeJamCarsFrom600", 3, 550.0f, 600.0f, 3},
                                           JamCase{"NoJamNoSlowCar", 0, 550.0f, 0.0f, 0},
                                           JamCase{"JamBeyondTheLastCar", 3, 980.0f, 0.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpawnerTest, PlayerRoadSouthBoundCarsAreOnThePlayerTrackButNeverLocked) {
    Engine::Random::InitState(3);
    auto& road = Road<PlayerTrackCarSpawner>(500.0f);
    road.SetGapRange(40.0f, 60.0f);
    road.SetDirections(false, true);
    host.Step();
    ASSERT_FALSE(road.SouthBoundCars().empty());
    for (const auto& car : road.SouthBoundCars()) {
        // South-bound cars use lane 0 and a negative speed; north-bound ones use lane 1 and a
        // positive speed.
        EXPECT_EQ(car->Lane(), 0);
        EXPECT_FLOAT_EQ(car->Speed(), -40.0f);
        EXPECT_TRUE(car->IsOnPlayerSpline());
        EXPECT_FALSE(car->IsLocked());
    }
}

TEST_F(SpawnerTest, TheTwoDirectionsFillIndependently) {
    Engine::Random::InitState(11);
    auto& both = Road<AICarSpawner>(800.0f);
    both.SetGapRange(20.0f, 60.0f);
    both.SetDirections(true, true);
    host.Step();
    const std::vector<float> north = Positions(both.NorthBoundCars());
    const std::vector<float> south = Positions(both.SouthBoundCars());
    ASSERT_FALSE(north.empty());
    ASSERT_FALSE(south.empty());
    EXPECT_NE(north, south) << "each direction draws its own gaps";
    // Starting from 0 makes the first car's distance from the road's start count as a gap, so it
    // too must lie between 20 and 60.
    float previous = 0.0f;
    for (const auto& car : both.SouthBoundCars()) {
        EXPECT_EQ(car->Lane(), 0);
        EXPECT_FLOAT_EQ(car->Speed(), -40.0f);
        EXPECT_GE(car->Position() - previous, 20.0f);
        EXPECT_LE(car->Position() - previous, 60.0f);
        EXPECT_LT(car->Position(), 800.0f);
        previous = car->Position();
    }

    // The same seed without the south-bound fill gives the same north-bound road.
    Engine::Random::InitState(11);
    // Seeded alike, this road must repeat the north-bound places exactly. If the south-bound fill
    // took draws from among the north-bound ones, the places would shift.
    auto& northOnly = Road<AICarSpawner>(800.0f);
    northOnly.SetGapRange(20.0f, 60.0f);
    northOnly.SetDirections(true, false);
    host.Step();
    EXPECT_EQ(Positions(northOnly.NorthBoundCars()), north);
    EXPECT_THAT(northOnly.SouthBoundCars(), IsEmpty());
}

TEST_F(SpawnerTest, TheCarManagerClearsARegisteredRoadAndForgetsIt) {
    auto& road = Road<AICarSpawner>(300.0f);
    road.SetGapRange(50.0f, 50.0f);
    road.SetDirections(true, true);
    host.Step();
    CarManager& manager = *CarManager::Instance();
    ASSERT_EQ(manager.aiCarSpawners().size(), 1u);
    // Held as a Ref to see the car itself destroyed, not just dropped from the road's list.
    const Engine::Ref<CarAI> car = road.NorthBoundCars().front();
    manager.ClearAllCars();
    // The lists are checked a step later, which also shows that a cleared road does not fill
    // again.
    host.Step();
    EXPECT_FALSE(car);
    EXPECT_THAT(road.NorthBoundCars(), IsEmpty());
    EXPECT_THAT(manager.aiCarSpawners(), IsEmpty());
}

TEST_F(SpawnerTest, ATrainThatDoesNotFitIsLeftOutButItsLengthCounts) {
    Engine::Random::InitState(5);
    auto& railway = Road<TrainSpawner>(100.0f);
    railway.SetGapRange(50.0f, 50.0f);
    railway.SetTrains({ThreeCarriages()});
    railway.SetDirections(true, false);
    host.Step();
    // 0 fits; 87.5 would end at 125.
    EXPECT_EQ(Positions(railway.NorthBoundCars()), (std::vector<float>{0.0f, 12.5f, 25.0f}));
    // From 80 the train would end at 117.5 on a road of 100, so nothing is placed. The full 37.5
    // still comes back, which lets a caller that adds up lengths move on.
    EXPECT_FLOAT_EQ(railway.SpawnTrain(80.0f, true), 37.5f);
    EXPECT_EQ(railway.NorthBoundCars().size(), 3u);
}

TEST_F(SpawnerTest, EveryCarriageIsListedOnceAndClearedWithTheRest) {
    Engine::Random::InitState(5);
    auto& railway = Road<TrainSpawner>(400.0f);
    railway.SetGapRange(50.0f, 50.0f);
    railway.SetAICarSpeed(30.0f);
    railway.SetTrains({ThreeCarriages()});
    railway.SetDirections(true, true);
    host.Step();

    std::vector<Engine::Ref<CarAI>> all;
    for (const auto* list : {&railway.NorthBoundCars(), &railway.SouthBoundCars()}) {
        // Trains at 0, 87.5, 175, 262.5 and 350 (437.5 would not fit).
        std::vector<float> expected;
        // A train starts every 37.5 + 50 = 87.5. The fifth runs from 350 to 387.5 and fits the 400
        // road, which makes 15 carriages in each direction.
        for (float d : {0.0f, 87.5f, 175.0f, 262.5f, 350.0f})
            for (float k : {0.0f, 12.5f, 25.0f})
                expected.push_back(d + k);
        EXPECT_EQ(Positions(*list), expected);
        // The list is told by its address; both directions share the same places and differ only
        // in lane and sign of speed.
        const bool north = list == &railway.NorthBoundCars();
        for (const auto& carriage : *list) {
            EXPECT_EQ(carriage->VehicleType(), Car::CarType::TRAIN);
            EXPECT_EQ(carriage->Lane(), north ? 1 : 0);
            EXPECT_FLOAT_EQ(carriage->Speed(), north ? 30.0f : -30.0f);
            EXPECT_EQ(carriage->Spawner(), &railway);
            all.push_back(carriage);
        }
    }
    // A carriage listed twice, in one direction or across both, would make the set smaller than
    // the list.
    std::set<const CarAI*> distinct;
    for (const auto& carriage : all)
        distinct.insert(carriage.Get());
    EXPECT_EQ(distinct.size(), all.size());
    EXPECT_THAT(CarManager::Instance()->aiCarSpawners(), IsEmpty()) << "trains never register";

    // The railway is cleared directly, since the car manager does not list it and could not reach
    // it.
    railway.ClearAllCars();
    host.Step();
    for (const auto& carriage : all)
        EXPECT_FALSE(carriage);
    EXPECT_THAT(railway.NorthBoundCars(), IsEmpty());
    EXPECT_THAT(railway.SouthBoundCars(), IsEmpty());
}

// A road set up so that its fill would never end, or has nothing to place.
struct EmptyFillCase {
    const char* name;
    // Takes the base fixture because EmptyFillTest needs this struct as its parameter type and is
    // declared after it. Self() casts back.
    std::function<CarSpawner&(ChaseTest::TrafficFixture&)> build;
    // True where the settings are refused with a warning; false where there is simply nothing to
    // place or auto-drive is on. A warning in those cases fails the test as well.
    bool warns;
};
void PrintTo(const EmptyFillCase& c, std::ostream* os) {
    *os << c.name;
}

// The helpers are public because the case lambdas call them from outside the class.
class EmptyFillTest : public ChaseTest::TrafficFixture,
                      public ::testing::WithParamInterface<EmptyFillCase> {
public:
    // Returns the road before any step has run, so a case can still change its settings ahead of
    // the fill.
    template <class S>
    S& Both(float minGap, float maxGap) {
        S& road = Road<S>(500.0f);
        road.SetGapRange(minGap, maxGap);
        road.SetDirections(true, true);
        return road;
    }
    void AutoDrive() { GameplaySection().skipDrivingGame = true; }
};

TEST_P(EmptyFillTest, FillsNothing) {
    const EmptyFillCase& c = GetParam();
    CarSpawner& road = c.build(*this);
    // The fill runs here. A loop that never ended would hang the test at this step instead of
    // failing a check.
    host.Step();
    EXPECT_THAT(road.NorthBoundCars(), IsEmpty());
    EXPECT_THAT(road.SouthBoundCars(), IsEmpty());
    EXPECT_EQ(!warnings.empty(), c.warns) << ::testing::PrintToString(warnings);
}

// The cast is valid because the only caller of build is the EmptyFillTest body, which passes
// itself.
EmptyFillTest& Self(ChaseTest::TrafficFixture& f) {
    return static_cast<EmptyFillTest&>(f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyFillTest,
    ::testing::Values(EmptyFillCase{"RoadGapOfZero",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        // A gap of 0 would put each car on the place of the one
                                        // before, and the end of the road would not come nearer.
                                        return Self(f).Both<AICarSpawner>(0, 0);
                                    },
                                    true},
                      EmptyFillCase{"RoadGapRangeBelowZero",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        // Some draws from -5 to 10 would go forward, but the range
                                        // as a whole is refused because it can also step back.
                                        return Self(f).Both<AICarSpawner>(-5, 10);
                                    },
                                    true},
                      EmptyFillCase{"RoadWithoutTemplates",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        auto& road = Self(f).Both<AICarSpawner>(20, 30);
                                        // The gaps are valid here, so the missing templates alone
                                        // keep the road empty, without a warning.
                                        road.SetCarTemplates({});
                                        return road;
                                    },
                                    false},
                      EmptyFillCase{"PlayerRoadGapOfZero",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        return Self(f).Both<PlayerTrackCarSpawner>(0, 0);
                                    },
                                    true},
                      EmptyFillCase{"PlayerRoadJamGapOfZero",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        auto& road = Self(f).Both<PlayerTrackCarSpawner>(50, 50);
                                        // Narrows the two directions set by Both() to the
                                        // north-bound one.
                                        road.SetDirections(true, false);
                                        // The normal gap of 50 is fine and only the jam's gap is
                                        // 0. The road must still stay quite empty, without even
                                        // the car at 100 that would stand before the jam.
                                        road.SetTrafficJam(3, 150.0f, 0.0f, 0.0f);
                                        return road;
                                    },
                                    true},
                      EmptyFillCase{"AutoDrive",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        // Set before the road is filled; the gaps of 20 to 30
                                        // would otherwise give cars.
                                        Self(f).AutoDrive();
                                        return Self(f).Both<AICarSpawner>(20, 30);
                                    },
                                    false},
                      EmptyFillCase{"NoTrains",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        return Self(f).Both<TrainSpawner>(20, 30);
                                    },
                                    false},
                      EmptyFillCase{"TrainOfNoLengthAndNoGap",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        auto& railway = Self(f).Both<TrainSpawner>(0, 0);
                                        TrainGroup group = ThreeCarriages();
                                        // For trains the step is length plus gap. With all three
                                        // lengths at 0 and a gap of 0, the fill would stay where
                                        // it is.
                                        group.FrontCarriageLength = group.RearCarriageLength = 0.0f;
                                        group.MiddleCarriageLengths = {0.0f};
                                        railway.SetTrains({group});
                                        return railway;
                                    },
                                    true},
                      EmptyFillCase{"GapsShorterThanTheTrainIsLong",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        // Each train would move the fill by 37.5 - 40 = -2.5,
                                        // backwards, although the train itself has a length.
                                        auto& railway = Self(f).Both<TrainSpawner>(-40, -40);
                                        railway.SetTrains({ThreeCarriages()});
                                        return railway;
                                    },
                                    true},
                      EmptyFillCase{"MiddleCarriageWithoutItsLength",
                                    [](ChaseTest::TrafficFixture& f) -> CarSpawner& {
                                        auto& railway = Self(f).Both<TrainSpawner>(50, 50);
                                        TrainGroup group = ThreeCarriages();
                                        // Two middle carriages now stand against one length, so
                                        // the train's length cannot be worked out; the gap of 50
                                        // is valid.
                                        group.MiddleCarriages.push_back(
                                            group.MiddleCarriages.front());
                                        railway.SetTrains({group});
                                        return railway;
                                    },
                                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// One chase root seeded as given, a road filled and driven for 2 s; the
// cars' places, in list order. Everything goes again afterwards.
std::vector<float> SeededRun(SpawnerTest& test, int seed) {
    // The level's own seed has to replace this one. If it did not, runs with seeds 42 and 43 would
    // both start from 99 and come out alike.
    Engine::Random::InitState(99);  // whatever came before
    // Built ahead of the road, so that its seed is in force when the road draws its gaps.
    auto& level = GameplayTest::Build<ChaseLevel>(
        "ChaseLevel", "{\"m_randomSeed\": " + std::to_string(seed) + "}");
    auto& road = test.Road<AICarSpawner>(600.0f);
    road.SetGapRange(8.0f, 30.0f);
    road.SetDirections(true, true);
    test.Frames(100);
    // Read after the drive, so that equal lists mean equal movement as well as an equal layout.
    std::vector<float> places = Positions(road.NorthBoundCars());
    for (float p : Positions(road.SouthBoundCars()))
        places.push_back(p);
    Engine::GameObject::Destroy(&level.gameObject());
    Engine::GameObject::Destroy(&road.gameObject());
    // Lets the destroyed level and road go before a second run in the same test builds its own.
    test.Frames(1);
    return places;
}

TEST_F(SpawnerTest, ASeededChaseLaysOutAndDrivesTheSameTrafficEveryRun) {
    const std::vector<float> first = SeededRun(*this, 42);
    // Without enough cars, two empty runs would count as the same traffic.
    ASSERT_GT(first.size(), 20u);
    // Compared exactly, with no tolerance: the same seed must give the same floats after the whole
    // drive.
    EXPECT_EQ(SeededRun(*this, 42), first);
    EXPECT_NE(SeededRun(*this, 43), first);
}

}  // namespace
