/*
 * Drives the player's car through a chase. Each frame SpeedModel works out a speed from slope,
 * thrust, friction and the car ahead; each physics step may override that speed for an obstacle
 * from another road and then moves the car along its spline. Both loops share m_speed and do
 * nothing until m_gameStarted is set. Triggers lead to a crash or to the finish. A skipped chase
 * goes through StartSkipDrivingMinigame, AttachToTransform and FinishSkipDrivingMinigame, which
 * sets the car back on the road.
 */
#include "game/chase/CarPlayer.h"

#include "core/UI/UIAnimator.h"
#include "core/Zembra.h"
#include "game/chase/CameraManager.h"
#include "game/chase/CarAI.h"
#include "game/chase/CarManager.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/DrivingMinigameCamera.h"
#include "game/chase/PlayerCrashCamera.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/flow/AdLocations.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/flow/LevelManager.h"
#include "game/tools/DebugSettingsManager.h"
#include "game/upgrades/CarUpgradeController.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "gameplay/flow/InterstitialManager.h"
#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/anim/Animator.h"
#include "platform/device/Log.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "settings/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* TAG_END_OF_LEVEL = "EndOfLevel";
constexpr const char* TAG_AI_CAR = "AICar";

// Settings that are missing at either level count as "do not skip".
bool SkipDrivingGame() {
    const auto settings = Zembra::GetGameSettings();
    return settings && settings->gameplaySettings && settings->gameplaySettings->skipDrivingGame;
}

