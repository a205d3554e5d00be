#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Ref.h"

#include <cstdint>

class DrivingMinigameCamera;
namespace Engine {
class VirtualCamera;
}

// Chooses which virtual camera films the game: the one it uses gets the
// active priority and the one before it the inactive one, so the rig cuts
// to it. It outlives the chase scenes while the driving camera belongs to
// one, so each driving camera binds itself when created and the manager
// keeps only weak handles: after a reload it films through the new one and
// never touches the old.
//
// Life cycle, as MonoSingleton, and:
//   Init   uses the driving camera (when one is bound) and from then on
//          uses it again on every UseDrivingMinigameCameraEvent (the game
//          manager's, once a crashed chase has reloaded) and
//          RestartedDrivingMinigameEvent.
class CameraManager final : public ZBCore::Utils::MonoSingleton<CameraManager> {
public:
    static constexpr const char* TYPE_NAME = "CameraManager";
    static constexpr std::int32_t ACTIVE_PRIORITY = 1;
    static constexpr std::int32_t INACTIVE_PRIORITY = 0;
    static void RegisterType();

    // The bound driving camera, null when none (or it is gone).
    DrivingMinigameCamera* DrivingCamera() const { return m_drivingMinigameCameraController.Get(); }
    Engine::VirtualCamera* DrivingVirtualCamera() const { return m_drivingMinigameCamera.Get(); }
    Engine::VirtualCamera* CurrentCamera() const { return m_currentCamera.Get(); }

    // The current camera (if still there) drops to the inactive priority and
    // camera takes the active one. A null camera is refused (logged).
    void UseCamera(Engine::VirtualCamera* camera);
    void UseDrivingMinigameCamera();

    // Called by a driving camera when it is created. It replaces the bound
    // one; when the chase was being filmed through the old one (or through
    // nothing that is still there) the new one is used at once.
    void BindDrivingCamera(DrivingMinigameCamera& controller, Engine::VirtualCamera* camera);

protected:
    void Init() override;

private:
    void RestartedDrivingMinigameEvent();

    Engine::Ref<DrivingMinigameCamera> m_drivingMinigameCameraController;
    Engine::Ref<Engine::VirtualCamera> m_drivingMinigameCamera;
    Engine::Ref<Engine::VirtualCamera> m_currentCamera;
};
