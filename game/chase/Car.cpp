/*
 * Moves a vehicle along a spline by advancing one number, its distance, and deriving place,
 * heading and road curvature from it in each fixed step. SetSpawner supplies the spline and Init
 * reads the current distance, so both must be set before Init for the car to start aligned.
 * MoveAlongTrack stores the wrapped distance first, then takes the curve's frame there. Crashed
 * ends this by raising the flag that MoveAlongTrack tests.
 */
#include "game/chase/Car.h"

#include "core/UI/UIAnimator.h"
#include "game/chase/CarSpawner.h"
#include "game/chase/ChaseLevel.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace {

// The lane width of the chase being played; the default without one.
float CurrentLaneOffset() {
    if (!GameManager::Exist()) return ChaseLevel::DEFAULT_LANE_OFFSET;
    const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel();
    return level ? level->LaneOffset() : ChaseLevel::DEFAULT_LANE_OFFSET;
}

}  // namespace

void Car::OnCreate() {
    // The handler is virtual, so a call through this pointer reaches a subclass's override without
    // a second subscription.
    GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(
        this, &Car::GameplayEvents_StartedSkipDrivingMinigameEvent);
    GameplayEvents::FinishedSkipDrivingMinigameEvent.Subscribe(
        this, &Car::GameplayEvents_FinishedSkipDrivingMinigameEvent);
}

void Car::OnDestroy() {
    if (CarSpawner* spawner = m_spawner.Get()) spawner->ForgetCar(*this);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(
        this, &Car::GameplayEvents_StartedSkipDrivingMinigameEvent);
    GameplayEvents::FinishedSkipDrivingMinigameEvent.Unsubscribe(
        this, &Car::GameplayEvents_FinishedSkipDrivingMinigameEvent);
}

void Car::OnFixedUpdate() {
    MoveAlongTrack(Engine::Time::fixedDeltaTime());
}

void Car::GameplayEvents_StartedSkipDrivingMinigameEvent() {
    m_canMove = true;
    m_drivingMinigameSkipped = true;
}

void Car::GameplayEvents_FinishedSkipDrivingMinigameEvent() {
    m_drivingMinigameSkipped = false;
}

void Car::SetSpawner(CarSpawner* spawner) {
    // A change of spawner leaves the old one first; being given the same one again skips
    // ForgetCar.
    if (CarSpawner* old = m_spawner.Get(); old && old != spawner) old->ForgetCar(*this);
    m_spawner = spawner;
    m_trackSpline = spawner ? spawner->spline() : nullptr;
}

void Car::SetPosition(float position) {
    // Stored before CarMoved, which is handed only the car and so has to read the new distance
    // from it.
    m_trackPosition = position;
    if (m_indexSlot < 0) return;
    if (CarSpawner* spawner = m_spawner.Get()) spawner->CarMoved(*this);
}

void Car::Init() {
    m_fuel = m_maxFuel;
    m_startTrackPosition = m_trackPosition;
    if (const ZBGameplay::Spline* spline = m_trackSpline.Get()) {
        const auto& view = ZBGameplay::SplineArcLength::Of(*spline);
        m_lerpedTangent = view.Tangent(view.DistanceToTF(m_trackPosition));
    }
}

Engine::Vector3 Car::PositionFromTF(float tf) {
    const ZBGameplay::Spline* spline = m_trackSpline.Get();
    if (!spline) {
        // Lane 0 gives -1 and lane 1 gives +1 times the lane width. With a width of 3 and an extra
        // offset of 0.5 at multiplier 1, the lanes lie at -2.5 and 3.5: the extra shifts both the
        // same way.
        m_lanePosition = (2.0f * static_cast<float>(m_laneNumber) - 1.0f) * CurrentLaneOffset() +
                         m_laneOffset * m_laneOffsetMultiplier;
        return transform().position();
    }
    return PositionFromFrame(ZBGameplay::SplineArcLength::Of(*spline).FrameAt(tf));
}

Engine::Vector3 Car::PositionFromFrame(const ZBGameplay::SplineArcLength::Frame& frame) {
    m_lanePosition = (2.0f * static_cast<float>(m_laneNumber) - 1.0f) * CurrentLaneOffset() +
                     m_laneOffset * m_laneOffsetMultiplier;
    const Engine::Vector3 side = Engine::Vector3::Cross(frame.tangent, frame.up).normalized();
    return frame.point - side * m_lanePosition;
}

