/*
 * Registers the manager with the engine's component registry under its TYPE_NAME.
 */
#include "core/Utils/DeviceSettingsManager.h"

#include "platform/engine/ComponentRegistry.h"

namespace ZBCore::Utils {

void DeviceSettingsManager::RegisterType() {
    Engine::ComponentRegistry::Register<DeviceSettingsManager>(TYPE_NAME);
}

}  // namespace ZBCore::Utils
