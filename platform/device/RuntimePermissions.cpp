/*
 * Answers permission checks and carries out requests against the device profile, recording each
 * call before the profile is touched. Both methods reach grantedPermissions inside
 * Device::EditProfile.
 */
#include "platform/device/RuntimePermissions.h"

#include "platform/device/Device.h"

#include <fmt/format.h>
#include <algorithm>

namespace Platform {

namespace {

bool Holds(const DeviceProfile& p, const std::string& permission) {
    return std::find(p.grantedPermissions.begin(), p.grantedPermissions.end(), permission) !=
           p.grantedPermissions.end();
}

}  // namespace

bool RuntimePermissions::HasUserAuthorizedPermission(const std::string& permission) {
    // The operating system answers this one: it is recorded but never fails.
    Device::RecordCall(fmt::format("{}.HasUserAuthorizedPermission", CLASS_NAME), {permission});
    bool held = false;
    Device::EditProfile([&](DeviceProfile& p) { held = Holds(p, permission); });
    return held;
}

void RuntimePermissions::RequestUserPermission(const std::string& permission) {
    Device::RecordCall(fmt::format("{}.RequestUserPermission", CLASS_NAME), {permission});
    Device::EditProfile([&](DeviceProfile& p) {
        // The grant takes effect within the call, and a request that is not granted gives the
        // caller no signal. The Holds test keeps repeated requests from adding duplicates.
        if (p.grantOnRequest && !Holds(p, permission)) p.grantedPermissions.push_back(permission);
    });
}

}  // namespace Platform
