#pragma once

#include <string_view>

namespace Platform {

// The phone's runtime permissions ("android.permission.WRITE_EXTERNAL_STORAGE"):
// whether the user granted one, and the system dialog that asks. Answers from
// the device profile's grantedPermissions. Checks and requests are recorded
// in Device::Calls as "Permissions.<method>"; a request grants the permission
// when the profile's grantOnRequest is set (the system never reads the
// answer directly).
class Permissions {
public:
    static constexpr const char* CLASS_NAME = "Permissions";

    static bool HasUserAuthorizedPermission(std::string_view permission);
    static void RequestUserPermission(std::string_view permission);
};

}  // namespace Platform
