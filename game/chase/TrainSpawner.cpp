/*
 * Fills a railway with whole trains picked at random from the configured groups. Either direction
 * runs through Fill, which first checks every group, then walks along the track, letting
 * SpawnTrain place a train and adding its length and a random gap. SpawnTrain puts the carriages
 * one behind another into the list of that direction. Lengths come from the groups' data, not from
 * the carriages themselves.
 */
#include "game/chase/TrainSpawner.h"

#include "game/chase/CarAI.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"

#include <algorithm>
#include <numeric>

// Sums only as many middle lengths as there are middle carriages. With front 20, rear 15, two
// carriages and lengths 10, 10 and 99, the result is 55: the surplus 99 is ignored.
float TrainGroup::TrainLength() const {
    const std::size_t middles = std::min(MiddleCarriages.size(), MiddleCarriageLengths.size());
    return FrontCarriageLength + RearCarriageLength +
           std::accumulate(MiddleCarriageLengths.begin(),
                           MiddleCarriageLengths.begin() + static_cast<std::ptrdiff_t>(middles),
                           0.0f);
}

// Only too few lengths are a problem, because SpawnTrain reads one length per middle carriage by
// index. Surplus lengths are accepted.
std::string TrainGroup::Problem() const {
    if (MiddleCarriageLengths.size() < MiddleCarriages.size())
        return "has " + std::to_string(MiddleCarriages.size()) + " middle carriages but " +
               std::to_string(MiddleCarriageLengths.size()) + " lengths";
    return {};
}

void TrainSpawner::RegisterType() {
    Engine::ComponentRegistry::RegisterData<TrainGroup>(TrainGroup::TYPE_NAME)
        .Field("FrontCarriage", &TrainGroup::FrontCarriage)
        .Field("FrontCarriageLength", &TrainGroup::FrontCarriageLength)
        .Field("MiddleCarriages", &TrainGroup::MiddleCarriages)
        .Field("MiddleCarriageLengths", &TrainGroup::MiddleCarriageLengths)
        .Field("RearCarriage", &TrainGroup::RearCarriage)
        .Field("RearCarriageLength", &TrainGroup::RearCarriageLength);
    auto builder = Engine::ComponentRegistry::Register<TrainSpawner>(TYPE_NAME);
    RegisterBaseFields(builder).Field("m_trains", &TrainSpawner::m_trains);
}

float TrainSpawner::ClosestCarAhead(const Car& thisCar, Car*& closestCar) {
    return ClosestListedCarAhead(thisCar, closestCar, false);
}

void TrainSpawner::SpawnNorthBoundCars() {
    Fill(true);
}

void TrainSpawner::SpawnSouthBoundCars() {
    Fill(false);
}

bool TrainSpawner::TrainsUsable() const {
    // Takes the smaller of the two, so the check holds whichever way round they were entered.
    const float minGap = std::min(m_minDistanceBetweenCars, m_maxDistanceBetweenCars);
    // Every group is checked, not just one, because the pick is random and any of them may come up
    // during the fill. An empty list passes; Fill tests for that itself.
    for (std::size_t i = 0; i < m_trains.size(); ++i) {
        const TrainGroup& group = m_trains[i];
        if (const std::string problem = group.Problem(); !problem.empty()) {
            Platform::Log::Warning("chase", "{} '{}': train {} {}; no trains", TYPE_NAME,
                                   gameObject().name(), i, problem);
            return false;
        }
        // The fill moves on by the train's length plus a gap each time.
        if (!(group.TrainLength() + minGap > 0.0f)) {
            Platform::Log::Warning("chase",
                                   "{} '{}': train {} of length {} with gaps from {} never moves "
                                   "the fill on; no trains",
                                   TYPE_NAME, gameObject().name(), i, group.TrainLength(), minGap);
            return false;
        }
    }
    return true;
}

void TrainSpawner::Fill(bool northBound) {
    const ZBGameplay::Spline* railway = spline();
    if (!railway || m_trains.empty() || !TrainsUsable()) return;
    const float length = ZBGameplay::SplineArcLength::Of(*railway).Length();
    // With a track of 120, trains of 40 and gaps of 10, trains stand at 0 and 50. The one at 100
    // would end at 140, so it is left out, but d still moves on to 150 and the loop ends.
    for (float d = 0.0f; d < length;) {
        const float n = SpawnTrain(d, northBound);
        d += n + RandomGapSize();
    }
}

float TrainSpawner::SpawnTrain(float d, bool northBound) {
    if (m_trains.empty()) return 0.0f;
    // The upper bound has to be exclusive, as the result is used directly as an index.
    const int pick = Engine::Random::Range(0, static_cast<int>(m_trains.size()));
    const TrainGroup& group = m_trains[static_cast<std::size_t>(pick)];
    const float n = group.TrainLength();
    const ZBGameplay::Spline* railway = spline();
    const float length = railway ? ZBGameplay::SplineArcLength::Of(*railway).Length() : 0.0f;
    // Repeats the group check because SpawnTrain can be called without Fill, and the loop below
    // indexes the lengths. A train ending exactly at the track's end still fits. Without a spline
    // the length is 0, so a train of positive length at d = 0 is not placed.
    if (d + n > length || !group.Problem().empty()) return n;

    auto& list = northBound ? m_northBoundCars : m_southBoundCars;
    const auto place = [&](const Engine::TemplateRef& carriage, float at) {
        CarAI* car = InstantiateCar(carriage);
        // A carriage that could not be created leaves a hole: the position is advanced outside
        // this lambda, so the ones behind keep their places.
        if (!car) return;
        list.emplace_back(car);
        car->SetVehicleType(Car::CarType::TRAIN);
        PlaceCar(*car, at, northBound);
    };
    place(group.FrontCarriage, d);
    // With d = 50, a front of 20 and two middles of 10, the carriages are placed at 50, 70, 80 and
    // 90.
    float at = d + group.FrontCarriageLength;
    for (std::size_t k = 0; k < group.MiddleCarriages.size(); ++k) {
        place(group.MiddleCarriages[k], at);
        at += group.MiddleCarriageLengths[k];
    }
    place(group.RearCarriage, at);
    return n;
}
