#include "platform/device/Permissions.h"

#include "platform/device/Device.h"

#include <fmt/format.h>

namespace Platform {

bool Permissions::HasUserAuthorizedPermission(std::string_view permission) {
    // The operating system answers this one: it is recorded but never fails.
    Device::RecordCall(fmt::format("{}.HasUserAuthorizedPermission", CLASS_NAME),
                       {std::string(permission)});
    return Device::HoldsPermission(permission);
}

void Permissions::RequestUserPermission(std::string_view permission) {
    Device::RecordCall(fmt::format("{}.RequestUserPermission", CLASS_NAME),
                       {std::string(permission)});
    Device::AnswerPermissionRequest(permission);
}

}  // namespace Platform
