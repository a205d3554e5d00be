#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The platform's runtime permissions ("android.permission.WRITE_EXTERNAL_STORAGE").
// A desktop holds every permission unless a test says otherwise; requests are
// recorded and never answered.
class Permissions {
public:
    static bool HasUserAuthorizedPermission(std::string_view permission);
    static void RequestUserPermission(std::string_view permission);

    // Test script.
    static void SetGranted(std::string_view permission, bool granted);
    static std::vector<std::string> Requests();
    static void Reset();
};

}  // namespace Platform