bool Car::HasSameSpawner(const Car* other) const {
    return other && other->m_spawner.Get() == m_spawner.Get();
}

float Car::WrapTrackPosition(float position, float velocity, float dt, float length) {
    // On a track of length 100, 98 + 40 × 0.1 = 102 becomes 2, and -3 becomes 97. The second test
    // is no else: a tiny negative p can round to exactly length once length is added, and then has
    // to become 0. A step must stay shorter than the track.
    float p = position + velocity * dt;
    if (p < 0.0f) p = length + p;
    if (p >= length) p = p - length;
    return p;
}

float Car::RoadCurvatureStep(const Engine::Vector3& lastFlat, const Engine::Vector3& flat,
                             float speed, float dt, float previous) {
    // Too slow to measure, or no time passed: a division would mean nothing.
    if (!(speed > CURVATURE_MIN_SPEED) || !(dt > 0.0f)) return previous;
    // No previous heading yet (the first step): no turn to measure.
    float angle = 0.0f;
    if (lastFlat.sqrMagnitude() > 1e-12f && flat.sqrMagnitude() > 1e-12f)
        angle = Engine::Vector3::SignedAngle(lastFlat, flat, Engine::Vector3::up());
    // Two degrees turned at speed 40 in 0.02 s give 2 / 40 / 0.02 = 2.5.
    return angle / speed / dt;
}

void Car::MoveAlongTrack(float dt) {
    if (m_crashed || !m_canMove) return;
    const ZBGameplay::Spline* spline = m_trackSpline.Get();
    if (!spline) return;
    const auto& view = ZBGameplay::SplineArcLength::Of(*spline);

    SetPosition(WrapTrackPosition(m_trackPosition, m_speed * m_speedMultiplier, dt, view.Length()));
    const auto frame = view.FrameAt(view.DistanceToTF(m_trackPosition));
    transform().SetPosition(PositionFromFrame(frame));

    const Engine::Vector3& tangent = frame.tangent;
    // A skip takes the tangent as it is; otherwise the heading closes part of the gap, 0.02 × 8.8
    // = 0.176 of it in a step of 0.02 s. The clamp keeps steps above about 0.114 s from
    // overshooting.
    if (m_drivingMinigameSkipped)
        m_lerpedTangent = tangent;
    else
        m_lerpedTangent = Engine::Vector3::Lerp(m_lerpedTangent, tangent,
                                                Engine::Mathf::Clamp01(dt * TANGENT_LERP_SPEED));

    // A zero tangent (a car that never had Init) has no heading to look along.
    if (m_lerpedTangent.sqrMagnitude() > 1e-12f)
        transform().SetRotation(
            Engine::Quaternion::LookRotation(m_lerpedTangent, Engine::Vector3::up()) *
            Engine::Quaternion::AngleAxis(m_directionOffset + m_directionOfTravel,
                                          Engine::Vector3::up()));

    // Height is dropped so that a slope doesn't count as a turn.
    const Engine::Vector3 flat(m_lerpedTangent.x, 0.0f, m_lerpedTangent.z);
    m_roadCurvature = RoadCurvatureStep(m_lastTangent, flat, m_speed, dt, m_roadCurvature);
    // Replaced only after the curvature is measured, which needs the previous step's heading.
    m_lastTangent = flat;
}

float Car::GetGradient() {
    const Engine::Vector3 f = transform().forward();
    const float run = std::sqrt(f.x * f.x + f.z * f.z);
    // Straight up or down: as steep as a float allows, not a division by zero.
    m_gradient = run > 1e-6f ? f.y / run : (f.y >= 0.0f ? 1e6f : -1e6f);
    return m_gradient;
}

void Car::Crashed(const Engine::Vector3& /*crashPoint*/) {
    Engine::Rigidbody* body = m_rigidbody.Get();
    // A kinematic body ignores forces, so this has to precede the impulse below.
    if (body) body->SetKinematic(false);
    if (Engine::Collider* collider = m_collider.Get()) collider->SetTrigger(false);
    m_speed = 0.0f;
    // From here MoveAlongTrack returns at once; otherwise it would overwrite the pose physics
    // gives the body.
    m_crashed = true;
    if (body) body->AddForce(Engine::Vector3(0.0f, 10.0f, 0.0f), Engine::ForceMode::Impulse);
}

void Car::RegisterType() {
    auto builder = Engine::ComponentRegistry::Register<Car>(TYPE_NAME);
    RegisterBaseFields(builder);
}
