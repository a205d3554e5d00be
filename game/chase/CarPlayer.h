#pragma once

#include "game/chase/Car.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <string>
#include <vector>

namespace Engine {
class Animator;
}

class CameraManager;
class CarAI;
class PlayerCrashCamera;

// The player's police car. The player's only control is the accelerate
// button: each frame the speed model turns it (with the slope, friction and
// the car ahead) into the car's speed, and each physics step the car checks
// for an off-track car in front and moves along the track. Trigger contacts
// end the chase ("EndOfLevel": the finishing sequence, then LevelComplete)
// or crash the car ("AICar" of another road). It also carries the equipped
// body and the attach/detach steps of the helicopter skip.
//
// Life cycle: OnCreate subscribes to the hub (after the base), OnDestroy
// unsubscribes; OnFirstFrame sets the car up; OnUpdate runs the speed model
// and the steering wheel, OnFixedUpdate the physics step, both only after
// GameStarted (or at once after a crash restart). Main thread only.
class CarPlayer final : public Car {
public:
    static constexpr const char* TYPE_NAME = "CarPlayer";
    static void RegisterType();

    enum class ViewPosition { EXTERNAL = 0, INTERNAL = 1 };
    enum class State { DRIVING = 0, END_SEQUENCE = 1 };

    static constexpr float SIREN_RANGE = 50.0f;
    static constexpr float SIREN_1_POWER = 10000.0f;
    static constexpr float SIREN_2_POWER = 5.0f;
    static constexpr float STEERING_WHEEL_SENSITIVITY = 30.0f;
    static constexpr float STEERING_WHEEL_SMOOTH = 0.2f;
    static constexpr float TO_PLAYER_DOT_RANGE = 0.9f;
    static constexpr float PULL_OVER_DIST = 15.0f;
    static constexpr float OBSTACLE_CAST_RADIUS = 2.0f;
    static constexpr int CRASH_HAPTIC_PULSES = 15;
    static constexpr float CRASH_HAPTIC_INTERVAL = 0.1f;
    static constexpr const char* ANIM_EXTERIOR_FINISH = "FinishingSequence";
    static constexpr const char* ANIM_INTERIOR_FINISH = "FinishingSequenceInternal";
    // Played on the siren animator: idle lights, then the flashing of siren 1.
    static constexpr const char* ANIM_SIREN_ACTIVE = "Active";
    static constexpr const char* ANIM_SIREN_FLASH = "FlashLights";
    // Played on the warning-text animator of the current view.
    static constexpr const char* ANIM_WARNING_TEXT = "WarningText";
    static constexpr const char* DEFAULT_BODY_TEMPLATE = "prefabs/PoliceCar-Default";
    // The template of the equipped body upgrade; the default without one.
    static std::string EquippedBodyTemplate();

    void OnCreate() override;
    void OnDestroy() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void GameplayEvents_StartedSkipDrivingMinigameEvent() override;

    Engine::Vector3 HelicopterStartPoint() const;
    void PlaySiren1(bool active);
    void PlaySiren2(bool active);
    // The interior camera's eye point; null when the template has none.
    Engine::GameObject* InternalCameraPos() const { return m_internalCameraPosition.Get(); }
    // Hangs the car under t (the helicopter): kinematic, collider off, no
    // track movement.
    void AttachToTransform(Engine::Transform& t);
    // Stops the car for the helicopter's pick-up, even against the car's
    // own skip handler, until FinishSkipDrivingMinigame.
    void StartSkipDrivingMinigame();
    // Sets the car down at the track point nearest the chase's drop point.
    void FinishSkipDrivingMinigame();
    // A heavy burst of 15 pulses 0.1 s apart (for an animation event).
    void DoHaptics();

    ViewPosition viewPosition() const { return m_viewPosition; }
    State state() const { return m_state; }
    bool GameHasStarted() const { return m_gameStarted; }
    bool PressingAccelerate() const { return m_pressingAccelerate; }
    bool PlayingSiren1() const { return m_playingSiren1; }
    bool PlayingSiren2() const { return m_playingSiren2; }
    bool AttachedToHelicopter() const { return m_attachedToHelicopter; }
    bool AwaitingHelicopter() const { return m_awaitingHelicopter; }
    float SteeringWheelAngle() const { return m_steeringWheelAngle; }
    Engine::GameObject* ExternalGeometry() const { return m_externalGeometry.Get(); }
    Engine::Animator* SirenAnimator() const { return m_sirenAnimator.Get(); }
    Engine::Animator* WarningTextAnimator() const { return m_warningTextAnimator.Get(); }
    Engine::Animator* WarningTextAnimatorInterior() const {
        return m_warningTextAnimatorInterior.Get();
    }

