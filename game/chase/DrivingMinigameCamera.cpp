/*
 * Moves the driving camera in the late update, after the frame's ordinary updates. Each frame it
 * finds two look points on the track from the car's position, places the camera by fixed angles or
 * by drifting behind the road's direction, and then pushes it along the car's forward axis. Events
 * supply the accelerator state and decide whether it follows at all. Drift eases from the angles
 * and offset of the frame before, except that the first placement after a new level takes its
 * angles straight from the road.
 */
#include "game/chase/DrivingMinigameCamera.h"

#include "core/Zembra.h"
#include "game/chase/CameraManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "settings/GameSettings.h"

#include <algorithm>
#include <cmath>

using Engine::Mathf;
using Engine::Vector3;

namespace {

constexpr float PI = Mathf::PI;
// How fast the drift placement's offset follows its target (per second).
constexpr float OFFSET_LERP_SPEED = 8.0f;

// Absent settings count as normal driving.
bool SkipDrivingGame() {
    const auto settings = Zembra::GetGameSettings();
    return settings && settings->gameplaySettings && settings->gameplaySettings->skipDrivingGame;
}

// The road the chase is driven on: the current chase level's, else the
// car's own (a chase scene built without the game flow).
const ZBGameplay::Spline* TrackSpline(const CarPlayer& car) {
    if (GameManager::Exist()) {
        if (const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel()) {
            if (const ZBGameplay::Spline* spline = level->TrackSpline()) return spline;
        }
    }
    return car.TrackSpline();
}

}  // namespace

void DrivingMinigameCamera::RegisterType() {
    Engine::ComponentRegistry::Register<DrivingMinigameCamera>(TYPE_NAME)
        .Field("m_cameraMode", &DrivingMinigameCamera::m_cameraMode)
        .Field("m_yaw", &DrivingMinigameCamera::m_yaw)
        .Field("m_pitch", &DrivingMinigameCamera::m_pitch)
        .Field("m_distance", &DrivingMinigameCamera::m_distance)
        .Field("m_onInputLerpSpeed", &DrivingMinigameCamera::m_onInputLerpSpeed)
        .Field("m_defaultLerpSpeed", &DrivingMinigameCamera::m_defaultLerpSpeed)
        .Field("m_defaultHorizontalOffset", &DrivingMinigameCamera::m_defaultHorizontalOffset)
        .Field("m_onInputHorizontalOffset", &DrivingMinigameCamera::m_onInputHorizontalOffset)
        .Field("m_cameraParams", &DrivingMinigameCamera::m_cameraParams)
        .Field("m_virtualCamera", &DrivingMinigameCamera::m_virtualCamera);
}

void DrivingMinigameCamera::OnCreate() {
    GameplayEvents::GameStarted.Subscribe(this, &DrivingMinigameCamera::GameStarted);
    GameplayEvents::AcceleratorIsDownEvent.Subscribe(this,
                                                     &DrivingMinigameCamera::AcceleratorIsDown);
    GameplayEvents::LevelGeneratedEvent.Subscribe(this, &DrivingMinigameCamera::LevelGenerated);
    // A camera assigned through the registered field wins over one on the same object. This must
    // come before the binding below, which hands the result to the manager.
    if (!m_virtualCamera) m_virtualCamera = GetComponent<Engine::VirtualCamera>();
    if (CameraManager* manager = CameraManager::Instance())
        manager->BindDrivingCamera(*this, m_virtualCamera.Get());
}

// Undoes each subscription made in OnCreate, so the events do not call a destroyed camera.
void DrivingMinigameCamera::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this, &DrivingMinigameCamera::GameStarted);
    GameplayEvents::AcceleratorIsDownEvent.Unsubscribe(this,
                                                       &DrivingMinigameCamera::AcceleratorIsDown);
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(this, &DrivingMinigameCamera::LevelGenerated);
}

void DrivingMinigameCamera::OnFirstFrame() {
    // The same angle as the −π that DriftPlacement works out for a road along +z.
    m_cameraDirection = PI;
    SetCameraMode(m_cameraMode);
}

// The parameters are copied, so later changes to the list take effect only when a mode is set
// again. When the list has no entry for the mode, the mode itself is still kept and only the
// parameters fall back.
void DrivingMinigameCamera::SetCameraMode(CameraMode mode) {
    m_cameraMode = mode;
    const auto index = static_cast<std::size_t>(mode);
    if (mode >= 0 && index < m_cameraParams.size()) {
        m_currentParams = m_cameraParams[index];
    } else {
        Platform::Log::Warning("DrivingMinigameCamera",
                               "{} has no camera parameters for mode {}; using the defaults",
                               name(), static_cast<int>(mode));
        m_currentParams = CameraParams{};
    }
}

