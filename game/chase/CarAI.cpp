/*
 * Drives a traffic car: each fixed step picks a speed afresh, lets later rules cut it to 0, then
 * moves the car along its spline. ChooseSpeed starts from m_normalSpeed, which OnFirstFrame sets,
 * and adjusts it for the car ahead, slow areas and crossing lights. Triggers and events leave
 * state behind, such as m_slowed, m_trainLightsAhead and the waiting lock, for the next step to
 * read. OnFixedUpdate replaces the base's step rather than calling it, so Move sets place and
 * heading itself.
 */
#include "game/chase/CarAI.h"

#include "core/UI/UIAnimator.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/CarSpawner.h"
#include "game/chase/CurrentChase.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/chase/SlowSection.h"
#include "game/chase/TrainLightsController.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/flow/LevelManager.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/camera/Camera.h"
#include "platform/camera/GeometryUtility.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* TAG_PLAYER = "Player";
constexpr const char* TAG_STOP_AREA = "StopArea";
constexpr const char* TAG_SLOW_AREA = "SlowArea";

float StoppingDistance() {
    return GameManager::Exist() ? GameManager::Instance()->StoppingDistanceBetweenCars() : 10.0f;
}

// Which side of the crossing a car stands on, along the track-right vector;
// 0 at the lights' own position.
float CrossingSide(const Engine::Vector3& carPosition, const Engine::Vector3& lightsPosition,
                   const Engine::Vector3& trackRight) {
    const Engine::Vector3 offset = carPosition - lightsPosition;
    // The 0 fails both strict tests in ApproachingCrossing, so a car at the lights counts as
    // approaching in neither lane.
    if (offset.sqrMagnitude() < 1e-12f) return 0.0f;
    return Engine::Vector3::Dot(offset.normalized(), trackRight);
}

// Whether a sweep of the blocking cast's ball from `origin`, `reach` long in
// any direction, could touch the box; with a metre of slack for the
// physics' margins.
bool WithinReach(const Engine::Bounds& box, const Engine::Vector3& origin, float reach) {
    const Engine::Vector3 lo = box.min();
    const Engine::Vector3 hi = box.max();
    const Engine::Vector3 nearest(std::clamp(origin.x, lo.x, hi.x),
                                  std::clamp(origin.y, lo.y, hi.y),
                                  std::clamp(origin.z, lo.z, hi.z));
    const float limit = reach + CarAI::BLOCKING_CAST_RADIUS + 1.0f;
    return (nearest - origin).sqrMagnitude() <= limit * limit;
}

}  // namespace

void CarAI::RegisterType() {
    auto builder = Engine::ComponentRegistry::Register<CarAI>(TYPE_NAME);
    RegisterBaseFields(builder)
        .Field("m_pullOverDistance", &CarAI::m_pullOverDistance)
        .Field("m_pullOverTime", &CarAI::m_pullOverTime)
        .Method("PulledOverAnimEvent", &CarAI::PulledOverAnimEvent);
}

void CarAI::OnCreate() {
    Car::OnCreate();
    GameplayEvents::AcceleratorIsDownEvent.Subscribe(this,
                                                     &CarAI::GameplayEvents_AcceleratorIsDownEvent);
    GameplayEvents::PlayerCrashedEvent.Subscribe(this, &CarAI::GameplayEvents_PlayerCrashedEvent);
}

void CarAI::OnDestroy() {
    Car::OnDestroy();
    GameplayEvents::AcceleratorIsDownEvent.Unsubscribe(
        this, &CarAI::GameplayEvents_AcceleratorIsDownEvent);
    GameplayEvents::PlayerCrashedEvent.Unsubscribe(this, &CarAI::GameplayEvents_PlayerCrashedEvent);
}

void CarAI::OnFirstFrame() {
    m_levelData = LevelManager::Exist() ? LevelManager::Instance()->currentLevelData() : nullptr;
    // The spawner's speed, scaled here once.
    const float multiplier = m_levelData ? m_levelData->GetLevelSpeedMultiplier() : 1.0f;
    // ChooseSpeed rebuilds m_speed from m_normalSpeed, which is 0 until this line, so the
    // spawner's speed must be read here before the first fixed step.
    m_normalSpeed = m_speed * multiplier;
    m_speed = m_normalSpeed;
    m_mainCam = Engine::Camera::main();
    const ChaseLevel* level = CurrentChaseLevel();
    m_player = level ? level->Player() : nullptr;
}

void CarAI::SetIsOnPlayerTrack() {
    m_isOnPlayerTrack = true;
    // Reads the spawner, so SetSpawner has to come first. Another kind of spawner gives null,
    // which Move treats as a road whose start is clear.
    m_playerTrackCarSpawner = dynamic_cast<PlayerTrackCarSpawner*>(Spawner());
}

