#pragma once

#include "game/chase/CarSpawner.h"

// A road of the scene other than the player's: filled with traffic at
// random gaps in both directions, its cars queueing behind each other.
// Registers with the car manager once it has filled (so the level manager
// clears its cars) and unregisters when destroyed.
class AICarSpawner : public CarSpawner {
public:
    static constexpr const char* TYPE_NAME = "AICarSpawner";
    static void RegisterType();

    void OnFirstFrame() override;
    void OnDestroy() override;
    float ClosestCarAhead(const Car& thisCar, Car*& closestCar) override;
    void SpawnNorthBoundCars() override;
    void SpawnSouthBoundCars() override;

private:
    void Fill(bool northBound);
};
