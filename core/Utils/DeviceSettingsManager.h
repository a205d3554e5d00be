#pragma once

#include "core/Utils/DeviceSettings.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>

namespace ZBCore::Utils {

// Owns the device settings, on the persistent object OBJECT_NAME, where
// answers from the device side arrive.
class DeviceSettingsManager final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.Utils.DeviceSettingsManager";
    static constexpr const char* OBJECT_NAME = "DeviceSettingsManager";

    DeviceSettingsManager() : m_settings(std::make_unique<AndroidDeviceSettings>()) {}

    DeviceSettings& Settings() { return *m_settings; }

    void _OnProductLocaleFetched(const std::string& countryCode) {
        DeviceSettings::SendRecievedCountryCodeEvent(countryCode);
    }
    void _OnIDFAReceived(const std::string& result) {
        m_settings->HandleIDFAResponseReceived(result);
    }

    static void RegisterType();

private:
    std::unique_ptr<DeviceSettings> m_settings;
};

}  // namespace ZBCore::Utils