// From its start, on the first layer that has the state.
void PlayState(Engine::Animator* animator, const char* state) {
    if (animator) animator->Play(state, -1, 0.0f);
}

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (Engine::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

void CarPlayer::RegisterType() {
    auto builder = Engine::ComponentRegistry::Register<CarPlayer>(TYPE_NAME);
    RegisterBaseFields(builder)
        .Field("m_sirens1", &CarPlayer::m_sirens1)
        .Field("m_sirens2", &CarPlayer::m_sirens2)
        .Field("m_internalCameraPosition", &CarPlayer::m_internalCameraPosition)
        .Field("m_viewPosition", &CarPlayer::m_viewPosition)
        .Field("m_internalGeometry", &CarPlayer::m_internalGeometry)
        .Field("m_externalGeometry", &CarPlayer::m_externalGeometry)
        .Field("m_steeringWheel", &CarPlayer::m_steeringWheel)
        .Field("m_helicopterStartTransform", &CarPlayer::m_helicopterStartTransform)
        .Field("m_sirenAnimator", &CarPlayer::m_sirenAnimator)
        .Field("m_warningTextAnimator", &CarPlayer::m_warningTextAnimator)
        .Field("m_warningTextAnimatorInterior", &CarPlayer::m_warningTextAnimatorInterior)
        .Field("m_crashCamera", &CarPlayer::m_crashCamera)
        .Method("PulledOverAnimEvent", &CarPlayer::PulledOverAnimEvent)
        .Method("DoHaptics", &CarPlayer::DoHaptics);
}

void CarPlayer::OnCreate() {
    Car::OnCreate();
    GameplayEvents::AcceleratorIsDownEvent.Subscribe(
        this, &CarPlayer::GameplayEvents_AcceleratorIsDownEvent);
    GameplayEvents::GameStarted.Subscribe(this, &CarPlayer::GameplayEvents_GameStarted);
    CarUpgradeController::BodyReplaced.Subscribe(this, &CarPlayer::BodyReplaced);
}

void CarPlayer::OnDestroy() {
    Car::OnDestroy();
    GameplayEvents::AcceleratorIsDownEvent.Unsubscribe(
        this, &CarPlayer::GameplayEvents_AcceleratorIsDownEvent);
    GameplayEvents::GameStarted.Unsubscribe(this, &CarPlayer::GameplayEvents_GameStarted);
    CarUpgradeController::BodyReplaced.Unsubscribe(this, &CarPlayer::BodyReplaced);
}

void CarPlayer::OnFirstFrame() {
    CarManager* cars = CarManager::Instance();
    if (cars) SetSpawner(cars->playerTrackCarSpawner());
    // No road spawner in the scene: drive the chase level's road alone.
    if (!m_trackSpline && GameManager::Exist())
        if (const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel())
            m_trackSpline = level->TrackSpline();

    // Must come before the geometry is shown or hidden below, so that the visibility is set on the
    // new body and not on the one it replaces.
    BuildEquippedBody();

    m_camManagerRef = CameraManager::Instance();
    // Without a manager or level data the car keeps the track position it already has.
    if (LevelManager::Exist())
        if (const LevelData* data = LevelManager::Instance()->currentLevelData())
            m_trackPosition = data->playerStartDistance;
    DrivingMinigameCamera* chaseCamera =
        m_camManagerRef ? m_camManagerRef->DrivingCamera() : nullptr;
    if (chaseCamera) chaseCamera->SetCar(this);
    m_laneNumber = 1;
    if (cars) cars->SetCarPlayer(this);

    const bool internal = m_viewPosition == ViewPosition::INTERNAL;
    if (chaseCamera)
        chaseCamera->SetCameraMode(internal ? DrivingMinigameCamera::INTERNAL
                                            : DrivingMinigameCamera::DRIFT);
    SetActive(m_internalGeometry, internal);
    SetActive(m_externalGeometry, !internal);
    // Both texts are hidden before the sirens start, because PlaySiren1(true) below shows the one
    // for the current view; the other way round it would be hidden again at once.
    for (const auto* text : {&m_warningTextAnimator, &m_warningTextAnimatorInterior})
        if (Engine::Animator* animator = text->Get()) animator->gameObject().SetActive(false);

    m_normalSpeed = m_speed;

    // A restarted chase runs straight away, without waiting for GameStarted. A first run is placed
    // at the manager's start position and stays there until the event arrives.
    if (GameManager::Exist() && GameManager::Instance()->DrivingRestarted())
        m_gameStarted = true;
    else if (GameManager::Exist())
        transform().SetPosition(GameManager::Instance()->CarStartScreenPos());

    // The order matters in the external view: both calls use the same siren animator, and the
    // second asks for ANIM_SIREN_ACTIVE after the first asked for ANIM_SIREN_FLASH.
    PlaySiren1(true);
    PlaySiren2(true);
    Init();
}

// Gives the template path of the equipped body, which is the first entry of its extra assets. No
// upgrade manager or nothing equipped gives the default quietly; an equipped body without a usable
// path gives the default with a warning.
std::string CarPlayer::EquippedBodyTemplate() {
    if (!CarUpgradeManager::Exist()) return DEFAULT_BODY_TEMPLATE;
    const CarUpgradeManager* upgrades = CarUpgradeManager::Instance();
    const std::string id = upgrades ? upgrades->GetEquippedUpgrade(CarUpgradeManager::BODY) : "";
    if (id.empty()) return DEFAULT_BODY_TEMPLATE;
    const CarUpgradeData* body = upgrades->FindCarUpgrade(id);
    if (!body || body->extraAssets.empty() || body->extraAssets[0].empty()) {
        Platform::Log::Warning("chase", "CarPlayer: equipped body \"{}\" has no model; the default",
                               id);
        return DEFAULT_BODY_TEMPLATE;
    }
    return body->extraAssets[0];
}

void CarPlayer::BuildEquippedBody() {
    const std::string path = EquippedBodyTemplate();
    Engine::GameObject* old = m_externalGeometry.Get();
    Engine::Transform& place = old ? old->transform() : transform();
    // The new body takes the old one's parent, or none if the old one had none. With no old body
    // at all it becomes a child of the car itself.
    Engine::GameObject* parent =
        old ? (place.parent() ? &place.parent()->gameObject() : nullptr) : &gameObject();
    Engine::GameObject* body =
        Engine::Templates::Instantiate(path, place.position(), place.rotation(), parent);
    if (!body) {
        Platform::Log::Warning("chase", "CarPlayer: no body template \"{}\"; the car keeps its own",
                               path);
        return;
    }
    // Destroyed only once the replacement exists, so a template that cannot be built leaves the
    // car with the body it had.
    if (old) Engine::GameObject::Destroy(old);
    m_externalGeometry = body;
}

// The null check keeps a car without an external body from matching a null old one and taking on a
// replacement that was not meant for it.
void CarPlayer::BodyReplaced(Engine::GameObject* old, Engine::GameObject* replacement) {
    // The upgrade shop swapped the body this car wears: wear the new one.
    if (old && old == m_externalGeometry.Get()) m_externalGeometry = replacement;
}

void CarPlayer::OnUpdate() {
    if (!m_gameStarted) return;
    const float dt = Engine::Time::deltaTime();
    SpeedModel(dt);
    UpdateSteeringWheel(dt);
}

// The end sequence thrusts without pedal or fuel, so the car can drive out of the level. Otherwise
// the pedal or a skipped chase asks for thrust, and both need fuel left.
bool CarPlayer::Thrusting() const {
    return m_state == State::END_SEQUENCE ||
           ((m_pressingAccelerate || m_drivingMinigameSkipped) && m_fuel > 0.0f);
}

float CarPlayer::SpeedStep(const SpeedInputs& in) {
    float a = in.gradient * in.gravityMultiplier * in.gravityY;
    // The floor applies only under thrust: a steep climb cannot cancel the pedal, while a car that
    // is not thrusting still rolls back.
    if (in.thrusting) a = std::max(a + in.power, in.minAccelerationWhenThrusting);
    // Taken from the speed at the start of the step, even if the speed of the car ahead replaces
    // it below.
    const float frictionRate = std::max(in.friction * std::abs(in.speed), in.minFriction);
    float speed = in.speed;
    // Inside the stopping distance the leader's speed is taken over at once, with no acceleration.
    // Friction still follows, so a car at 20 behind a leader at 12 ends at 11.8 with a friction
    // rate of 2 and dt 0.1.
    if (in.aheadDistance < in.stoppingDistance) {
        speed = in.aheadSpeed;
        a = 0.0f;
    }
    speed += a * in.dt;
    // Friction is capped at the speed that is left, so it can bring the car to rest but not push
    // it the other way. The sign lets it slow a car that rolls backwards too.
    const float f = std::min(frictionRate * in.dt, std::abs(speed));
    speed -= f * (speed < 0.0f ? -1.0f : 1.0f);
    // Behind its start position the car may only stand or go forwards, which keeps a slope from
    // rolling it further back.
    if (in.behindStart && speed < 0.0f) speed = 0.0f;
    return speed;
}

// Fills in the tuning values and an empty road: the largest float as the distance ahead keeps
// SpeedStep from following anyone. Speed, gradient, thrust, traffic and dt are left to the caller.
CarPlayer::SpeedInputs CarPlayer::TunedSpeedInputs() const {
    SpeedInputs in;
    in.gravityY = Engine::Physics::gravity().y;
    in.gravityMultiplier = m_gravityMultiplier;
    in.power = m_power;
    in.minAccelerationWhenThrusting = m_minAccelerationWhenThrusting;
    in.friction = m_friction;
    in.minFriction = m_minFriction;
    in.aheadDistance = std::numeric_limits<float>::max();
    in.stoppingDistance =
        GameManager::Exist() ? GameManager::Instance()->StoppingDistanceBetweenCars() : 10.0f;
    return in;
}

void CarPlayer::SpeedModel(float dt) {
    SpeedInputs in = TunedSpeedInputs();
    in.speed = m_speed;
    in.gradient = GetGradient();
    in.thrusting = Thrusting();
    Car* ahead = nullptr;
    in.aheadDistance = std::numeric_limits<float>::max();
    if (CarSpawner* spawner = Spawner()) in.aheadDistance = spawner->ClosestCarAhead(*this, ahead);
    // Whatever distance the search returned, no car means an open road. Otherwise a short distance
    // together with the zero speed set below would stop the player for nothing.
    if (!ahead) in.aheadDistance = std::numeric_limits<float>::max();
    in.aheadSpeed = ahead ? ahead->Speed() : 0.0f;
    in.behindStart = m_trackPosition < m_startTrackPosition;
    in.dt = dt;
    m_speed = SpeedStep(in);

    // The traffic ahead hears the sirens only inside its own pull-over range.
    if (auto* traffic = dynamic_cast<CarAI*>(ahead);
        traffic && in.aheadDistance < traffic->PullOverDistance()) {
        // The sirens add up, since each call takes its own share off the car's pull-over time. If
        // the rates were 1 and 2, a frame of 0.1 s with both on would take off 0.3.
        if (m_playingSiren1) traffic->HearSiren(SIREN_1_POWER, dt);
        if (m_playingSiren2) traffic->HearSiren(SIREN_2_POWER, dt);
    }
}

void CarPlayer::UpdateSteeringWheel(float dt) {
    // The angle and its velocity are kept in fields from frame to frame, as the smoothing
    // continues from them. Only x and y are read back from the wheel, so the result does not
    // depend on how the transform reports its z angle.
    m_steeringWheelAngle = Engine::Mathf::SmoothDamp(m_steeringWheelAngle,
                                                     m_roadCurvature * -STEERING_WHEEL_SENSITIVITY,
                                                     m_steeringWheelVel, STEERING_WHEEL_SMOOTH, dt);
    if (Engine::GameObject* wheel = m_steeringWheel.Get()) {
        const Engine::Vector3 euler = wheel->transform().localEulerAngles();
        wheel->transform().SetLocalRotation(
            Engine::Quaternion::Euler(euler.x, euler.y, m_steeringWheelAngle));
    }
}

// Finds a traffic car close in front that stands roughly in line with the player, or returns null.
// Only the nearest hit of the cast is judged: if that one fails a test, a car behind it is not
// considered.
CarAI* CarPlayer::ObstacleAhead() const {
    const Engine::Vector3 forward = transform().forward();
    Engine::RaycastHit hit;
    if (!Engine::Physics::SphereCast(transform().position(), OBSTACLE_CAST_RADIUS, forward, hit,
                                     GameplayConfig::Current().maxPullOverDistance,
                                     Engine::LayerMask::GetMask({Layers::CAR}),
                                     Engine::QueryTriggerInteraction::UseGlobal, &gameObject()))
        return nullptr;
    if (!hit.transform) return nullptr;
    Engine::GameObject& other = hit.transform->gameObject();
    if (!other.CompareTag(TAG_AI_CAR)) return nullptr;
    // The absolute value treats a car driving our way and one facing us alike, as both give about
    // 1; a car square across the road gives about 0.
    if (std::abs(Engine::Vector3::Dot(forward, -hit.transform->forward())) <= TO_PLAYER_DOT_RANGE)
        return nullptr;
    // Measured between the two origins, a separate limit from the cast's length; a car exactly at
    // PULL_OVER_DIST is already too far.
    if (Engine::Vector3::Distance(transform().position(), hit.transform->position()) >=
        PULL_OVER_DIST)
        return nullptr;
    // Without a traffic car on it the object is no obstacle.
    return other.GetComponent<CarAI>();
}

void CarPlayer::OnFixedUpdate() {
    if (!m_gameStarted) return;
    const float dt = Engine::Time::fixedDeltaTime();
    CarAI* obstacle = ObstacleAhead();
    // Cars on the player's own spline are left to SpeedModel. This override replaces the speed
    // chosen in the last frame: with the pedal down, an obstacle at 12 gives 12 and one at -12
    // gives 0.
    if (obstacle && !obstacle->IsOnPlayerSpline()) {
        obstacle->HearSiren(SIREN_2_POWER, dt);
        // Its speed is along its own road, whose direction may run against
        // ours: the player follows it forwards or stops, never backs up.
        m_speed = m_pressingAccelerate && !obstacle->IsPulledOver()
                      ? std::max(0.0f, obstacle->Speed())
                      : 0.0f;
    }
    // While attached, the car is carried by its parent transform; a step along the spline would
    // pull it away from there.
    if (!m_attachedToHelicopter) MoveAlongTrack(dt);
    // Applied after the move and once per physics step, not scaled by dt, so the braking depends
    // on the fixed step's length. With a factor of 0.9, a speed of 20 becomes 18 and then 16.2.
    if (m_state != State::END_SEQUENCE && !m_pressingAccelerate && !m_drivingMinigameSkipped)
        m_speed *= m_deceleration;
}

void CarPlayer::OnTriggerEnter(Engine::Collider& other) {
    // Tested before the crash conditions, so that a skipped chase can reach its finish as well.
    if (other.CompareTag(TAG_END_OF_LEVEL)) {
        ReachedEndOfLevel();
        return;
    }
    if (!other.CompareTag(TAG_AI_CAR) || m_crashed || m_drivingMinigameSkipped) return;
    // An object tagged as traffic without a car on it crashes nobody.
    Car* otherCar = other.GetComponentInParent<Car>();
    // Traffic that shares the player's spawner does not crash it; SpeedModel matches the speed of
    // the car ahead instead.
    if (!otherCar || HasSameSpawner(otherCar)) return;
    CrashInto(other, *otherCar);
}

void CarPlayer::ReachedEndOfLevel() {
    // One finish: the collider goes off at once, but a second trigger
    // entered in the same step must not finish the chase twice.
    if (m_state == State::END_SEQUENCE) return;
    // The ad is tried only after a chase that was driven, not after a skipped one.
    if (!m_drivingMinigameSkipped && DebugSettingsManager::AdsEnabled())
        if (auto* interstitials = ZBGameplay::InterstitialManager::Instance())
            interstitials->TryShowAd(AdLocations::Int::DRIVING_WIN);
    GameplayEvents::SendPlayerReachedEndOfLevelEvent();
    if (Engine::Collider* collider = m_collider.Get()) collider->SetEnabled(false);
    // From here Thrusting() is true without pedal or fuel and the braking in OnFixedUpdate is off,
    // so the car keeps driving during the finishing animation.
    m_state = State::END_SEQUENCE;
    const char* finish =
        m_viewPosition == ViewPosition::INTERNAL ? ANIM_INTERIOR_FINISH : ANIM_EXTERIOR_FINISH;
    ZBCore::UI::UIAnimator* animator = m_animator.Get();
    // If the animation starts, its callback sends the level-complete event. The branch below sends
    // it only when there is no animator or PlayAnimation returns false; a change here must keep
    // the two from both sending it.
    if (!animator ||
        !animator->PlayAnimation(finish, [] { GameplayEvents::SendLevelCompleteEvent(); })) {
        // Without its animation the chase would never end.
        Platform::Log::Warning(
            "chase", "CarPlayer: finishing animation \"{}\" did not play; the chase ends now",
            finish);
        GameplayEvents::SendLevelCompleteEvent();
    }
}

void CarPlayer::CrashInto(Engine::Collider& other, Car& /*otherCar*/) {
    GameplayEvents::SendPlayerCrashedEvent();
    if (PlayerCrashCamera* camera = m_crashCamera.Get()) camera->Use();
    // This is the position of the collider that was hit, which may sit on a child of the other
    // car.
    Crashed(other.transform().position());
    DoHaptics();
}

void CarPlayer::DoHaptics() {
    Zembra::TriggerHapticsBurst(CRASH_HAPTIC_PULSES, CRASH_HAPTIC_INTERVAL,
                                ZBHaptics::HapticsManager::HEAVY);
}

void CarPlayer::GameplayEvents_AcceleratorIsDownEvent(bool down) {
    m_pressingAccelerate = down;
}

void CarPlayer::GameplayEvents_GameStarted() {
    m_gameStarted = true;
    if (!SkipDrivingGame()) return;
    // Auto-drive: on and on, through nothing, while the screen moves on.
    m_pressingAccelerate = true;
    if (Engine::Rigidbody* body = m_rigidbody.Get()) body->SetKinematic(true);
    if (Engine::Collider* collider = m_collider.Get()) collider->SetEnabled(false);
}

void CarPlayer::GameplayEvents_StartedSkipDrivingMinigameEvent() {
    m_drivingMinigameSkipped = true;
    // A skip may follow a crash, so the crash is dropped here. From now on
    // m_drivingMinigameSkipped is what makes OnTriggerEnter ignore traffic.
    m_crashed = false;
    // The helicopter may have heard the skip first: its stop must hold
    // until it sets the car down, whichever handler ran first.
    m_canMove = !m_awaitingHelicopter;
}

// Without a start object the helicopter's point is the car's own position.
Engine::Vector3 CarPlayer::HelicopterStartPoint() const {
    const Engine::GameObject* start = m_helicopterStartTransform.Get();
    return start ? start->transform().position() : transform().position();
}

void CarPlayer::PlaySiren1(bool active) {
    for (const auto& siren : m_sirens1)
        SetActive(siren, active);
    // Set before the early return, since SpeedModel reads it each frame to decide whether this
    // siren reaches the traffic.
    m_playingSiren1 = active;
    if (!active) {
        PlayState(m_sirenAnimator.Get(), ANIM_SIREN_ACTIVE);
        return;
    }
    PlayState(m_sirenAnimator.Get(), ANIM_SIREN_FLASH);
    Engine::Animator* text = m_viewPosition == ViewPosition::INTERNAL
                                 ? m_warningTextAnimatorInterior.Get()
                                 : m_warningTextAnimator.Get();
    if (text) {
        // OnFirstFrame hid the text, so its object is made active before the animation is started.
        text->gameObject().SetActive(true);
        PlayState(text, ANIM_WARNING_TEXT);
    }
}

void CarPlayer::PlaySiren2(bool active) {
    for (const auto& siren : m_sirens2)
        SetActive(siren, active);
    m_playingSiren2 = active;
    // In the internal view, or when this siren is switched off, the shared animator keeps the
    // state it is in.
    if (active && m_viewPosition == ViewPosition::EXTERNAL)
        PlayState(m_sirenAnimator.Get(), ANIM_SIREN_ACTIVE);
}

void CarPlayer::AttachToTransform(Engine::Transform& t) {
    if (Engine::Rigidbody* body = m_rigidbody.Get()) body->SetKinematic(true);
    if (Engine::Collider* collider = m_collider.Get()) collider->SetEnabled(false);
    Engine::Transform* parent = transform().parent();
    // Read before SetParent changes it. Null means the car had no parent, and
    // FinishSkipDrivingMinigame puts it back that way.
    m_previousParent = parent ? &parent->gameObject() : nullptr;
    transform().SetParent(&t, false);
    // With the local offset and turn cleared, the car sits exactly on the transform it is attached
    // to.
    transform().SetLocalPositionAndRotation(Engine::Vector3::zero(),
                                            Engine::Quaternion::identity());
    m_attachedToHelicopter = true;
}

void CarPlayer::StartSkipDrivingMinigame() {
    // Remembered because the skip event may arrive after this call: its handler would otherwise
    // set m_canMove and let the car drive off before it is picked up.
    m_awaitingHelicopter = true;
    m_canMove = false;
    m_drivingMinigameSkipped = true;
}

void CarPlayer::FinishSkipDrivingMinigame() {
    m_attachedToHelicopter = false;
    m_awaitingHelicopter = false;
    Engine::GameObject* parent = m_previousParent.Get();
    transform().SetParent(parent ? &parent->transform() : nullptr);
    const ChaseLevel* level =
        GameManager::Exist() ? GameManager::Instance()->CurrentChaseLevel() : nullptr;
    if (const ZBGameplay::Spline* spline = m_trackSpline.Get(); spline && level) {
        const auto& view = ZBGameplay::SplineArcLength::Of(*spline);
        // The drop point is mapped to the nearest place on the spline and then to a distance along
        // it, so the car goes on from there and not from where it was picked up. Without a spline
        // or a level the old distance stays.
        m_trackPosition = view.TFToDistance(view.NearestTF(level->HelicopterDropPoint()));
    }
    // Undoes the switch-off in AttachToTransform, so the car can enter the end-of-level trigger
    // again.
    if (Engine::Collider* collider = m_collider.Get()) collider->SetEnabled(true);
    m_canMove = true;
}
