/*
 * Cuts to the crash view and shakes it. Use makes the camera live and adds noise, PlayNoise adds
 * noise without a cut, and OnUpdate has to keep running for the shake to play out. All of them
 * reach the noise driver through Noise, which builds it on demand.
 */
#include "game/chase/PlayerCrashCamera.h"

#include "game/chase/CameraManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

void PlayerCrashCamera::RegisterType() {
    Engine::ComponentRegistry::Register<PlayerCrashCamera>(TYPE_NAME).Field(
        "m_camera", &PlayerCrashCamera::m_camera);
}

void PlayerCrashCamera::OnCreate() {
    if (!m_camera) m_camera = GetComponent<Engine::VirtualCamera>();
}

void PlayerCrashCamera::OnFirstFrame() {
    // Called only for its side effect of building the driver.
    Noise();
}

void PlayerCrashCamera::OnUpdate() {
    Noise().Update();
}

void PlayerCrashCamera::Use() {
    if (!m_camera) {
        Platform::Log::Warning("PlayerCrashCamera", "{} has no virtual camera to cut to", name());
        return;
    }
    // Without a camera manager there is no cut, but the noise is still added.
    if (CameraManager* manager = CameraManager::Instance()) manager->UseCamera(m_camera.Get());
    Noise().AddNoise(NOISE_DURATION);
}

void PlayerCrashCamera::PlayNoise() {
    Noise().AddNoise(NOISE_DURATION);
}

// Built at the first frame, or earlier when a crash comes first.
CameraNoise& PlayerCrashCamera::Noise() {
    // The driver gets the camera known at this moment, so the camera must be settled before the
    // first call.
    if (!m_noiseController) m_noiseController = std::make_unique<CameraNoise>(m_camera.Get());
    return *m_noiseController;
}
