/*
 * Shakes a camera by switching its noise gains between the values read at construction and 0, as a
 * countdown runs or has ended.
 */
#include "game/chase/CameraNoise.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/camera/VirtualCameraNoise.h"
#include "platform/engine/Time.h"

CameraNoise::CameraNoise(Engine::VirtualCamera* camera) : m_camera(camera) {
    if (!camera) return;
    m_noiseComponent = camera->GetComponent<Engine::VirtualCameraNoise>();
    if (Engine::VirtualCameraNoise* noise = m_noiseComponent.Get()) {
        m_frequency = noise->frequencyGain();
        m_amplitude = noise->amplitudeGain();
        noise->SetFrequencyGain(0.0f);
        noise->SetAmplitudeGain(0.0f);
    }
}

void CameraNoise::Update() {
    Engine::VirtualCameraNoise* noise = m_noiseComponent.Get();
    // Tested before the countdown, so the frame that takes the timer to 0 or below still shakes
    // and the next call zeroes the gains.
    if (m_timer > 0.0f) {
        m_timer -= Engine::Time::deltaTime();
        if (noise) {
            noise->SetFrequencyGain(m_frequency);
            noise->SetAmplitudeGain(m_amplitude);
        }
    } else if (noise) {
        noise->SetFrequencyGain(0.0f);
        noise->SetAmplitudeGain(0.0f);
    }
}
