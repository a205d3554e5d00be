#pragma once

#include "gameplay/motion/Spline.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <vector>

class Car;

// One road (or railway) of a chase and the vehicles on it. The concrete
// spawners fill their spline with traffic once before the first frame, in
// lane 1 towards the spline's end and in lane 0 towards its start, and answer
// for their own cars how far the nearest car ahead is, which sets every
// car's following distance.
//
// Life cycle: OnFirstFrame takes its own transform as the cars' parent and,
// unless the settings switch the chase to auto-drive, runs PreSpawnCars.
// Main thread only.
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
    // Fills the enabled directions: north-bound, then south-bound.
    virtual void PreSpawnCars();

    ZBGameplay::Spline* spline() const { return m_spline.Get(); }
    void SetSpline(ZBGameplay::Spline* spline) { m_spline = spline; }
    // Uniform in [min, max] distance between cars.
    float RandomGapSize() const;
    // Destroys every south-bound, then every north-bound car's object and
    // empties both lists.
    void ClearAllCars();

    const std::vector<Engine::Ref<Car>>& NorthBoundCars() const { return m_northBoundCars; }
    const std::vector<Engine::Ref<Car>>& SouthBoundCars() const { return m_southBoundCars; }
    Engine::GameObject* CarsParent() const { return m_carsParent.Get(); }

protected:
    CarSpawner() = default;

    // Registers the base's fields on a concrete spawner's type.
    template <class B>
    static B& RegisterBaseFields(B& builder);

    Engine::Ref<ZBGameplay::Spline> m_spline;
    float m_minDistanceBetweenCars = 0.0f;
    float m_maxDistanceBetweenCars = 0.0f;
    float m_aiCarSpeed = 40.0f;
    bool m_spawnNorthboundCars = true;
    bool m_spawnSouthboundCars = true;
    std::vector<Engine::Ref<Car>> m_aiCarPrefabs;
    std::vector<Engine::Ref<Car>> m_southBoundCars;
    std::vector<Engine::Ref<Car>> m_northBoundCars;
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
