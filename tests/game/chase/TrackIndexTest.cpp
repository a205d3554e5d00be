// The spawners' sorted track index against a walk of the whole list, on
// seeded random roads: crowded positions (ties), cars wrapping round the
// road's end, pulled-over, switched-off and destroyed cars, and real steps.

#include "ChaseTestSupport.h"

#include "game/chase/AICarSpawner.h"
#include "game/chase/CarAI.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/chase/TrainSpawner.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace {

// The length shared by every road in this suite. Slot positions are fractions of it, and the jump
// round the road's end compares against its half.
constexpr float LENGTH = 1000.0f;

enum class Kind { AI, PLAYER_TRACK, TRAIN };

struct IndexCase {
    const char* name;
    Kind kind;
    unsigned seed;
    // Spawned once northbound and once southbound, so the road starts with twice this many cars.
    int carsPerList;
    // Positions drawn from this many slots of the road: few slots, many ties.
    int slots;
    // The share of cars destroyed each round: past a half, the index closes its gaps up.
    float leaving = 0.01f;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.name;
}

// The closest-car rule as a walk of the list in creation order.
float WalkedClosest(const std::vector<Engine::Ref<CarAI>>& list, const Car& thisCar,
                    bool activeOnly, Car*& closest) {
    // Lane 1 drives towards rising positions and the other lane towards falling ones. The sign
    // turns both into a distance ahead: a lane 0 asker at 500 sees a car at 480 as -1 * (480 -
    // 500) = 20.
    const float sign = thisCar.Lane() == 1 ? 1.0f : -1.0f;
    float best = std::numeric_limits<float>::max();
    closest = nullptr;
    for (const auto& ref : list) {
        CarAI* car = ref.Get();
        // The reference of a destroyed car yields null, so that is tested before the car is
        // touched.
        if (!car || car->IsPulledOver()) continue;
        if (activeOnly && !car->gameObject().activeInHierarchy()) continue;
        const float a = sign * (car->Position() - thisCar.Position());
        // Both comparisons are strict. A car level with the asker, the asker itself included, is
        // not ahead, and of several cars at the same distance the earliest in the list wins, which
        // is the tie the index has to settle alike.
        if (a > 0.0f && a < best) {
            best = a;
            closest = car;
        }
    }
    // With nobody ahead this is still the float maximum and closest is null.
    return best;
}

class TrackIndexTest : public ChaseTest::TrafficFixture,
                       public ::testing::WithParamInterface<IndexCase> {
protected:
    CarSpawner& MakeRoad(Kind kind) {
        switch (kind) {
            case Kind::AI:
                return Road<AICarSpawner>(LENGTH);
            case Kind::PLAYER_TRACK:
                return Road<PlayerTrackCarSpawner>(LENGTH);
            case Kind::TRAIN:
                return Road<TrainSpawner>(LENGTH);
        }
        // Each enumerator returns inside the switch; this line just gives the function a value on
        // the remaining path.
        return Road<AICarSpawner>(LENGTH);
    }

    // Drawing a whole slot number makes ties exact, because equal slots give the same float. Nine
    // slots give 0, 111.1 and so on up to 888.9, never the road's end itself.
    float Slot(std::mt19937& rng, int slots) {
        return LENGTH * static_cast<float>(std::uniform_int_distribution<int>(0, slots - 1)(rng)) /
               static_cast<float>(slots);
    }

    // Every listed car and the probes asked in both lanes, against the walk.
    void ExpectSameAnswers(CarSpawner& road, const std::vector<CarAI*>& probes, bool activeOnly,
                           const char* when) {
        std::vector<const Car*> askers;
        for (const auto* list : {&road.NorthBoundCars(), &road.SouthBoundCars()})
            for (const auto& ref : *list)
                if (CarAI* car = ref.Get()) askers.push_back(car);
        for (CarAI* probe : probes)
            askers.push_back(probe);
        for (const Car* asker : askers) {
            // The asker's lane picks the list, so a probe from the other road is measured against
            // whichever lane it was last set to.
            const auto& list = asker->Lane() == 1 ? road.NorthBoundCars() : road.SouthBoundCars();
            Car* walked = nullptr;
            const float expected = WalkedClosest(list, *asker, activeOnly, walked);
            Car* indexed = nullptr;
            const float got = road.ClosestCarAhead(*asker, indexed);
            // Compared exactly, not within a tolerance. A failed ASSERT leaves this helper but not
            // the calling test, which goes on to its next round.
            ASSERT_EQ(got, expected)
                << when << ": lane " << asker->Lane() << " at " << asker->Position();
            // The distance alone cannot tell tied cars apart, so the chosen car must match too.
            ASSERT_EQ(indexed, walked)
                << when << ": lane " << asker->Lane() << " at " << asker->Position();
        }
    }
};

