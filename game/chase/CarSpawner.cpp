/*
 * Keeps the vehicles of one road in two lists, one per direction, and beside each list an index by
 * track position that answers the closest-car search. A new car comes from a randomly picked
 * template, is appended to its list, and is then placed, which sets its motion and enters it in
 * the index under its list place. CarMoved and ForgetCar change only the indexes, so the lists
 * keep the order in which the cars were made.
 */
#include "game/chase/CarSpawner.h"

#include "core/Zembra.h"
#include "game/chase/CarAI.h"
#include "platform/device/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Templates.h"
#include "settings/GameSettings.h"

#include <algorithm>
#include <limits>

void CarSpawner::OnFirstFrame() {
    m_carsParent = &gameObject();
    // Auto-drive: the chase runs without traffic.
    const auto settings = Zembra::GetGameSettings();
    if (settings && settings->gameplaySettings && settings->gameplaySettings->skipDrivingGame)
        return;
    PreSpawnCars();
}

void CarSpawner::PreSpawnCars() {
    if (m_spawnNorthboundCars) SpawnNorthBoundCars();
    if (m_spawnSouthboundCars) SpawnSouthBoundCars();
}

float CarSpawner::RandomGapSize() const {
    return Engine::Random::Range(m_minDistanceBetweenCars, m_maxDistanceBetweenCars);
}

void CarSpawner::SetGapRange(float minGap, float maxGap) {
    m_minDistanceBetweenCars = minGap;
    m_maxDistanceBetweenCars = maxGap;
}

void CarSpawner::SetDirections(bool northBound, bool southBound) {
    m_spawnNorthboundCars = northBound;
    m_spawnSouthboundCars = southBound;
}

void CarSpawner::SetCarTemplates(std::vector<Engine::TemplateRef> templates) {
    m_aiCarPrefabs = std::move(templates);
}

// The smaller end decides, so a range given backwards is judged the same way: [20, 10] passes,
// while [0, 30] fails because a gap of 0 could be drawn.
bool CarSpawner::GapRangeFills(std::string_view who) const {
    // NaN fails the comparison too.
    if (std::min(m_minDistanceBetweenCars, m_maxDistanceBetweenCars) > 0.0f) return true;
    Platform::Log::Warning("chase", "{} '{}': gap range [{}, {}] allows no gap; no traffic", who,
                           gameObject().name(), m_minDistanceBetweenCars, m_maxDistanceBetweenCars);
    return false;
}

void CarSpawner::ClearAllCars() {
    for (auto* list : {&m_southBoundCars, &m_northBoundCars}) {
        // A listed car may already be gone, so each reference is checked before its object is
        // destroyed.
        for (const auto& car : *list)
            if (CarAI* c = car.Get()) Engine::GameObject::Destroy(&c->gameObject());
        list->clear();
    }
    m_southBoundIndex.Clear();
    m_northBoundIndex.Clear();
}

// The index that holds the car decides, not the lane the car reports.
void CarSpawner::CarMoved(Car& car) {
    if (m_northBoundIndex.Holds(car))
        m_northBoundIndex.Moved(car);
    else
        m_southBoundIndex.Moved(car);
}

// The list entry stays, so the list places already given to other cars as tie order do not shift.
void CarSpawner::ForgetCar(Car& car) {
    m_northBoundIndex.Remove(car);
    m_southBoundIndex.Remove(car);
}

CarAI* CarSpawner::InstantiateCar(const Engine::TemplateRef& carTemplate) {
    if (carTemplate.empty()) return nullptr;
    const CarAI* model = Engine::Templates::Model<CarAI>(carTemplate.path);
    if (!model) return nullptr;
    // Before OnFirstFrame has set the cars' parent, the spawner's own object stands in.
    Engine::GameObject* parent = m_carsParent ? m_carsParent.Get() : &gameObject();
    return Engine::GameObject::Instantiate(*model, parent);
}

// Direction is carried by the sign of the speed as well as by the heading: with a car speed of 40,
// north-bound cars get 40 and south-bound cars get -40.
void CarSpawner::PlaceCar(CarAI& car, float splineDistance, bool northBound) {
    car.SetPosition(splineDistance);
    car.SetDirectionOfTravel(northBound ? 180.0f : 0.0f);
    car.SetLane(northBound ? 1 : 0);
    car.SetSpeed(northBound ? m_aiCarSpeed : -m_aiCarSpeed);
    car.SetSpawner(this);
    // The car was just listed: its list place, the index's tie order, is the last.
    auto& list = northBound ? m_northBoundCars : m_southBoundCars;
    if (list.empty() || list.back().Get() != &car) list.emplace_back(&car);
    (northBound ? m_northBoundIndex : m_southBoundIndex)
        .Add(car, static_cast<std::uint32_t>(list.size() - 1));
}

CarAI* CarSpawner::SpawnNorthBoundAICar(float splineDistance) {
    if (m_aiCarPrefabs.empty()) return nullptr;
    // The pick is used as an index directly, so Range must leave out its upper bound: three
    // templates give 0 to 2.
    const int pick = Engine::Random::Range(0, static_cast<int>(m_aiCarPrefabs.size()));
    CarAI* car = InstantiateCar(m_aiCarPrefabs[static_cast<std::size_t>(pick)]);
    if (!car) return nullptr;
    m_northBoundCars.emplace_back(car);
    car->SetVehicleType(Car::CarType::CAR);
    PlaceCar(*car, splineDistance, true);
    return car;
}

CarAI* CarSpawner::SpawnSouthBoundAICar(float splineDistance) {
    if (m_aiCarPrefabs.empty()) return nullptr;
    const int pick = Engine::Random::Range(0, static_cast<int>(m_aiCarPrefabs.size()));
    CarAI* car = InstantiateCar(m_aiCarPrefabs[static_cast<std::size_t>(pick)]);
    if (!car) return nullptr;
    m_southBoundCars.emplace_back(car);
    car->SetVehicleType(Car::CarType::CAR);
    PlaceCar(*car, splineDistance, false);
    return car;
}

float CarSpawner::ClosestListedCarAhead(const Car& thisCar, Car*& closestCar, bool activeOnly) {
    const bool north = thisCar.Lane() == 1;
    return (north ? m_northBoundIndex : m_southBoundIndex)
        .ClosestAhead(thisCar.Position(), north, activeOnly, closestCar);
}
