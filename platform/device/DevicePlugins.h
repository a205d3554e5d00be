#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace Platform {

// A plug-in call that failed on the device side: the class is missing from
// the build or the method raised. Callers that must not fail catch it.
class PluginCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stand-in for the maker's Android plug-in class of device settings. Its
// methods are static on the phone; here the handle (made once and kept by
// the caller) answers from the device profile. Every call, the handle's
// creation included, is recorded in Device::Calls as "DeviceLocation" or
// "DeviceLocation.<method>", and throws PluginCallError when the profile's
// failingCalls names it or its class.
class DeviceLocation {
public:
    static constexpr const char* CLASS_NAME = "DeviceLocation";

    static std::shared_ptr<const DeviceLocation> Open();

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

private:
    struct Token {};

public:
    explicit DeviceLocation(Token) {}
};

// Stand-in for the permissions class of the same plug-in package: answers
// from the profile's runtime permissions, recorded as above.
class DevicePermissions {
public:
    static constexpr const char* CLASS_NAME = "DevicePermissions";

    static std::shared_ptr<const DevicePermissions> Open();

    bool CheckPermission(const std::string& permission) const;
    void RequestPermission(const std::string& permission) const;

private:
    struct Token {};

public:
    explicit DevicePermissions(Token) {}
};

}  // namespace Platform
