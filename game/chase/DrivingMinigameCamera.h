#pragma once

#include "game/chase/CameraParams.h"
#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <vector>

class CarPlayer;
namespace Engine {
class VirtualCamera;
}

// The chase's driving camera: after every frame it looks at a point of the
// player's lane a little ahead of the car and sits behind and above it along
// the direction the road runs further on, smoothed so that it keeps close to
// that direction, lifted over slopes and eased forward while the player
// accelerates; in the interior view it sits at the driver's eye point. It
// moves its own object, whose virtual camera the camera manager makes live.
// Angles are radians except the fixed placement's yaw and pitch (degrees).
//
// Life cycle, as Engine::Component, and:
//   OnCreate      subscribes to GameStarted, AcceleratorIsDownEvent and
//                 LevelGeneratedEvent and binds itself to the camera manager;
//   OnFirstFrame  direction π, the current mode's parameters;
//   OnLateUpdate  look points, placement, forward shift (while following);
//   OnDestroy     unsubscribes.
class DrivingMinigameCamera final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "DrivingMinigameCamera";
    static void RegisterType();

    enum CameraMode : std::int32_t { FIXED = 0, DRIFT = 1, INTERNAL = 2 };

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

    // The mode and its entry of the per-mode parameters (defaults when the
    // list has none for it).
    void SetCameraMode(CameraMode mode);
    CameraMode cameraMode() const { return m_cameraMode; }
    // The car followed (the player car sets it at its start).
    void SetCar(CarPlayer* car);
    void SetTarget(CarPlayer* car) { SetCar(car); }
    CarPlayer* car() const { return m_car.Get(); }

    Engine::VirtualCamera* virtualCamera() const { return m_virtualCamera.Get(); }

    // Read by tests and tools.
    const Engine::Vector3& lookAtTarget() const { return m_lookAtTarget; }
    const Engine::Vector3& lookAheadTarget() const { return m_lookAheadTarget; }
    float cameraDirection() const { return m_cameraDirection; }
    float elevationAngle() const { return m_elevationAngle; }
    float horizontalOffset() const { return m_horizontalOffset; }
    bool forcedInitialPosition() const { return m_forcedInitialPosition; }
    bool canFollow() const { return m_canFollow; }
    const CameraParams& currentParams() const { return m_currentParams; }
    std::vector<CameraParams>& cameraParams() { return m_cameraParams; }

    // The fixed placement (degrees, degrees, length).
    void SetFixedPlacement(float yaw, float pitch, float distance);
    void SetDefaultHorizontalOffset(float offset) { m_defaultHorizontalOffset = offset; }

    // The elevation target of the drift placement for a car gradient (before
    // smoothing): atan(−gradient) plus the margin above the road, and outside
    // the interior view never below the default elevation.
    static float ElevationTarget(float gradient, const CameraParams& params, CameraMode mode);
    // The direction eased to within the angle range of the road's direction
    // (one smoothing step with velocity 0).
    static float KeepCameraDirectionCloseToTrainDirection(float direction, float roadDirection,
                                                          const CameraParams& params,
                                                          float deltaTime);

private:
    void GameStarted();
    void AcceleratorIsDown(bool down);
    void LevelGenerated();
    Engine::Routine StopFollowingAfter(float seconds);

    void UpdateLookPoints(CarPlayer& car);
    void FixedPlacement(CarPlayer& car);
    void DriftPlacement(CarPlayer& car, float deltaTime);
    void ForwardShift(CarPlayer& car, float deltaTime);

    CameraMode m_cameraMode = DRIFT;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_distance = 0.0f;
    float m_onInputLerpSpeed = 2.0f;
    float m_defaultLerpSpeed = 0.5f;
    float m_defaultHorizontalOffset = 0.0f;
    float m_onInputHorizontalOffset = 10.0f;
    std::vector<CameraParams> m_cameraParams;
    Engine::Ref<CarPlayer> m_car;
    Engine::Vector3 m_lookAtTarget;
    Engine::Vector3 m_lookAheadTarget;
    float m_cameraDirection = 3.14159265358979323846f;
    float m_elevationAngle = 0.0f;
    float m_horizontalOffset = 0.0f;
    bool m_forcedInitialPosition = false;
    bool m_accelerating = false;
    bool m_canFollow = true;
    CameraParams m_currentParams;
    Engine::Vector3 offsetLerp;
    // The template's; else the one on this object.
    Engine::Ref<Engine::VirtualCamera> m_virtualCamera;
};

template <>
struct Engine::EnumNames<DrivingMinigameCamera::CameraMode> {
    static constexpr EnumName<DrivingMinigameCamera::CameraMode> NAMES[] = {
        {"FIXED", DrivingMinigameCamera::FIXED},
        {"DRIFT", DrivingMinigameCamera::DRIFT},
        {"INTERNAL", DrivingMinigameCamera::INTERNAL}};
};
