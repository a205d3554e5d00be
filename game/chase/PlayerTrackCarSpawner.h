#pragma once

#include "game/chase/CarSpawner.h"

#include <cstdint>

// The player's road. Its north-bound cars run ahead of the player, with one
// traffic jam of slow cars beyond m_trafficJamStartPos, and stand locked
// until the player first drives; every car gets a pull-over distance and
// time for the player's sirens. Its length is the chase level's track, and
// the player competes in its closest-car search, so its traffic queues
// behind the player. Names itself the car manager's player-track spawner
// when it is created.
class PlayerTrackCarSpawner : public CarSpawner {
public:
    static constexpr const char* TYPE_NAME = "PlayerTrackCarSpawner";
    static void RegisterType();

    void OnCreate() override;
    float ClosestCarAhead(const Car& thisCar, Car*& closestCar) override;
    void SpawnNorthBoundCars() override;
    void SpawnSouthBoundCars() override;

    // Whether a car at the road's end may wrap to its start: not while a
    // north-bound car or the player is strictly between 0 and the stopping
    // distance.
    bool CanResetTrackPosition() const;

    void SetTrafficJam(int32_t cars, float startPos, float minGap, float maxGap,
                       float speed = 10.0f);
    void SetGapBeforeFirstCar(float gap) { m_gapBeforeFirstCar = gap; }
    void SetPullOverTimeRange(float minTime, float maxTime);

    // Whether the jam's fill moves on: no jam, or a jam gap range above 0.
    // Logs once when not.
    bool TrafficJamGapFills() const;

private:
    // The road length the spawner fills: the chase level's track, else its own.
    float FillLength() const;
    // Pull-over distance, then time, for a car of this road.
    void GivePullOver(CarAI& car) const;

    float m_aiTrafficJamSpeed = 10.0f;
    float m_gapBeforeFirstCar = 100.0f;
    float m_trafficJamStartPos = 550.0f;
    int32_t m_numCarsInTrafficJam = 0;
    float m_minDistanceBetweenCarsInTrafficJam = 10.0f;
    float m_maxDistanceBetweenCarsInTrafficJam = 20.0f;
    float m_minPullOverTime = 0.0f;
    float m_maxPullOverTime = 0.0f;
};
