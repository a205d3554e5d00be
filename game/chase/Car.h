#pragma once

#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Rigidbody.h"

#include <cstdint>

namespace ZBCore::UI {
class UIAnimator;
}

class CarSpawner;

// Every vehicle of a chase (the player's car, traffic, train carriages). A car
// keeps one number, its distance along its spawner's spline, and is placed on
// the spline each physics step at its lane's side offset: physics never
// drives it while it follows the track. A crash hands it to physics.
//
// Life cycle: OnCreate subscribes to the skip events, OnDestroy unsubscribes;
// OnFixedUpdate runs the movement step. Subclasses override all three and
// the skip handler, calling the base's hooks first. Main thread only.
class Car : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "Car";
    static void RegisterType();

    enum class CarType { NONE = 0, CAR = 1, TRAIN = 2 };

    static constexpr float MAX_LANES = 2.0f;
    // Per second: how fast the orientation follows the road's tangent.
    static constexpr float TANGENT_LERP_SPEED = 8.8f;
    // Below this speed the road curvature is not measured again.
    static constexpr float CURVATURE_MIN_SPEED = 10.0f;

    void OnCreate() override;
    void OnDestroy() override;
    void OnFixedUpdate() override;
    virtual void GameplayEvents_StartedSkipDrivingMinigameEvent();

    float Speed() const { return m_speed; }
    float Position() const { return m_trackPosition; }
    int32_t Lane() const { return m_laneNumber; }
    CarSpawner* Spawner() const { return m_spawner.Get(); }
    CarType VehicleType() const { return m_vehicleType; }

    // Also takes the spawner's spline as the track.
    void SetSpawner(CarSpawner* spawner);
    // Fuel filled, the start position kept, the car aligned with the road.
    void Init();
    // World position of the car's lane at the spline parameter; stores the
    // signed side offset it used.
    Engine::Vector3 PositionFromTF(float tf);
    // The same from the track's frame at that parameter, when the caller has it.
    Engine::Vector3 PositionFromFrame(const ZBGameplay::SplineArcLength::Frame& frame);

    void SetCannotResetPosition() { m_canResetPosition = false; }
    void SetSpeed(float speed) { m_speed = speed; }
    // Also keeps the car's place in its spawner's track index.
    void SetPosition(float position);
    void SetLane(int32_t lane) { m_laneNumber = lane; }
    void SetVehicleType(CarType type) { m_vehicleType = type; }
    void SetDirectionOfTravel(float degrees) { m_directionOfTravel = degrees; }

    float DistanceAlongTrack() const { return m_trackPosition; }
    float TrackGradient() const { return m_gradient; }
    bool IsPulledOver() const { return m_pulledOver; }
    // Called by the pull-over animation once the car has left its lane.
    void PulledOverAnimEvent() { m_pulledOver = true; }
    bool HasSameSpawner(const Car* other) const;

    // State the tests and the cameras read.
    bool IsCrashed() const { return m_crashed; }
    bool CanMove() const { return m_canMove; }
    bool DrivingMinigameSkipped() const { return m_drivingMinigameSkipped; }
    float RoadCurvature() const { return m_roadCurvature; }
    float LanePosition() const { return m_lanePosition; }
    // The factor on the speed as the car moves along its track.
    float SpeedMultiplier() const { return m_speedMultiplier; }
    float StartTrackPosition() const { return m_startTrackPosition; }
    float Fuel() const { return m_fuel; }
    const Engine::Vector3& LerpedTangent() const { return m_lerpedTangent; }
    ZBGameplay::Spline* TrackSpline() const { return m_trackSpline.Get(); }
    void SetTrackSpline(ZBGameplay::Spline* spline) { m_trackSpline = spline; }
    void SetCanMove(bool canMove) { m_canMove = canMove; }
    void SetLaneOffset(float offset) { m_laneOffset = offset; }
    Engine::Rigidbody* rigidbody() const { return m_rigidbody.Get(); }
    Engine::Collider* collider() const { return m_collider.Get(); }

    // The track part of the movement step, for a step of dt seconds: the
    // wrapped new position, the placement, the orientation and the curvature.
    // Nothing when crashed or unable to move.
    void MoveAlongTrack(float dt);
    // p + v × dt on a track of length L, wrapped once either way.
    static float WrapTrackPosition(float position, float velocity, float dt, float length);
    // Degrees per unit of speed per second turned between two flat tangents;
    // the previous curvature when the step cannot measure one (too slow, a
    // zero dt, no previous tangent gives an angle of 0).
    static float RoadCurvatureStep(const Engine::Vector3& lastFlat, const Engine::Vector3& flat,
                                   float speed, float dt, float previous);