float CarAI::FollowSpeed(int32_t lane, float normalSpeed, float aheadDistance, float aheadSpeed,
                         float stoppingDistance) {
    // Lane 1 takes the smaller speed, other lanes the larger, which is the slower of two negative
    // ones. At distance 6 with a stopping distance of 10, 40 behind 25 becomes 25 in lane 1, and
    // -40 behind -25 becomes -25 in lane 0.
    if (!(aheadDistance < stoppingDistance)) return normalSpeed;
    return lane == 1 ? std::min(normalSpeed, aheadSpeed) : std::max(normalSpeed, aheadSpeed);
}

bool CarAI::ApproachingCrossing(int32_t lane, const Engine::Vector3& carPosition,
                                const Engine::Vector3& lightsPosition,
                                const Engine::Vector3& trackRight) {
    const float s = CrossingSide(carPosition, lightsPosition, trackRight);
    return lane == 0 ? s > 0.0f : s < 0.0f;
}

void CarAI::OnFixedUpdate() {
    const float dt = Engine::Time::fixedDeltaTime();
    // Rewrites m_speed, so the rules that stop the car have to come after it.
    if (!m_crashed) ChooseSpeed();

    // Counts the time without accelerator, then locks the car. With a duration of 2 and steps of
    // 0.02 it adds up for about 100 steps and locks on the next, since the test precedes the
    // addition. The lock holds until the accelerator goes down or a skip starts.
    if (m_isOnPlayerTrack && m_laneNumber == 1 && !m_drivingMinigameSkipped) {
        const float moveDuration = GameplayConfig::Current().aiMoveDuration;
        if (m_disableMovementTimer >= moveDuration)
            m_lockedUntilPlayerMoves = true;
        else if (!m_accelDown)
            m_disableMovementTimer += dt;
    }
    if (m_lockedUntilPlayerMoves) m_speed = 0.0f;
    // m_player is tested first because PlayerBlocksTheWay uses it unchecked.
    if (m_player && !m_isOnPlayerTrack && PlayerBlocksTheWay()) m_speed = 0.0f;

    if (m_crashed || !m_canMove) return;
    Move(dt);
}

void CarAI::ChooseSpeed() {
    Car* ahead = nullptr;
    float distance = std::numeric_limits<float>::max();
    if (CarSpawner* spawner = Spawner()) distance = spawner->ClosestCarAhead(*this, ahead);
    const float aheadSpeed = ahead ? ahead->Speed() : 0.0f;
    if (!ahead) distance = std::numeric_limits<float>::max();
    float v = FollowSpeed(m_laneNumber, m_normalSpeed, distance, aheadSpeed, StoppingDistance());
    // Applied after following, so 25 becomes 12.5; the halving doesn't build up, as v starts from
    // m_normalSpeed in each step.
    if (m_slowed) v *= 0.5f;
    m_speed = v;
    if (m_trainLightsAhead) LevelCrossingCheck();
}

void CarAI::LevelCrossingCheck() {
    const TrainLightsController* lights = m_trainLightsAhead.Get();
    const Engine::Vector3 carPosition = transform().position();
    const Engine::Vector3 lightsPosition = lights->transform().position();
    // That close, the car is on the crossing already: it drives on.
    if (Engine::Vector3::Distance(carPosition, lightsPosition) < MIN_STOP_DISTANCE) {
        m_trainLightsAhead = nullptr;
        return;
    }
    // Once the car is past the lights they are forgotten, and later steps skip this check until a
    // stop area is entered again.
    if (!ApproachingCrossing(m_laneNumber, carPosition, lightsPosition,
                             TrainLightsController::TrackRight(lights->TrackDir()))) {
        m_trainLightsAhead = nullptr;
        return;
    }
    // Returning here keeps the lights remembered, so the next step looks again and can stop the
    // car if they come on.
    if (m_vehicleType != CarType::CAR || !lights->LightsOn()) return;
    const Engine::Camera* camera = m_mainCam.Get();
    const Engine::Collider* collider = m_collider.Get();
    // Unseen, a car waiting for nothing would only block the road.
    if (!camera || !collider) return;
    if (Engine::GeometryUtility::TestPlanesAABB(
            Engine::GeometryUtility::CalculateFrustumPlanes(*camera), collider->bounds()))
        m_speed = 0.0f;
}

bool CarAI::PlayerBlocksTheWay() const {
    const CarPlayer* player = m_player.Get();
    const float reach = GameplayConfig::Current().maxPullOverDistance;
    // A cast brings the physics world up to date first, a walk over every
    // body: cast only when the player's car is within the sweep's reach.
    const Engine::Collider* body = player->collider();
    if (!body) body = player->GetComponent<Engine::Collider>();
    // Only an enabled collider known to be out of reach settles it early; with none, or a disabled
    // one, the cast decides.
    if (body && body->enabled() && !WithinReach(body->bounds(), transform().position(), reach))
        return false;
    const Engine::Vector3 back = -transform().forward();
    Engine::RaycastHit hit;
    if (!Engine::Physics::SphereCast(transform().position(), BLOCKING_CAST_RADIUS, back, hit, reach,
                                     Engine::LayerMask::GetMask({Layers::CAR}),
                                     Engine::QueryTriggerInteraction::UseGlobal, &gameObject()))
        return false;
    if (!hit.transform || !hit.transform->gameObject().CompareTag(TAG_PLAYER)) return false;
    // The absolute value accepts a player's car facing either way along this car's axis; one
    // standing crossways gives a dot near 0.
    return std::abs(Engine::Vector3::Dot(back, player->transform().forward())) >
           TO_PLAYER_DOT_RANGE;
}

