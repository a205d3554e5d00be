#pragma once

#include "game/chase/CameraNoise.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <memory>

namespace Engine {
class VirtualCamera;
}

// The view the chase cuts to when the player car crashes: its virtual camera
// becomes the live one and shakes for a second.
//
// Life cycle, as Engine::Component, and:
//   OnFirstFrame  builds the noise driver for its camera (gains held at 0);
//   OnUpdate      runs the noise driver.
class PlayerCrashCamera final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "PlayerCrashCamera";
    static constexpr float NOISE_DURATION = 1.0f;
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;

    Engine::VirtualCamera* Camera() const { return m_camera.Get(); }
    // Makes this the live camera (through the camera manager) and shakes it.
    void Use();
    void PlayNoise();

    const CameraNoise* noise() const { return m_noiseController.get(); }

private:
    CameraNoise& Noise();

    Engine::Ref<Engine::VirtualCamera> m_camera;  // the template's; else the one on this object
    std::unique_ptr<CameraNoise> m_noiseController;
};
