#pragma once

#include "gameplay/common/ColliderEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <string>

namespace Engine {
class Light;
}

// Small building blocks of the game's scenes and templates, each working on
// its own object.

// Plays the sound list's AutoButton clip when a press lands on a selectable
// UI control (button, toggle, slider...) that is not tagged
// DONT_TRIGGER_AUTO_SOUND_TAG, while sound effects are on. Judged after
// every frame's updates, when the event system has picked the control.
class AudioAutoButton final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "AudioAutoButton";
    static constexpr const char* DONT_TRIGGER_AUTO_SOUND_TAG = "DontTriggerAutoButtonSound";

    void OnLateUpdate() override;
};

// Lets the object's animation events reach listeners set in the inspector:
// PropagateEvent(name) calls m_event with the name.
class EventPropagator final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "EventPropagator";
    static void RegisterType();

    void PropagateEvent(std::string eventName);

    Engine::PersistentCallList m_event;
    Engine::Event<const std::string&> listeners;  // code, after the file's calls
};

// Relays the end of each trigger contact of its object, with the other collider.
class ExecuteOnTriggerExit final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ExecuteOnTriggerExit";
    static void RegisterType();

    void OnTriggerExit(Engine::Collider& other) override { m_events.Invoke(other); }

    ZBGameplay::ColliderEvent m_events;
};

// Puts its object back where it stood at its first frame once it has moved
// distanceToReset or more away.
class ResetPosition final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ResetPosition";
    static void RegisterType();

    void OnFirstFrame() override;
    void OnUpdate() override;

    float distanceToReset = 5.0f;
    Engine::Vector3 startPosition;
};

// Spins a flare in its own space: -60 degrees a second about y, then -30
// about x, then -12 about z.
class RotateFlareHolder final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "RotateFlareHolder";

    void OnUpdate() override;
};

// Moves its light's intensity toward a random target over AccelerateTime
// each physics step, drawing the next target between the bounds once there.
class FlickerLight final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "FlickerLight";
    static constexpr double Tolerance = 0.0001;
    static void RegisterType();

    void OnFirstFrame() override;
    void OnFixedUpdate() override;

    float MinLightIntensity = 0.5f;
    float MaxLightIntensity = 2.3f;
    float AccelerateTime = 0.15f;
    float targetIntensity() const { return _targetIntensity; }

private:
    void Step(float deltaTime);

    float _targetIntensity = 1.0f;
    float _lastIntensity = 1.0f;
    float _timePassed = 0.0f;
    Engine::Ref<Engine::Light> _lt;
};

// Counts one rewarded-ad offer on the analytics record: before its first
// frame and/or each time it is enabled, as set.
class RewardAdOfferedTrigger final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "RewardAdOfferedTrigger";
    static void RegisterType();

    void OnEnable() override;
    void OnFirstFrame() override;

    bool m_triggerOnStart = true;
    bool m_triggerOnEnable = false;
};
