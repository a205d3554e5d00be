#include "core/Utils/DeviceSettings.h"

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

const Platform::DeviceLocation& AndroidDeviceSettings::Location() {
    if (!m_androidLocationCls) m_androidLocationCls = Platform::DeviceLocation::Open();
    return *m_androidLocationCls;
}

std::string AndroidDeviceSettings::GetLanguageCode() {
    const std::string code = Location().GetLanguageCode();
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
    SendRecievedCountryCodeEvent(Location().GetCountry());
}

void AndroidDeviceSettings::RequestStoragePermision(const std::string& title,
                                                    const std::string& body,
                                                    const std::string& okay) {
    Location().RequestWriteExternalStoragePermission(title, body, okay);
}

bool AndroidDeviceSettings::HasStoragePermission() {
    return Location().CheckWriteExternalPermission();
}

std::string AndroidDeviceSettings::GetRegion() {
    return Location().GetCountry();
}

}  // namespace ZBCore::Utils
