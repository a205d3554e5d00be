/*
 * Records each permission call through Device::CallPlugin, then checks or answers it from the
 * profile's granted permissions; a call made to fail throws first, so nothing is granted.
 */
#include "platform/device/DevicePermissions.h"

#include "platform/device/Device.h"

namespace Platform {

std::shared_ptr<const DevicePermissions> DevicePermissions::Open() {
    Device::CallPlugin(CLASS_NAME);
    return std::make_shared<const DevicePermissions>(Token{});
}

bool DevicePermissions::CheckPermission(const std::string& permission) const {
    Device::CallPlugin(CLASS_NAME, "CheckPermission", {permission});
    return Device::HoldsPermission(permission);
}

void DevicePermissions::RequestPermission(const std::string& permission) const {
    Device::CallPlugin(CLASS_NAME, "RequestPermission", {permission});
    Device::AnswerPermissionRequest(permission);
}

}  // namespace Platform
