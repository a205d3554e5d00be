/*
 * Implements the two plug-in handles on top of Device. Every handle method goes through Call
 * first, which records it and throws when the profile makes it fail; only then is the profile read
 * or changed through Device::EditProfile, under the device's lock. Recording and answering take
 * that lock separately, one after the other.
 */
#include "platform/device/DevicePlugins.h"

#include "platform/device/Device.h"

#include <fmt/format.h>
#include <algorithm>

namespace Platform {

namespace {

// Records the call; throws when the profile makes it fail.
void Call(const char* className, const char* method, std::vector<std::string> args = {}) {
    // A null method stands for opening the handle and records the class name alone, as in
    // "DevicePermissions".
    std::string name = method ? fmt::format("{}.{}", className, method) : std::string(className);
    if (Device::RecordCall(name, std::move(args))) {
        throw PluginCallError(fmt::format("plug-in call {} failed", name));
    }
}

// EditProfile returns nothing, so the field is copied into a local under the lock; the caller then
// works on its own copy.
template <class T>
T Answer(T DeviceProfile::*field) {
    T value{};
    Device::EditProfile([&](DeviceProfile& p) { value = p.*field; });
    return value;
}

// Takes the profile as a parameter so it can run inside an EditProfile callback, where the lock is
// already held.
bool Holds(const DeviceProfile& p, const std::string& permission) {
    return std::find(p.grantedPermissions.begin(), p.grantedPermissions.end(), permission) !=
           p.grantedPermissions.end();
}

// The "user" answers a permission dialog from the profile.
void AnswerDialog(const std::string& permission) {
    Device::EditProfile([&](DeviceProfile& p) {
        // The Holds test keeps the list free of duplicates when a permission is requested twice.
        if (p.grantOnRequest && !Holds(p, permission)) p.grantedPermissions.push_back(permission);
    });
}

}  // namespace

std::shared_ptr<const DeviceLocation> DeviceLocation::Open() {
    Call(CLASS_NAME, nullptr);
    // Reached only if the recorded call did not throw, so a failing class yields no handle.
    return std::make_shared<const DeviceLocation>(Token{});
}

std::string DeviceLocation::GetLanguageCode() const {
    Call(CLASS_NAME, "GetLanguageCode");
    return Answer(&DeviceProfile::language);
}

std::string DeviceLocation::GetCountry() const {
    Call(CLASS_NAME, "GetCountry");
    return Answer(&DeviceProfile::country);
}

int DeviceLocation::GetNumKeyboards() const {
    Call(CLASS_NAME, "GetNumKeyboards");
    return static_cast<int>(Answer(&DeviceProfile::keyboards).size());
}

std::string DeviceLocation::GetKeyboardLanguage(int index) const {
    Call(CLASS_NAME, "GetKeyboardLanguage", {std::to_string(index)});
    auto keyboards = Answer(&DeviceProfile::keyboards);
    // Tested against the copied list, so a profile change in between cannot make the index
    // invalid. One keyboard allows only index 0; 1 or -1 gives "".
    if (index < 0 || static_cast<size_t>(index) >= keyboards.size()) return "";
    return keyboards[static_cast<size_t>(index)];
}

bool DeviceLocation::CheckWriteExternalPermission() const {
    Call(CLASS_NAME, "CheckWriteExternalPermission");
    return Answer(&DeviceProfile::storagePermission);
}

void DeviceLocation::RequestWriteExternalStoragePermission(const std::string& title,
                                                           const std::string& body,
                                                           const std::string& okay) const {
    Call(CLASS_NAME, "RequestWriteExternalStoragePermission", {title, body, okay});
    Device::EditProfile([](DeviceProfile& p) {
        // Only ever sets the flag: without grantOnRequest the previous value stays.
        if (p.grantOnRequest) p.storagePermission = true;
    });
}

std::shared_ptr<const DevicePermissions> DevicePermissions::Open() {
    Call(CLASS_NAME, nullptr);
    return std::make_shared<const DevicePermissions>(Token{});
}

bool DevicePermissions::CheckPermission(const std::string& permission) const {
    Call(CLASS_NAME, "CheckPermission", {permission});
    bool held = false;
    Device::EditProfile([&](DeviceProfile& p) { held = Holds(p, permission); });
    return held;
}

void DevicePermissions::RequestPermission(const std::string& permission) const {
    // Has to come before the dialog is answered, so that a failing request grants nothing.
    Call(CLASS_NAME, "RequestPermission", {permission});
    AnswerDialog(permission);
}

}  // namespace Platform
