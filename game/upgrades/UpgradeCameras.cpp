/*
 * Registers the camera list as a named field, so scene data can fill it.
 */
#include "game/upgrades/UpgradeCameras.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/engine/ComponentRegistry.h"

void UpgradeCameras::RegisterType() {
    Engine::ComponentRegistry::Register<UpgradeCameras>(TYPE_NAME).Field(
        "m_cameras", &UpgradeCameras::m_cameras);
}
