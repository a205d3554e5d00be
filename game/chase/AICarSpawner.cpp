/*
 * Fills a road with traffic, one pass per direction, and makes itself known to the car manager
 * until it is destroyed. Both passes share Fill, which walks along the spline by random gaps.
 */
#include "game/chase/AICarSpawner.h"

#include "game/chase/CarAI.h"
#include "game/chase/CarManager.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/engine/ComponentRegistry.h"

void AICarSpawner::RegisterType() {
    auto builder = Engine::ComponentRegistry::Register<AICarSpawner>(TYPE_NAME);
    RegisterBaseFields(builder);
}

void AICarSpawner::OnFirstFrame() {
    CarSpawner::OnFirstFrame();
    CarManager::Instance()->TryRegisterSpawner(this);
}

void AICarSpawner::OnDestroy() {
    // Never makes a car manager while the scene goes.
    if (CarManager::Exist()) CarManager::Instance()->TryUnregisterSpawner(this);
}

float AICarSpawner::ClosestCarAhead(const Car& thisCar, Car*& closestCar) {
    return ClosestListedCarAhead(thisCar, closestCar, false);
}

void AICarSpawner::SpawnNorthBoundCars() {
    Fill(true);
}

void AICarSpawner::SpawnSouthBoundCars() {
    Fill(false);
}

void AICarSpawner::Fill(bool northBound) {
    const ZBGameplay::Spline* road = spline();
    // Without a spline, prefabs or a gap range that passes the check, no car is spawned.
    if (!road || m_aiCarPrefabs.empty() || !GapRangeFills(TYPE_NAME)) return;
    const float length = ZBGameplay::SplineArcLength::Of(*road).Length();
    // Gaps of 30, 25 and 50 on a road of 100 give cars at 30 and 55; 105 is past the end.
    for (float d = RandomGapSize(); d < length; d += RandomGapSize()) {
        if (northBound)
            SpawnNorthBoundAICar(d);
        else
            SpawnSouthBoundAICar(d);
    }
}
