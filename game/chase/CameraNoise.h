#pragma once

#include "platform/engine/Ref.h"

namespace Engine {
class VirtualCamera;
class VirtualCameraNoise;
}  // namespace Engine

// Shakes a virtual camera for a while: its noise stage keeps the gains the
// scene gave it, but they are held at 0 except while a timer runs. Not a
// component: its owner calls Update every frame.
class CameraNoise {
public:
    // Finds the camera's noise stage (on the camera's object), remembers its
    // gains and sets both to 0. A camera without one shakes nothing.
    explicit CameraNoise(Engine::VirtualCamera* camera);

    Engine::VirtualCamera* Camera() const { return m_camera.Get(); }
    // While the timer runs it counts down by the frame's time and the gains
    // are the remembered ones; after that both are 0.
    void Update();
    void AddNoise(float seconds) { m_timer = seconds; }

    float timer() const { return m_timer; }

private:
    float m_timer = 0.0f;
    Engine::Ref<Engine::VirtualCameraNoise> m_noiseComponent;
    Engine::Ref<Engine::VirtualCamera> m_camera;
    float m_frequency = 0.0f;
    float m_amplitude = 0.0f;
};