TEST_P(TrackIndexTest, AnswersAsAWalkOfTheWholeList) {
    const IndexCase& c = GetParam();
    std::mt19937 rng(c.seed);
    CarSpawner& road = MakeRoad(c.kind);
    // On the player's road alone a switched-off car is passed over; the other two kinds still
    // count it.
    const bool activeOnly = c.kind == Kind::PLAYER_TRACK;
    for (int i = 0; i < c.carsPerList; ++i) {
        ASSERT_TRUE(road.SpawnNorthBoundAICar(Slot(rng, c.slots)));
        ASSERT_TRUE(road.SpawnSouthBoundAICar(Slot(rng, c.slots)));
    }
    // Cars of another road asking at any position in either lane.
    CarSpawner& other = Road<AICarSpawner>(LENGTH);
    std::vector<CarAI*> probes;
    for (int i = 0; i < 6; ++i) {
        CarAI* probe = other.SpawnNorthBoundAICar(0.0f);
        ASSERT_TRUE(probe);
        // The probes are all spawned northbound, then alternate between lane 0 and lane 1.
        probe->SetLane(i % 2);
        probes.push_back(probe);
    }
    // The first two probes, one in either lane, land on the cars' own slots and so may tie with
    // them. The other four use a grid four times finer, shifted by 0.5, to ask from between the
    // cars.
    const auto placeProbes = [&] {
        for (std::size_t i = 0; i < probes.size(); ++i)
            probes[i]->SetPosition(i < 2 ? Slot(rng, c.slots) : Slot(rng, 4 * c.slots) + 0.5f);
    };
    placeProbes();
    ExpectSameAnswers(road, probes, activeOnly, "as spawned");

    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 12; ++round) {
        std::vector<CarAI*> cars;
        for (const auto* list : {&road.NorthBoundCars(), &road.SouthBoundCars()})
            for (const auto& ref : *list)
                if (CarAI* car = ref.Get()) cars.push_back(car);
        // One draw per car picks its fate: 15% jump round the end, 20% take a slot, 35% shift a
        // little, 3% pull over, 4% are toggled and the leaving share is destroyed. The rest stay
        // as they are.
        for (CarAI* car : cars) {
            const float r = unit(rng);
            if (r < 0.15f) {
                // Round the road's end, either way.
                const float p = car->Position();
                // A car at 200 goes to 1000 - 1 - 2 = 997, and one at 900 goes to 9, so its place
                // in the sorted order changes from one end to the other.
                car->SetPosition(p < LENGTH / 2 ? LENGTH - 1.0f - p * 0.01f : p * 0.01f);
            } else if (r < 0.35f) {
                car->SetPosition(Slot(rng, c.slots));  // onto another car's spot
            } else if (r < 0.7f) {
                // A shift of at most 15 either way, enough to swap places with close neighbours.
                car->SetPosition(car->Position() + (unit(rng) - 0.5f) * 30.0f);
            } else if (r < 0.73f) {
                car->PulledOverAnimEvent();
            } else if (r < 0.77f) {
                // A toggle, so a car switched off in one round can return in a later one.
                car->gameObject().SetActive(!car->gameObject().activeSelf());
            } else if (r < 0.77f + c.leaving) {
                // The first comparison below runs before a frame has passed, so the index and the
                // walk must also agree about cars whose destruction was only just asked for.
                Engine::GameObject::Destroy(&car->gameObject());
            }
        }
        placeProbes();
        ExpectSameAnswers(road, probes, activeOnly, "after the moves");
        // The cars' own steps move them (and end the frame's destroys).
        Frames(2);
        placeProbes();
        ExpectSameAnswers(road, probes, activeOnly, "after two frames");
    }
}

// In the crowded cases 40 cars share 9 slots, so at least one slot holds five or more. In the
// emptying cases a fifth leave each round: after four rounds about 0.8^4 = 41% remain, which is
// past the half where the index closes up.
INSTANTIATE_TEST_SUITE_P(
    Roads, TrackIndexTest,
    ::testing::Values(IndexCase{"OtherRoadSpreadOut", Kind::AI, 11u, 40, 400},
                      IndexCase{"OtherRoadCrowded", Kind::AI, 12u, 40, 9},
                      IndexCase{"PlayerRoadSpreadOut", Kind::PLAYER_TRACK, 21u, 40, 400},
                      IndexCase{"PlayerRoadCrowded", Kind::PLAYER_TRACK, 22u, 40, 9},
                      IndexCase{"RailwayCrowded", Kind::TRAIN, 31u, 30, 5},
                      IndexCase{"OneCarALane", Kind::AI, 41u, 1, 3},
                      IndexCase{"OtherRoadEmptying", Kind::AI, 51u, 60, 40, 0.2f},
                      IndexCase{"PlayerRoadEmptying", Kind::PLAYER_TRACK, 52u, 60, 9, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
