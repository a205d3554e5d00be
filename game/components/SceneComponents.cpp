/*
 * Does the per-frame and per-event work of several small components: a press sound, an event
 * relay, a position reset, a spinning flare, a flickering light and an ad-offer counter. They
 * share no state with each other. The engine calls their hooks, and the RegisterType functions
 * bind names to the fields and methods that data may set or call.
 */
#include "game/components/SceneComponents.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Light.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

void AudioAutoButton::OnLateUpdate() {
    auto* audio = ZBCore::Ziroduzi::Audio();
    if (!audio || !audio->SFXEnabled()) return;
    ZBAudio::AudioSoundList* sounds = audio->AudioSoundList();
    if (!sounds || !sounds->AutoButton.audioClip) return;
    // Passes only in the frame the button goes down, so a control that stays selected does not
    // sound again on later frames.
    if (!Engine::Input::GetMouseButtonDown(0)) return;
    Engine::GameObject* selected = Engine::UI::EventSystem::currentSelectedGameObject();
    if (!selected || !selected->GetComponent<Engine::UI::Button>()) return;
    if (selected->CompareTag(DONT_TRIGGER_AUTO_SOUND_TAG)) return;
    // A named local, so the label is still in place while the next line starts the clip.
    const Engine::AudioSystem::StartedBy by("press " + Engine::AudioSystem::ObjectPath(*selected));
    audio->PlayOneShotSFX(&sounds->AutoButton, 1.0f, ZBAudio::AudioManager::CHANNEL_SFX, 1.0f);
}

void EventPropagator::RegisterType() {
    Engine::ComponentRegistry::Register<EventPropagator>(TYPE_NAME)
        .Field("m_event", &EventPropagator::m_event)
        .Method("PropagateEvent", &EventPropagator::PropagateEvent);
}

void EventPropagator::PropagateEvent(std::string eventName) {
    m_event.Invoke({Engine::CallArg(eventName)});
    listeners.Invoke(eventName);
}

void ExecuteOnTriggerExit::RegisterType() {
    Engine::ComponentRegistry::Register<ExecuteOnTriggerExit>(TYPE_NAME).Field(
        "m_events", &ExecuteOnTriggerExit::m_events);
}

void ResetPosition::RegisterType() {
    Engine::ComponentRegistry::Register<ResetPosition>(TYPE_NAME).Field(
        "distanceToReset", &ResetPosition::distanceToReset);
}

void ResetPosition::OnFirstFrame() {
    startPosition = transform().position();
}

void ResetPosition::OnUpdate() {
    // The limit itself counts: with the default of 5, an object exactly 5 units away is put back.
    if (Engine::Vector3::Distance(transform().position(), startPosition) >= distanceToReset)
        transform().SetPosition(startPosition);
}

void RotateFlareHolder::OnUpdate() {
    // Scaling by the frame's time keeps the speeds per second at any frame rate: with dt 0.5 the
    // first turn is 30 degrees.
    const float dt = Engine::Time::deltaTime();
    transform().Rotate(Engine::Vector3::down() * (dt * 60.0f));
    transform().Rotate(Engine::Vector3::left() * (dt * 30.0f));
    transform().Rotate(Engine::Vector3::back() * (dt * 12.0f));
}

void FlickerLight::RegisterType() {
    Engine::ComponentRegistry::Register<FlickerLight>(TYPE_NAME)
        .Field("MinLightIntensity", &FlickerLight::MinLightIntensity)
        .Field("MaxLightIntensity", &FlickerLight::MaxLightIntensity)
        .Field("AccelerateTime", &FlickerLight::AccelerateTime);
}

// The first ramp runs from the light's own intensity to the initial target of 1, so the light does
// not jump. The light is looked up here alone; without one, Step does nothing.
void FlickerLight::OnFirstFrame() {
    _lt = GetComponent<Engine::Light>();
    if (Engine::Light* light = _lt.Get()) _lastIntensity = light->intensity();
    Step(Engine::Time::fixedDeltaTime());
}

void FlickerLight::OnFixedUpdate() {
    Step(Engine::Time::fixedDeltaTime());
}

// Interpolates from _lastIntensity, the start of the ramp and not the current value, so the change
// is linear. With AccelerateTime 0.2, a ramp from 1 to 2 stands at 1.5 after 0.1 s.
void FlickerLight::Step(float deltaTime) {
    Engine::Light* light = _lt.Get();
    if (!light) return;
    _timePassed += deltaTime;
    // A zero duration reaches the target at once rather than dividing by zero.
    const float t =
        AccelerateTime > 0.0f ? std::clamp(_timePassed / AccelerateTime, 0.0f, 1.0f) : 1.0f;
    const float intensity = _lastIntensity + (_targetIntensity - _lastIntensity) * t;
    light->SetIntensity(intensity);
    // Arrival is judged by value, so a target within Tolerance of the start ends its ramp on the
    // first step.
    if (std::abs(static_cast<double>(intensity) - _targetIntensity) < Tolerance) {
        _lastIntensity = intensity;
        _targetIntensity = Engine::Random::Range(MinLightIntensity, MaxLightIntensity);
        _timePassed = 0.0f;
    }
}

void RewardAdOfferedTrigger::RegisterType() {
    Engine::ComponentRegistry::Register<RewardAdOfferedTrigger>(TYPE_NAME)
        .Field("m_triggerOnStart", &RewardAdOfferedTrigger::m_triggerOnStart)
        .Field("m_triggerOnEnable", &RewardAdOfferedTrigger::m_triggerOnEnable);
}

void RewardAdOfferedTrigger::OnFirstFrame() {
    if (m_triggerOnStart) Zembra::IncreaseRewardAdOfferedCount();
}

// Independent of the first-frame count: with both flags set, the first enabling adds one here and
// one there.
void RewardAdOfferedTrigger::OnEnable() {
    if (m_triggerOnEnable) Zembra::IncreaseRewardAdOfferedCount();
}
