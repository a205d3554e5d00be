#include "core/Utils/DeviceSettings.h"

#include "platform/device/DeviceLocation.h"

namespace ZBCore::Utils {

void DeviceSettings::Reset() {
    RecievedCountryCodeNetwork.Clear();
    RecievedCountryCode.Clear();
    IDFAReceived.Clear();
}

const std::vector<DeviceSettings::InstalledKeyboard>& DeviceSettings::GetKeyboards() {
    if (!m_keyboards) m_keyboards = std::vector<InstalledKeyboard>{{"en_GB", "English"}};
    return *m_keyboards;
}

std::string DeviceSettings::GetLanguageCode() {
    return "en_GB";
}

void DeviceSettings::RequestProductLocale(const std::string&) {
    SendRecievedCountryCodeEvent("GB");
}

std::string AndroidDeviceSettings::GetLanguageCode() {
    const std::string code = Platform::DeviceLocation::GetLanguageCode();
    if (code.find(CHINESE) != std::string::npos) {
        return code.find(TRADITIONAL) != std::string::npos ? TRADITIONAL_CHINESE
                                                           : SIMPLIFIED_CHINESE;
    }
    const auto dash = code.find('-');
    if (dash == std::string::npos) return code;
    const auto second = code.find('-', dash + 1);
    return code.substr(0, dash) + "_" +
           code.substr(dash + 1,
                       second == std::string::npos ? std::string::npos : second - dash - 1);
}

void AndroidDeviceSettings::RequestProductLocale(const std::string&) {
    SendRecievedCountryCodeEvent(Platform::DeviceLocation::GetCountry());
}

void AndroidDeviceSettings::RequestStoragePermision(const std::string& title,
                                                    const std::string& body,
                                                    const std::string& okay) {
    Platform::DeviceLocation::RequestWriteExternalStoragePermission(title, body, okay);
}

bool AndroidDeviceSettings::HasStoragePermission() {
    return Platform::DeviceLocation::CheckWriteExternalPermission();
}

std::string AndroidDeviceSettings::GetRegion() {
    return Platform::DeviceLocation::GetCountry();
}

}  // namespace ZBCore::Utils