bool CarAI::Move(float dt) {
    const ZBGameplay::Spline* spline = m_trackSpline.Get();
    if (!spline) return true;
    const auto& view = ZBGameplay::SplineArcLength::Of(*spline);
    const float length = view.Length();
    float p = m_trackPosition + m_speed * m_speedMultiplier * dt;
    if (p < 0.0f) p = length + p;
    if (p >= length) {
        // A car running backwards has wrapped just above, on a track of 500 from -2 to 498, and
        // doesn't meet these end-of-road rules.
        if (!m_canResetPosition) {
            gameObject().SetActive(false);
            return false;
        }
        p = p - length;
        if (m_isOnPlayerTrack) {
            const PlayerTrackCarSpawner* road = m_playerTrackCarSpawner.Get();
            if (!road || road->CanResetTrackPosition()) {
                m_speed = m_normalSpeed;
            } else {
                // Waits at the end until the start of the road is clear.
                p = m_trackPosition;
                // At 499.5 on a track of 500, a step to 500.3 is undone and the car stays at
                // 499.5. ChooseSpeed picks a speed again next step, so the move is retried until
                // CanResetTrackPosition agrees.
                m_speed = 0.0f;
            }
        }
    }
    SetPosition(p);
    // One solve of the curve for the place and the heading.
    const auto frame = view.FrameAt(view.DistanceToTF(p));
    transform().SetPosition(PositionFromFrame(frame));
    const Engine::Vector3& tangent = frame.tangent;
    if (tangent.sqrMagnitude() > 1e-12f)
        transform().SetRotation(
            Engine::Quaternion::LookRotation(tangent, Engine::Vector3::up()) *
            Engine::Quaternion::AngleAxis(m_directionOffset + m_directionOfTravel,
                                          Engine::Vector3::up()));
    return true;
}

void CarAI::HearSiren(float rate) {
    HearSiren(rate, Engine::Time::deltaTime());
}

void CarAI::HearSiren(float rate, float dt) {
    // A negative time means no pulling over, either set so in the scene data or because the
    // countdown ran out. From 0.5 at rate 2 and dt 0.1 it goes 0.3, 0.1, -0.1, and the third call
    // starts the animation.
    if (m_pullOverTime < 0.0f) return;
    m_pullOverTime -= dt * rate;
    if (m_pullOverTime > 0.0f) return;
    if (ZBCore::UI::UIAnimator* animator = m_animator.Get())
        animator->PlayAnimation(ANIM_PULL_OVER);
}

void CarAI::OnTriggerEnter(Engine::Collider& other) {
    if (other.CompareTag(TAG_PLAYER)) {
        if (m_crashed || m_drivingMinigameSkipped) return;
        const Car* car = other.GetComponentInParent<Car>();
        // A player's car from the same spawner doesn't count as a crash here.
        if (car && !HasSameSpawner(car)) Crashed(other.transform().position());
        return;
    }
    if (other.CompareTag(TAG_STOP_AREA)) {
        TrainLightsController* lights = other.GetComponentInParent<TrainLightsController>();
        // Entering the area from the far side is ignored, as the lights are then behind the car.
        if (lights && ApproachingCrossing(m_laneNumber, transform().position(),
                                          lights->transform().position(),
                                          TrainLightsController::TrackRight(lights->TrackDir())))
            m_trainLightsAhead = lights;
        return;
    }
    if (other.CompareTag(TAG_SLOW_AREA)) {
        const SlowSection* section = other.GetComponentInParent<SlowSection>();
        // Tested on entry alone: a player arriving later doesn't slow a car already inside.
        if (section && section->ContainsPlayer()) m_slowed = true;
    }
}

void CarAI::OnTriggerExit(Engine::Collider& other) {
    if (other.CompareTag(TAG_SLOW_AREA)) m_slowed = false;
}

void CarAI::GameplayEvents_AcceleratorIsDownEvent(bool down) {
    m_accelDown = down;
    if (!down) return;
    // Only a press clears the lock and the count; a release just lets the count start from 0.
    m_lockedUntilPlayerMoves = false;
    m_disableMovementTimer = 0.0f;
}

void CarAI::GameplayEvents_PlayerCrashedEvent() {
    m_speed = 0.0f;
}

void CarAI::GameplayEvents_StartedSkipDrivingMinigameEvent() {
    m_canMove = true;
    m_drivingMinigameSkipped = true;
    // Left set, the lock would hold m_speed at 0 during the skip, since OnFixedUpdate applies it
    // whatever the skip flag says.
    m_lockedUntilPlayerMoves = false;
    m_speed = m_normalSpeed;
}
