#pragma once

#include "game/chase/Car.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace Engine {
class Camera;
}

class CarPlayer;
class PlayerTrackCarSpawner;
class TrainLightsController;
struct LevelData;

// Every vehicle the chase spawns: traffic on the player's road, traffic on
// the other roads and train carriages. Each physics step it picks a speed
// (its normal speed, capped by the car ahead in its lane, halved in a slow
// section, stopped before a lit crossing, stopped when the player blocks it
// and, on the player's road, held while the player is not driving), then
// moves along its spline and wraps or switches itself off at the end. The
// player's sirens count its pull-over time down; at zero it plays
// "PullOver", whose animation event marks it pulled over, after which no
// closest-car search sees it.
//
// Life cycle: OnCreate subscribes to the hub after the base, OnDestroy
// unsubscribes; OnFirstFrame scales the spawner's speed by the level's
// multiplier, once; OnFixedUpdate runs the step. Main thread only.
class CarAI : public Car {
public:
    static constexpr const char* TYPE_NAME = "CarAI";
    static void RegisterType();

    static constexpr float TO_PLAYER_DOT_RANGE = 0.75f;
    static constexpr float MIN_STOP_DISTANCE = 20.0f;
    static constexpr float BLOCKING_CAST_RADIUS = 1.0f;
    static constexpr const char* ANIM_PULL_OVER = "PullOver";

    void OnCreate() override;
    void OnDestroy() override;
    void OnFirstFrame() override;
    void OnFixedUpdate() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
    void GameplayEvents_StartedSkipDrivingMinigameEvent() override;

    float PullOverDistance() const { return m_pullOverDistance; }
    float PullOverTime() const { return m_pullOverTime; }
    bool IsOnPlayerSpline() const { return m_isOnPlayerTrack; }
    bool IsSlowed() const { return m_slowed; }
    bool IsLocked() const { return m_lockedUntilPlayerMoves; }
    float NormalSpeed() const { return m_normalSpeed; }
    TrainLightsController* TrainLightsAhead() const { return m_trainLightsAhead.Get(); }
    // Marks the car as the player-track spawner's (its current spawner).
    void SetIsOnPlayerTrack();
    void SetPullOverDistance(float distance) { m_pullOverDistance = distance; }
    void SetPullOverTime(float time) { m_pullOverTime = time; }
    void SetLockedUntilPlayerWithinRange() { m_lockedUntilPlayerMoves = true; }
    // Counts the pull-over time down by the frame's dt × rate; at zero the
    // car plays its pull-over animation. Nothing once the time is negative.
    void HearSiren(float rate);
    // The same for a step of dt seconds (the caller's own clock).
    void HearSiren(float rate, float dt);

    // Speed choice against the car ahead: the slower of the two in either
    // lane (lane-0 speeds are negative) when the gap is below the stopping
    // distance, else the normal speed.
    static float FollowSpeed(int32_t lane, float normalSpeed, float aheadDistance, float aheadSpeed,
                             float stoppingDistance);
    // Whether a car at `carPosition` in `lane` is still before the crossing
    // at `lightsPosition` whose track runs across `trackRight`. A car at the
    // lights' own position counts as past them.
    static bool ApproachingCrossing(int32_t lane, const Engine::Vector3& carPosition,
                                    const Engine::Vector3& lightsPosition,
                                    const Engine::Vector3& trackRight);

private:
    void GameplayEvents_AcceleratorIsDownEvent(bool down);
    void GameplayEvents_PlayerCrashedEvent();
    void ChooseSpeed();
    void LevelCrossingCheck();
    bool PlayerBlocksTheWay() const;
    // The movement of the step; false when the car switched itself off.
    bool Move(float dt);

    bool m_trainAhead = false;
    bool m_isOnPlayerTrack = false;
    bool m_slowed = false;
    bool m_lockedUntilPlayerMoves = false;
    bool m_accelDown = false;
    float m_pullOverDistance = 0.0f;
    float m_pullOverTime = 0.0f;
    float m_disableMovementTimer = 0.0f;
    const LevelData* m_levelData = nullptr;
    Engine::Ref<PlayerTrackCarSpawner> m_playerTrackCarSpawner;
    Engine::Ref<TrainLightsController> m_trainLightsAhead;
    Engine::Ref<Engine::Camera> m_mainCam;
    Engine::Ref<CarPlayer> m_player;
};
