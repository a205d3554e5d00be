#pragma once

#include "platform/device/PluginCallError.h"

#include <memory>
#include <string>

namespace Platform {

// Stand-in for the maker's Android plug-in class of device settings. Its
// methods are static on the phone; here the handle (made once and kept by
// the caller) answers from the device profile. Every call, the handle's
// creation included, is recorded in Device::Calls as "DeviceLocation" or
// "DeviceLocation.<method>", and throws PluginCallError when the profile's
// failingCalls names it or its class.
class DeviceLocation {
    struct Token {};

public:
    static constexpr const char* CLASS_NAME = "DeviceLocation";

    static std::shared_ptr<const DeviceLocation> Open();
    explicit DeviceLocation(Token) {}

    // The language setting's culture name ("en-GB", "zh-Hant-TW").
    std::string GetLanguageCode() const;
    // The region code ("GB").
    std::string GetCountry() const;
    int GetNumKeyboards() const;
    // The keyboard's language, '_' separated ("en_GB"); "" outside 0..count-1.
    std::string GetKeyboardLanguage(int index) const;
    bool CheckWriteExternalPermission() const;
    // Shows the storage-permission dialog; the profile's grantOnRequest is the answer.
    void RequestWriteExternalStoragePermission(const std::string& title, const std::string& body,
                                               const std::string& okay) const;
};

}  // namespace Platform
