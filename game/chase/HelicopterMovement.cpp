/*
 * Carries the player's car to the drop point once the skip event arrives. The event handler checks
 * what it needs and starts PickUp, which settles on the car and then awaits FlyToDropPoint; that
 * advances the flight with Step and ends in Land. m_busy keeps a second skip out meanwhile,
 * m_moving holds take-off back until the settling move has ended, and m_playing lets OnUpdate
 * pulse haptics during the flight alone.
 */
#include "game/chase/HelicopterMovement.h"

#include "core/Zembra.h"
#include "game/chase/CameraManager.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "gameplay/motion/Spline.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace {

// Drops the height, so that distances between two results are horizontal.
Engine::Vector3 Flat(const Engine::Vector3& v) {
    return {v.x, 0.0f, v.z};
}

bool Finite(const Engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Shorter than this a direction says nothing about where to face.
constexpr float MIN_DIRECTION = 1e-4f;

ChaseLevel* CurrentChaseLevel() {
    return GameManager::Exist() ? GameManager::Instance()->CurrentChaseLevel() : nullptr;
}

}  // namespace

void HelicopterMovement::RegisterType() {
    Engine::ComponentRegistry::Register<HelicopterMovement>(TYPE_NAME)
        .Field("m_camera", &HelicopterMovement::m_camera)
        .Field("m_attachPoint", &HelicopterMovement::m_attachPoint)
        .Field("m_directionOffset", &HelicopterMovement::m_directionOffset);
}

void HelicopterMovement::OnCreate() {
    GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(
        this, &HelicopterMovement::GameplayEvents_StartedSkipDrivingMinigameEvent);
}

void HelicopterMovement::OnDestroy() {
    GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(
        this, &HelicopterMovement::GameplayEvents_StartedSkipDrivingMinigameEvent);
}

void HelicopterMovement::OnFirstFrame() {
    // Must be read before a skip moves the helicopter: the height curve's values are added to this
    // height.
    m_startingHeight = transform().position().y;
    m_heightCurve = GameplayConfig::Current().heightCurve;
    m_chaseLvl = CurrentChaseLevel();
}

void HelicopterMovement::OnUpdate() {
    if (!m_playing) return;
    m_hapticsTimer += Engine::Time::deltaTime();
    if (m_hapticsTimer >= HAPTICS_FREQUENCY) {
        // Subtracting the period instead of zeroing keeps the remainder: 0.14 + 0.02 = 0.16 pulses
        // and leaves 0.01. A long frame still gives one pulse, and its surplus is worked off on
        // the following frames.
        m_hapticsTimer -= HAPTICS_FREQUENCY;
        Zembra::TriggerHaptics(ZBHaptics::HapticsManager::LIGHT);
    }
}

void HelicopterMovement::GameplayEvents_StartedSkipDrivingMinigameEvent() {
    // Picking the car up again mid-flight would re-parent it under itself.
    if (m_busy) return;
    CarPlayer* car = CarManager::Exist() ? CarManager::Instance()->playersCar() : nullptr;
    // Looked up again in case there was no level yet at the first frame.
    if (!m_chaseLvl) m_chaseLvl = CurrentChaseLevel();
    if (!car || !m_chaseLvl || !m_attachPoint) {
        Platform::Log::Warning("chase",
                               "HelicopterMovement: skip without a player car, a chase level or an "
                               "attach point; the car drives on by itself");
        return;
    }
    // Set only after the checks, so a skip that could not start does not block a later one.
    m_busy = true;
    m_playersCar = car;
    car->StartSkipDrivingMinigame();
    // PickUp takes the current position as the start of its move, so the helicopter has to be
    // placed before the routine starts.
    transform().SetPosition(car->HelicopterStartPoint());
    m_spline = m_chaseLvl->HelicopterSpline();
    StartRoutine(PickUp());
}

Engine::Routine HelicopterMovement::PickUp() {
    CarPlayer* car = m_playersCar.Get();
    if (!car) co_return;
    const Engine::Vector3 from = transform().position();
    const Engine::Vector3 carPosition = car->transform().position();
    const Engine::Vector3 carAngles = car->transform().eulerAngles();
    // The attach point's own height offset, taken off the car's height below. With the point at -3
    // and the car at 0.5, the helicopter stops at 0.5 - (-3) = 3.5, which brings the point level
    // with the car.
    const float h = m_attachPoint->transform().localPosition().y;

    // The tweens run on this component, so they stop with it and never call
    // back into a destroyed one.
    m_moving = true;
    using ZBGameplay::CoroutineUtils;
    StartRoutine(CoroutineUtils::RotateTo(transform(), carAngles, ONE_SECOND));
    // The completion callback is what clears m_moving, so the flag is raised before this starts;
    // raised afterwards, it could overwrite a finished move and the wait below would not end.
    StartRoutine(CoroutineUtils::MoveTo(
        transform(), from, {carPosition.x, carPosition.y - h, carPosition.z}, ONE_SECOND,
        CoroutineUtils::Type::LINEAR, {}, [this] { m_moving = false; }));

    co_await Engine::WaitForSeconds(USE_HELICOPTER_CAMERA_DELAY);
    if (CameraManager::Exist()) CameraManager::Instance()->UseCamera(m_camera.Get());
    // Waits for the move itself and not for a second fixed delay, so take-off cannot begin before
    // the helicopter has settled.
    co_await Engine::WaitWhile([this] { return m_moving; });
    co_await FlyToDropPoint();
}

