#pragma once

#include <string>

namespace Platform {

// The phone's runtime permissions ("android.permission.WRITE_EXTERNAL_STORAGE"):
// whether the user granted one, and the system dialog that asks. Answers from
// the device profile's grantedPermissions. Checks and requests are recorded
// in Device::Calls; a request grants the permission when the profile's
// grantOnRequest is set (the system never reads the answer directly).
class RuntimePermissions {
public:
    static constexpr const char* CLASS_NAME = "RuntimePermissions";

    static bool HasUserAuthorizedPermission(const std::string& permission);
    static void RequestUserPermission(const std::string& permission);
};

}  // namespace Platform
