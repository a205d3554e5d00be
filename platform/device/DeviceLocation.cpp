/*
 * Answers device-settings calls from the profile. Each method first reports itself through
 * Device::CallPlugin, which records the call and throws if the profile makes it fail, so the
 * profile is read or changed only after a successful call.
 */
#include "platform/device/DeviceLocation.h"

#include "platform/device/Device.h"

namespace Platform {

namespace {

// Copies one profile field, chosen by member pointer, out under the device's lock.
template <class T>
T Answer(T DeviceProfile::*field) {
    T value{};
    Device::EditProfile([&](DeviceProfile& p) { value = p.*field; });
    return value;
}

void Call(const char* method, std::vector<std::string> args = {}) {
    Device::CallPlugin(DeviceLocation::CLASS_NAME, method, std::move(args));
}

}  // namespace

std::shared_ptr<const DeviceLocation> DeviceLocation::Open() {
    Device::CallPlugin(CLASS_NAME);
    // make_shared needs a public constructor; code outside the class cannot name the private Token
    // it takes.
    return std::make_shared<const DeviceLocation>(Token{});
}

std::string DeviceLocation::GetLanguageCode() const {
    Call("GetLanguageCode");
    return Answer(&DeviceProfile::language);
}

std::string DeviceLocation::GetCountry() const {
    Call("GetCountry");
    return Answer(&DeviceProfile::country);
}

int DeviceLocation::GetNumKeyboards() const {
    Call("GetNumKeyboards");
    return static_cast<int>(Answer(&DeviceProfile::keyboards).size());
}

std::string DeviceLocation::GetKeyboardLanguage(int index) const {
    Call("GetKeyboardLanguage", {std::to_string(index)});
    auto keyboards = Answer(&DeviceProfile::keyboards);
    // The call is recorded even for a bad index. With two keyboards, 0 and 1 are valid, while -1
    // and 2 give "".
    if (index < 0 || static_cast<size_t>(index) >= keyboards.size()) return "";
    return keyboards[static_cast<size_t>(index)];
}

bool DeviceLocation::CheckWriteExternalPermission() const {
    Call("CheckWriteExternalPermission");
    return Answer(&DeviceProfile::storagePermission);
}

void DeviceLocation::RequestWriteExternalStoragePermission(const std::string& title,
                                                           const std::string& body,
                                                           const std::string& okay) const {
    Call("RequestWriteExternalStoragePermission", {title, body, okay});
    Device::EditProfile([](DeviceProfile& p) {
        // A refusal leaves a permission that is already held in place.
        if (p.grantOnRequest) p.storagePermission = true;
    });
}

}  // namespace Platform