// Measures what is left rather than what was covered: with 200 to fly and 50 left, the share is 1
// - 50 / 200 = 0.75.
float HelicopterMovement::Flown(const Flight& flight, const Engine::Vector3& position) {
    const float total = Engine::Vector3::Distance(Flat(flight.target), Flat(flight.start));
    // Written as a negated comparison so that a NaN distance also counts as arrived, and the
    // division below never sees a zero total.
    if (!(total >= MIN_FLIGHT_DISTANCE)) return 1.0f;
    return 1.0f - Engine::Vector3::Distance(Flat(flight.target), Flat(position)) / total;
}

// Speed, height and heading all use the share flown before this step; the new share is worked out
// last, from the new position. It touches no members, so the caller applies the returned state.
HelicopterMovement::FlightState HelicopterMovement::Step(const Flight& flight,
                                                         const FlightState& state,
                                                         const Engine::AnimationCurve& speedCurve,
                                                         const Engine::AnimationCurve& heightCurve,
                                                         float dt) {
    FlightState next = state;
    const float speed = std::max(speedCurve.Evaluate(state.flown), MIN_FLIGHT_SPEED);
    next.position = Engine::Vector3::MoveTowards(state.position, flight.target, speed * dt);
    // Replaces the height MoveTowards produced. While the helicopter is off the target's height,
    // part of the step's length goes into that discarded height, so the horizontal gain is a
    // little under speed * dt.
    next.position.y = heightCurve.Evaluate(state.flown) + flight.startingHeight;

    Engine::Vector3 aim = flight.dropForward;
    if (state.flown < ROTATE_TO_SPLINE_TIME) {
        // Still on the take-off point there is no direction yet: keep facing.
        const Engine::Vector3 away = next.position - flight.start;
        aim = away.magnitude() > MIN_DIRECTION ? away.normalized() : state.forward;
    }
    // The blend weight is the frame time: a frame of 0.02 s turns the heading 2% of the way to the
    // aim. The clamp stops a frame longer than a second from overshooting.
    const Engine::Vector3 forward =
        Engine::Vector3::Lerp(state.forward, aim, Engine::Mathf::Clamp01(dt));
    // Blending two opposite headings can cancel out to almost nothing; the previous heading is
    // then kept.
    if (Finite(forward) && forward.magnitude() > MIN_DIRECTION) next.forward = forward;

    next.flown = Flown(flight, next.position);
    return next;
}

Engine::Routine HelicopterMovement::FlyToDropPoint() {
    CarPlayer* car = m_playersCar.Get();
    ChaseLevel* level = m_chaseLvl.Get();
    if (!car || !level) {
        Platform::Log::Warning("chase",
                               "HelicopterMovement: the car or the chase level went "
                               "away before take-off; nothing is flown");
        // Released here because Land, which otherwise does it, is not reached on this path.
        m_busy = false;
        co_return;
    }
    m_playing = true;
    m_trackPosition = car->Position();
    car->AttachToTransform(m_attachPoint->transform());

    Flight flight;
    flight.start = transform().position();
    flight.target = level->HelicopterDropPoint();
    // Levels the target with the take-off point, so Land ends at the height at which the car was
    // picked up, whatever the height curve gives at its end.
    flight.target.y = flight.start.y;
    flight.dropForward = level->HelicopterDropPointForward();
    flight.startingHeight = m_startingHeight;
    const Engine::AnimationCurve speedCurve = GameplayConfig::Current().speedCurve;

    // Starts at a share of 0, or at 1 when the drop point is straight above or below; the loop is
    // then skipped and the car is set down at once.
    FlightState state{flight.start, transform().forward(), Flown(flight, flight.start)};
    m_flown = state.flown;
    // Ends just short of the target and leaves the rest to Land: on a flight of 500, about the
    // last 0.5 is a jump.
    while (state.flown <= SNAP_TO_TARGET_PERCENTAGE) {
        state = Step(flight, state, speedCurve, m_heightCurve, Engine::Time::deltaTime());
        transform().SetPosition(state.position);
        transform().SetForward(state.forward);
        m_flown = state.flown;
        // No wait after the last step, so Land runs in the same frame.
        if (state.flown <= SNAP_TO_TARGET_PERCENTAGE) co_await Engine::NextFrame{};
    }
    Land(flight.target);
}

// The helicopter is put on the target before the car is released, so the car is let go at the
// final place. m_busy is cleared last, so a skip raised from within these calls is still ignored.
void HelicopterMovement::Land(const Engine::Vector3& target) {
    m_playing = false;
    m_hapticsTimer = 0.0f;
    transform().SetPosition(target);
    if (CarPlayer* car = m_playersCar.Get()) car->FinishSkipDrivingMinigame();
    if (CameraManager::Exist()) CameraManager::Instance()->UseDrivingMinigameCamera();
    m_busy = false;
}