void DrivingMinigameCamera::SetCar(CarPlayer* car) {
    m_car = car;
}

// Yaw and pitch are in degrees; FixedPlacement converts them on use.
void DrivingMinigameCamera::SetFixedPlacement(float yaw, float pitch, float distance) {
    m_yaw = yaw;
    m_pitch = pitch;
    m_distance = distance;
}

// Matters only in auto-drive. When the delay ends, OnLateUpdate returns at once and the camera
// stays put until LevelGenerated lets it follow again.
void DrivingMinigameCamera::GameStarted() {
    if (!SkipDrivingGame()) return;
    // The car drives on out of view while the camera stays.
    StartRoutine(
        ZBGameplay::CoroutineUtils::Delay(GameplayConfig::Current().SkipDrivingAutoDriveDuration,
                                          [self = Engine::Ref<DrivingMinigameCamera>(this)] {
                                              // Looked up when the delay ends, since the camera
                                              // may have been destroyed in the meantime.
                                              if (DrivingMinigameCamera* camera = self.Get())
                                                  camera->m_canFollow = false;
                                          }));
}

void DrivingMinigameCamera::AcceleratorIsDown(bool down) {
    m_accelerating = down;
}

// Clearing the flag makes the next drift placement skip the easing of its angles; otherwise the
// camera would swing over from where the previous level left it.
void DrivingMinigameCamera::LevelGenerated() {
    m_forcedInitialPosition = false;
    m_canFollow = true;
}

void DrivingMinigameCamera::OnLateUpdate() {
    if (!m_canFollow) return;
    CarPlayer* car = m_car.Get();
    const float dt = Engine::Time::deltaTime();
    // Comes first because DriftPlacement takes both its aim and the road's direction from these
    // points.
    if (car) UpdateLookPoints(*car);
    if (!car) return;  // every placement follows the car
    if (m_cameraMode == FIXED) {
        FixedPlacement(*car);
    } else {
        DriftPlacement(*car, dt);
    }
    // Has to follow a placement, which sets the position afresh; without one the shift would add
    // up frame after frame.
    ForwardShift(*car, dt);
}

// With the car at 100, a look-at offset of 5 and a look-ahead offset of 20, the points lie at
// track distances 105 and 125. Both are raised along the track's own up axis, not the world's.
// Without a spline the previous points remain.
void DrivingMinigameCamera::UpdateLookPoints(CarPlayer& car) {
    const ZBGameplay::Spline* spline = TrackSpline(car);
    if (!spline) return;
    const ZBGameplay::SplineArcLength& track = ZBGameplay::SplineArcLength::Of(*spline);
    const float distance = car.Position() + m_currentParams.m_lookAtOffset;
    const float tf1 = track.DistanceToTF(distance);
    const float tf2 = track.DistanceToTF(distance + m_currentParams.m_lookAheadOffset);
    m_lookAtTarget = car.PositionFromTF(tf1) + track.Up(tf1) * m_currentParams.m_lookAtHeight;
    m_lookAheadTarget = car.PositionFromTF(tf2) + track.Up(tf2) * m_currentParams.m_lookAtHeight;
}

// The angles are measured in world axes, so the camera does not swing round when the car turns,
// and its rotation is left alone. Height uses the tangent, so the distance is not the
// straight-line one: pitch 45 and distance 10 put the camera about 7.07 out and 10 up.
void DrivingMinigameCamera::FixedPlacement(CarPlayer& car) {
    const float yaw = m_yaw * Mathf::Deg2Rad;
    const float pitch = m_pitch * Mathf::Deg2Rad;
    const Vector3 offset(std::cos(pitch) * std::sin(yaw), std::tan(pitch),
                         std::cos(pitch) * std::cos(yaw));
    transform().SetPosition(car.transform().position() + offset * m_distance);
}

// Works in radians, with the gradient as rise over run. For a gradient of 0.1, a minimum angle of
// 0.3 and a default of 0.25, the slope gives about 0.2: the interior view uses that, while other
// modes are held up at 0.25.
float DrivingMinigameCamera::ElevationTarget(float gradient, const CameraParams& params,
                                             CameraMode mode) {
    const float elevation = std::atan(-gradient) + params.m_minElevationAngleAboveTrack;
    return mode == INTERNAL ? elevation : std::max(elevation, params.m_defaultElevationAngle);
}

