#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

namespace Engine {
class VirtualCamera;
}
namespace ZBGameplay {
class Spline;
}

class CarPlayer;
class ChaseLevel;

// The chase's helicopter, which carries the player's car over the rest of
// the chase when the player skips it. On the skip it settles on the car
// (one second, its own camera live halfway), lifts it, flies it to the
// chase level's drop point on the gameplay configuration's speed and height
// curves, both read by the share of the horizontal distance flown, and sets
// it down on the track there; the car then drives on by itself.
//
// Life cycle: OnCreate subscribes to the skip, OnDestroy unsubscribes;
// OnFirstFrame keeps the starting height, the height curve and the chase
// level; OnUpdate pulses haptics while flying. The pick-up and the flight
// are routines on game time. A second skip while one is under way is
// ignored. Main thread only.
class HelicopterMovement final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "HelicopterMovement";
    static void RegisterType();

    static constexpr float ONE_SECOND = 1.0f;
    static constexpr float USE_HELICOPTER_CAMERA_DELAY = 0.5f;
    static constexpr float ROTATE_TO_SPLINE_TIME = 0.75f;
    static constexpr float HAPTICS_FREQUENCY = 0.15f;
    static constexpr float SNAP_TO_TARGET_PERCENTAGE = 0.999f;
    // A speed curve that reaches 0 before the end would hover for ever.
    static constexpr float MIN_FLIGHT_SPEED = 5.0f;
    // Horizontal distances below this count as already there.
    static constexpr float MIN_FLIGHT_DISTANCE = 0.01f;

    void OnCreate() override;
    void OnDestroy() override;
    void OnFirstFrame() override;
    void OnUpdate() override;

    // The flight's fixed inputs, taken at take-off.
    struct Flight {
        Engine::Vector3 start;        // the helicopter at take-off
        Engine::Vector3 target;       // the drop point at the take-off height
        Engine::Vector3 dropForward;  // the heading it turns to near the end
        float startingHeight = 0.0f;  // base of the height curve
    };
    struct FlightState {
        Engine::Vector3 position;
        Engine::Vector3 forward;
        float flown = 0.0f;  // share of the horizontal distance flown, 0..1
    };
    // Share of the horizontal distance from start to target flown at
    // position; 1 when there is no horizontal distance to fly.
    static float Flown(const Flight& flight, const Engine::Vector3& position);
    // One frame of dt seconds of the flight.
    static FlightState Step(const Flight& flight, const FlightState& state,
                            const Engine::AnimationCurve& speedCurve,
                            const Engine::AnimationCurve& heightCurve, float dt);

    bool Playing() const { return m_playing; }
    // True from the skip until the car is set down.
    bool Busy() const { return m_busy; }
    float FlownShare() const { return m_flown; }
    Engine::VirtualCamera* Camera() const { return m_camera.Get(); }
    Engine::GameObject* AttachPoint() const { return m_attachPoint.Get(); }

private:
    void GameplayEvents_StartedSkipDrivingMinigameEvent();
    Engine::Routine PickUp();
    Engine::Routine FlyToDropPoint();
    void Land(const Engine::Vector3& target);

    Engine::Ref<Engine::VirtualCamera> m_camera;
    Engine::Ref<Engine::GameObject> m_attachPoint;
    float m_directionOffset = 0.0f;
    bool m_playing = false;
    bool m_busy = false;
    bool m_moving = false;  // the pick-up move is under way
    float m_trackPosition = 0.0f;
    float m_startingHeight = 0.0f;
    float m_hapticsTimer = 0.0f;
    float m_flown = 0.0f;
    Engine::Ref<ZBGameplay::Spline> m_spline;
    Engine::Ref<CarPlayer> m_playersCar;
    Engine::AnimationCurve m_heightCurve;
    Engine::Ref<ChaseLevel> m_chaseLvl;
};
