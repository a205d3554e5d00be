#pragma once

#include "game/chase/TrackIndex.h"
#include "gameplay/motion/Spline.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"

#include <string_view>
#include <vector>

// Named only: a car and its spawner each know the other by name.
class Car;
class CarAI;

// One road (or railway) of a chase and the vehicles on it. The concrete
// spawners fill their spline with traffic once before the first frame, in
// lane 1 towards the spline's end and in lane 0 towards its start, and answer
// for their own cars how far the nearest car ahead is, which sets every
// car's following distance.
//
// Each list is also kept sorted by track position (TrackIndex), so the
// closest-car search stays short on a long road.
//
// Life cycle: OnFirstFrame takes its own transform as the cars' parent and,
// unless the settings switch the chase to auto-drive, runs PreSpawnCars.
// Cars are made in fill order, which is the order they step in, so a run
// with a seeded Engine::Random repeats exactly. Main thread only.
class CarSpawner : public Engine::Component {
public:
    ~CarSpawner() override = default;

    // Distance to the nearest car ahead of thisCar in its lane, and that
    // car (null and the largest finite float when there is none).
    virtual float ClosestCarAhead(const Car& thisCar, Car*& closestCar) = 0;
    virtual void SpawnNorthBoundCars() = 0;
    virtual void SpawnSouthBoundCars() = 0;
    void OnCreate() override {}
    void OnFirstFrame() override;
    void OnDestroy() override {}
    // One car of a random template at `splineDistance`, set up for lane 1
    // (north-bound) or lane 0; null when no template gives a car.
    virtual CarAI* SpawnNorthBoundAICar(float splineDistance);
    virtual CarAI* SpawnSouthBoundAICar(float splineDistance);
    // Fills the enabled directions: north-bound, then south-bound.
    virtual void PreSpawnCars();

    ZBGameplay::Spline* spline() const { return m_spline.Get(); }
    void SetSpline(ZBGameplay::Spline* spline) { m_spline = spline; }
    // Uniform in [min, max] distance between cars.
    float RandomGapSize() const;
    // Destroys every south-bound, then every north-bound car's object and
    // empties both lists.
    void ClearAllCars();

    const std::vector<Engine::Ref<CarAI>>& NorthBoundCars() const { return m_northBoundCars; }
    const std::vector<Engine::Ref<CarAI>>& SouthBoundCars() const { return m_southBoundCars; }
    Engine::GameObject* CarsParent() const { return m_carsParent.Get(); }
    float AICarSpeed() const { return m_aiCarSpeed; }
    // Some direction is filled, and its cars move.
    bool SpawnsAnyCars() const {
        return (m_spawnNorthboundCars || m_spawnSouthboundCars) && m_aiCarSpeed != 0.0f;
    }

    // Editor values, for code that builds a road.
    void SetGapRange(float minGap, float maxGap);
    void SetAICarSpeed(float speed) { m_aiCarSpeed = speed; }
    void SetDirections(bool northBound, bool southBound);
    void SetCarTemplates(std::vector<Engine::TemplateRef> templates);
    const std::vector<Engine::TemplateRef>& CarTemplates() const { return m_aiCarPrefabs; }

    // Whether a fill loop stepping by RandomGapSize ends: a range that
    // allows a gap of 0 or less never would. Logs `who` once when not.
    bool GapRangeFills(std::string_view who) const;

    // A car made from a template (its CarAI model copied under the cars'
    // parent); null, logged, when the template has no CarAI.
    CarAI* InstantiateCar(const Engine::TemplateRef& carTemplate);

    // A listed car's position changed, or it goes: its index follows.
    void CarMoved(Car& car);
    void ForgetCar(Car& car);

protected:
    CarSpawner() = default;

    // The closest-car rule of AICarSpawner and TrainSpawner: the nearest
    // not-pulled-over car ahead in thisCar's lane (the north-bound list in
    // lane 1, the south-bound one otherwise).
    float ClosestListedCarAhead(const Car& thisCar, Car*& closestCar, bool activeOnly);
    // Puts a made car on the road: position, lane, heading, speed, spawner
    // (its vehicle type is the caller's to set).
    void PlaceCar(CarAI& car, float splineDistance, bool northBound);

    // Registers the base's fields on a concrete spawner's type.
    template <class B>
    static B& RegisterBaseFields(B& builder);

    Engine::Ref<ZBGameplay::Spline> m_spline;
    float m_minDistanceBetweenCars = 0.0f;
    float m_maxDistanceBetweenCars = 0.0f;
    float m_aiCarSpeed = 40.0f;
    bool m_spawnNorthboundCars = true;
    bool m_spawnSouthboundCars = true;
    std::vector<Engine::TemplateRef> m_aiCarPrefabs;
    std::vector<Engine::Ref<CarAI>> m_southBoundCars;
    std::vector<Engine::Ref<CarAI>> m_northBoundCars;
    TrackIndex m_southBoundIndex;
    TrackIndex m_northBoundIndex;
    Engine::Ref<Engine::GameObject> m_carsParent;
};

template <class B>
B& CarSpawner::RegisterBaseFields(B& builder) {
    return builder.Field("m_spline", &CarSpawner::m_spline)
        .Field("m_minDistanceBetweenCars", &CarSpawner::m_minDistanceBetweenCars)
        .Field("m_maxDistanceBetweenCars", &CarSpawner::m_maxDistanceBetweenCars)
        .Field("m_aiCarSpeed", &CarSpawner::m_aiCarSpeed)
        .Field("m_spawnNorthboundCars", &CarSpawner::m_spawnNorthboundCars)
        .Field("m_spawnSouthboundCars", &CarSpawner::m_spawnSouthboundCars)
        .Field("m_aiCarPrefabs", &CarSpawner::m_aiCarPrefabs);
}