float DrivingMinigameCamera::KeepCameraDirectionCloseToTrainDirection(float direction,
                                                                      float roadDirection,
                                                                      const CameraParams& params,
                                                                      float deltaTime) {
    // The difference is wrapped to the short way round: direction 3.0 against road -3.0 gives 6.0,
    // which becomes about -0.28. At most one turn is taken off or added.
    float delta = direction - roadDirection;
    if (delta > PI) delta -= 2.0f * PI;
    if (delta < -PI) delta += 2.0f * PI;
    // Starts at zero in each call, so the damping carries no momentum between frames. A difference
    // within the range passes unchanged, which lets the camera lag in a bend; beyond it, say 0.8
    // with a range of 0.5, it is eased back towards the nearer limit.
    float velocity = 0.0f;
    if (delta > params.m_angleRange) {
        delta =
            Mathf::SmoothDamp(delta, params.m_angleRange, velocity, params.m_limitDamp, deltaTime);
    } else if (delta < -params.m_angleRange) {
        delta =
            Mathf::SmoothDamp(delta, -params.m_angleRange, velocity, params.m_limitDamp, deltaTime);
    }
    return delta + roadDirection;
}

void DrivingMinigameCamera::DriftPlacement(CarPlayer& car, float deltaTime) {
    const CameraParams& params = m_currentParams;
    float elevation = ElevationTarget(car.TrackGradient(), params, m_cameraMode);
    // The interior view takes the slope's angle at once; the others ease towards it, except on the
    // first placement, when there is no earlier angle to start from.
    if (m_cameraMode != INTERNAL && m_forcedInitialPosition) {
        float velocity = 0.0f;
        elevation = Mathf::SmoothDampAngleRadians(m_elevationAngle, elevation, velocity,
                                                  params.m_elevationLimitDamp, deltaTime);
    }
    m_elevationAngle = elevation;

    const Vector3 carForward = car.transform().forward();
    // Same convention as the road's angle below: a car facing +z gives −π/2, and taking off
    // another π/2 gives −π.
    const float carAngle = std::atan2(-carForward.z, carForward.x);
    const Vector3 road = m_lookAheadTarget - m_lookAtTarget;
    // A road along +z gives −π: the camera sits behind the look-at point.
    float direction = std::atan2(-road.z, road.x) - PI / 2.0f;
    if (m_forcedInitialPosition) {
        // Without a look-ahead offset the two look points coincide and give no direction, so the
        // car's heading is used.
        const float roadDirection =
            params.m_lookAheadOffset == 0.0f ? carAngle - PI / 2.0f : direction;
        direction = KeepCameraDirectionCloseToTrainDirection(m_cameraDirection, roadDirection,
                                                             params, deltaTime);
    }
    m_cameraDirection = direction;

    // With elevation 0, a full distance of 10 and a road along +x, the direction is −π/2 and the
    // offset is 10 units along -x, behind the look-at point.
    const Vector3 offset = Vector3(std::cos(elevation) * std::sin(direction),
                                   std::tan(elevation) * params.m_cameraHeight,
                                   std::cos(elevation) * std::cos(direction)) *
                           params.m_fullDistanceFromTarget;
    // At 60 frames a second each frame closes about 13% of the gap. It is kept up in the interior
    // view as well, so a change to an exterior mode starts from a recent offset.
    offsetLerp = Vector3::Lerp(offsetLerp, offset, deltaTime * OFFSET_LERP_SPEED);

    Engine::Transform& self = transform();
    if (m_cameraMode == INTERNAL) {
        const Engine::GameObject* eyePoint = car.InternalCameraPos();
        const Vector3 eye =
            eyePoint ? eyePoint->transform().position() : car.transform().position();
        self.SetPosition(eye);
        // Aiming opposite to the offset makes the eye look along the road. The offset is used here
        // without the easing of offsetLerp.
        self.LookAt(eye - offset);
    } else {
        self.SetPosition(m_lookAtTarget + offsetLerp);
        self.LookAt(m_lookAtTarget);
    }
    m_forcedInitialPosition = true;
}

// The offset runs along the car's forward axis despite its name, with separate targets and rates
// for the button held and released. The camera has already been aimed by then, so the shift moves
// it without turning it.
void DrivingMinigameCamera::ForwardShift(CarPlayer& car, float deltaTime) {
    const float target = m_accelerating ? m_onInputHorizontalOffset : m_defaultHorizontalOffset;
    const float rate = m_accelerating ? m_onInputLerpSpeed : m_defaultLerpSpeed;
    m_horizontalOffset = Mathf::Lerp(m_horizontalOffset, target, deltaTime * rate);
    Engine::Transform& self = transform();
    self.SetPosition(self.position() + car.transform().forward() * m_horizontalOffset);
}