protected:
    // Registers the base's fields on a car type's registration.
    template <class B>
    static B& RegisterBaseFields(B& builder);

    // Rise over horizontal run of the forward axis (uphill positive); stored.
    float GetGradient();
    // Hands the car to physics: thrown up by an impulse, no longer moving.
    void Crashed(const Engine::Vector3& crashPoint);
    void GameplayEvents_FinishedSkipDrivingMinigameEvent();

    int32_t m_carNum = 0;
    float m_gravityMultiplier = 1.0f;
    float m_power = 1.0f;
    float m_maxFuel = 100.0f;
    float m_minAccelerationWhenThrusting = 1.0f;
    float m_friction = 0.2f;
    float m_minFriction = 3.0f;
    float m_directionOffset = 0.0f;
    float m_speedMultiplier = 1.0f;
    Engine::Ref<ZBCore::UI::UIAnimator> m_animator;
    Engine::Ref<Engine::Rigidbody> m_rigidbody;
    Engine::Ref<Engine::Collider> m_collider;
    float m_laneOffset = 0.0f;
    float m_laneOffsetMultiplier = 1.0f;
    float m_deceleration = 1.0f;
    int32_t m_laneNumber = 0;
    Engine::Ref<CarSpawner> m_spawner;
    float m_trackPosition = 0.0f;
    float m_speed = 40.0f;
    bool m_canCollideWithPlayer = false;
    float m_normalSpeed = 0.0f;
    float m_startTrackPosition = 0.0f;
    float m_gradient = 0.0f;
    float m_fuel = 0.0f;
    float m_roadCurvature = 0.0f;
    float m_directionOfTravel = 0.0f;
    float m_lanePosition = 0.0f;
    bool m_pulledOver = false;
    bool m_crashed = false;
    bool m_canMove = true;
    bool m_drivingMinigameSkipped = false;
    bool m_canResetPosition = true;
    Engine::Vector3 m_lastTangent;
    Engine::Ref<ZBGameplay::Spline> m_trackSpline;
    CarType m_vehicleType = CarType::NONE;
    Engine::Vector3 m_lerpedTangent;

private:
    friend class TrackIndex;
    // Place in the spawner's track index; -1 when not listed there.
    int32_t m_indexSlot = -1;
};

template <class B>
B& Car::RegisterBaseFields(B& builder) {
    return builder.Field("m_carNum", &Car::m_carNum)
        .Field("m_gravityMultiplier", &Car::m_gravityMultiplier)
        .Field("m_power", &Car::m_power)
        .Field("m_maxFuel", &Car::m_maxFuel)
        .Field("m_minAccelerationWhenThrusting", &Car::m_minAccelerationWhenThrusting)
        .Field("m_friction", &Car::m_friction)
        .Field("m_minFriction", &Car::m_minFriction)
        .Field("m_directionOffset", &Car::m_directionOffset)
        .Field("m_speedMultiplier", &Car::m_speedMultiplier)
        .Field("m_animator", &Car::m_animator)
        .Field("m_rigidbody", &Car::m_rigidbody)
        .Field("m_collider", &Car::m_collider)
        .Field("m_laneOffset", &Car::m_laneOffset)
        .Field("m_laneOffsetMultiplier", &Car::m_laneOffsetMultiplier)
        .Field("m_deceleration", &Car::m_deceleration)
        .Field("m_laneNumber", &Car::m_laneNumber)
        .Field("m_spawner", &Car::m_spawner)
        .Field("m_trackPosition", &Car::m_trackPosition)
        .Field("m_speed", &Car::m_speed)
        .Field("m_canCollideWithPlayer", &Car::m_canCollideWithPlayer)
        .Field("m_directionOfTravel", &Car::m_directionOfTravel)
        .Field("m_trackSpline", &Car::m_trackSpline)
        .Field("m_vehicleType", &Car::m_vehicleType);
}

template <>
struct Engine::EnumNames<Car::CarType> {
    static constexpr EnumName<Car::CarType> NAMES[] = {
        {"NONE", Car::CarType::NONE}, {"CAR", Car::CarType::CAR}, {"TRAIN", Car::CarType::TRAIN}};
};
