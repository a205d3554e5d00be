#include "game/chase/CameraManager.h"

#include "game/chase/DrivingMinigameCamera.h"
#include "game/flow/GameplayEvents.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

void CameraManager::RegisterType() {
    Engine::ComponentRegistry::Register<CameraManager>(TYPE_NAME);
}

void CameraManager::Init() {
    m_currentCamera = m_drivingMinigameCamera;
    if (m_drivingMinigameCamera) UseCamera(m_drivingMinigameCamera.Get());
    // Kept for the process, as the singleton is; a later instance subscribes
    // again, so the handle keeps a destroyed one from answering.
    Engine::Ref<CameraManager> self(this);
    GameplayEvents::RestartedDrivingMinigameEvent.Subscribe(
        ZBCore::Events::SubscriberId::Key(this), [self] {
            if (CameraManager* manager = self.Get()) manager->RestartedDrivingMinigameEvent();
        });
    GameplayEvents::UseDrivingMinigameCameraEvent.Subscribe(
        ZBCore::Events::SubscriberId::Key(this), [self] {
            if (CameraManager* manager = self.Get()) manager->UseDrivingMinigameCamera();
        });
}

void CameraManager::RestartedDrivingMinigameEvent() {
    UseDrivingMinigameCamera();
}

void CameraManager::UseCamera(Engine::VirtualCamera* camera) {
    if (!camera) {
        Platform::Log::Warning("CameraManager", "asked to use no camera; keeping the current one");
        return;
    }
    if (Engine::VirtualCamera* current = m_currentCamera.Get())
        current->SetPriority(INACTIVE_PRIORITY);
    m_currentCamera = camera;
    camera->SetPriority(ACTIVE_PRIORITY);
}

void CameraManager::UseDrivingMinigameCamera() {
    UseCamera(m_drivingMinigameCamera.Get());
}

void CameraManager::BindDrivingCamera(DrivingMinigameCamera& controller,
                                      Engine::VirtualCamera* camera) {
    // Filming through the old driving camera, or through one that went with
    // its scene: the new one takes over.
    const bool filmingDriving = !m_currentCamera || m_currentCamera == m_drivingMinigameCamera;
    m_drivingMinigameCameraController = &controller;
    m_drivingMinigameCamera = camera;
    if (filmingDriving && camera) UseCamera(camera);
}