    // One frame of the speed model, from the speed before it: the slope's
    // pull a, thrust, friction, the car ahead and the roll-back stop.
    struct SpeedInputs {
        float speed = 0.0f;
        float gradient = 0.0f;
        float gravityY = -9.81f;
        float gravityMultiplier = 1.0f;
        bool thrusting = false;
        float power = 1.0f;
        float minAccelerationWhenThrusting = 1.0f;
        float friction = 0.2f;
        float minFriction = 3.0f;
        // Distance to the car ahead and its speed; no car: infinite.
        float aheadDistance = 0.0f;
        float aheadSpeed = 0.0f;
        float stoppingDistance = 10.0f;
        bool behindStart = false;
        float dt = 0.0f;
    };
    static float SpeedStep(const SpeedInputs& in);
    // The car's own tuning in a step's inputs (the rest at their defaults):
    // what a look-ahead steps the car's speed with.
    SpeedInputs TunedSpeedInputs() const;
    // Coasting's factor on the speed per physics step.
    float Deceleration() const { return m_deceleration; }
    // Whether the speed model thrusts this frame.
    bool Thrusting() const;

private:
    void GameplayEvents_AcceleratorIsDownEvent(bool down);
    void GameplayEvents_GameStarted();
    void BuildEquippedBody();
    void BodyReplaced(Engine::GameObject* old, Engine::GameObject* replacement);
    void SpeedModel(float dt);
    void UpdateSteeringWheel(float dt);
    // The off-track car in front the player must not drive through, or null.
    CarAI* ObstacleAhead() const;
    void ReachedEndOfLevel();
    void CrashInto(Engine::Collider& other, Car& otherCar);

    std::vector<Engine::Ref<Engine::GameObject>> m_sirens1;
    std::vector<Engine::Ref<Engine::GameObject>> m_sirens2;
    Engine::Ref<Engine::GameObject> m_internalCameraPosition;
    ViewPosition m_viewPosition = ViewPosition::EXTERNAL;
    Engine::Ref<Engine::GameObject> m_internalGeometry;
    Engine::Ref<Engine::GameObject> m_externalGeometry;
    Engine::Ref<Engine::GameObject> m_steeringWheel;
    Engine::Ref<Engine::GameObject> m_helicopterStartTransform;
    Engine::Ref<Engine::Animator> m_sirenAnimator;
    Engine::Ref<Engine::Animator> m_warningTextAnimator;
    Engine::Ref<Engine::Animator> m_warningTextAnimatorInterior;
    Engine::Ref<PlayerCrashCamera> m_crashCamera;
    bool m_gameStarted = false;
    bool m_pressingAccelerate = false;
    bool m_playingSiren1 = false;
    bool m_playingSiren2 = false;
    bool m_attachedToHelicopter = false;
    // From the helicopter's pick-up until it sets the car down.
    bool m_awaitingHelicopter = false;
    State m_state = State::DRIVING;
    float m_steeringWheelAngle = 0.0f;
    float m_steeringWheelVel = 0.0f;
    Engine::Ref<CameraManager> m_camManagerRef;
    // The parent's object before the helicopter attach (null: the scene root).
    Engine::Ref<Engine::GameObject> m_previousParent;
};

template <>
struct Engine::EnumNames<CarPlayer::ViewPosition> {
    static constexpr EnumName<CarPlayer::ViewPosition> NAMES[] = {
        {"EXTERNAL", CarPlayer::ViewPosition::EXTERNAL},
        {"INTERNAL", CarPlayer::ViewPosition::INTERNAL}};
};

template <>
struct Engine::EnumNames<CarPlayer::State> {
    static constexpr EnumName<CarPlayer::State> NAMES[] = {
        {"DRIVING", CarPlayer::State::DRIVING}, {"END_SEQUENCE", CarPlayer::State::END_SEQUENCE}};
};
