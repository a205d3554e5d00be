#pragma once

#include "platform/device/PluginCallError.h"

#include <memory>
#include <string>

namespace Platform {

// Stand-in for the permissions class of the device-settings plug-in package:
// a handle as DeviceLocation's, answering from the profile's runtime
// permissions, recorded as "DevicePermissions[.<method>]" and failing as the
// profile says.
class DevicePermissions {
    struct Token {};

public:
    static constexpr const char* CLASS_NAME = "DevicePermissions";

    static std::shared_ptr<const DevicePermissions> Open();
    explicit DevicePermissions(Token) {}

    bool CheckPermission(const std::string& permission) const;
    void RequestPermission(const std::string& permission) const;
};

}  // namespace Platform
