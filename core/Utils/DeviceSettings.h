#pragma once

#include "core/Events/HubEvent.h"
#include "platform/device/CultureInfo.h"
#include "platform/device/DeviceLocation.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBCore::Utils {

// What the device says about itself: language, region, keyboards, storage
// permission. The base answers fixed values; a platform variant asks the
// device.
class DeviceSettings {
public:
    struct InstalledKeyboard {
        std::string languageID;
        std::string languageDisplayName;
    };

    using RecievedCountryCodeNetworkDelegate = Events::HubEvent<const std::string&>;
    using RecievedCountryCodeDelegate = Events::HubEvent<const std::string&>;

    static inline RecievedCountryCodeNetworkDelegate RecievedCountryCodeNetwork;
    static inline RecievedCountryCodeDelegate RecievedCountryCode;
    static inline Events::HubEvent<bool> IDFAReceived;

    static void SendRecievedCountryCodeNetworkEvent(const std::string& code) {
        RecievedCountryCodeNetwork.Raise(code);
    }
    static void SendRecievedCountryCodeEvent(const std::string& code) {
        RecievedCountryCode.Raise(code);
    }
    static void SendIDFAReceivedEvent(bool trackingEnabled) { IDFAReceived.Raise(trackingEnabled); }
    static void Reset();

    // Languages the services layer knows; nothing reads the list.
    static constexpr std::array<const char*, 25> s_supportedLanguages = {
        "en",     "en-GB",   "ja-JP", "it", "it-IT", "pt",    "pt-BR", "ru-RU", "es",
        "es-ES",  "fr",      "fr-FR", "de", "de-DE", "ko-KR", "tr-TR", "ar",    "zh-chs",
        "zh-cht", "zh-Hant", "nl",    "an", "da",    "pl",    "sv"};

    // The device's whole-language setting as a language code ("de", "pt_BR",
    // "zh_Hans"); "en_GB" for a language outside the list.
    static std::string GetSystemLanguageCode();
    static std::string SystemLanguageToCode(Platform::SystemLanguage language);

    virtual ~DeviceSettings() = default;

    virtual const std::vector<InstalledKeyboard>& GetKeyboards();
    virtual std::string GetLanguageCode();
    virtual void RequestProductLocale(const std::string& productID);
    virtual void RequestCountryCodeFromNetwork() {}
    virtual void RequestStoragePermision(const std::string& /*title*/, const std::string& /*body*/,
                                         const std::string& /*okay*/) {}
    virtual void RequestIDFA() {}
    virtual void SetAdvertiserTrackingEnabled(bool /*trackingEnabled*/) {}
    virtual bool IsHardIDFAAvailable() { return false; }
    virtual bool IsSoftIDFAAvailable() { return false; }
    virtual bool HasStoragePermission() { return false; }
    virtual float OSVersionNumberAsFloat() { return 0.0f; }
    virtual std::string ShortOSVersionNumber() { return {}; }
    virtual std::string GetRegion() { return {}; }
    virtual void HandleIDFAResponseReceived(const std::string& /*result*/) {}

protected:
    std::optional<std::vector<InstalledKeyboard>> m_keyboards;
};

// The device settings of this build: asks the device plug-in. A plug-in call
// that fails (the class missing from the build, the method raising) is logged
// and answered as the base class answers.
class AndroidDeviceSettings final : public DeviceSettings {
public:
    static constexpr const char* CHINESE = "zh";
    static constexpr const char* TRADITIONAL = "Hant";
    static constexpr const char* TRADITIONAL_CHINESE = "zh_Hant";
    static constexpr const char* SIMPLIFIED_CHINESE = "zh_Hans";

    // Built once from the plug-in's keyboards; a keyboard that cannot be read
    // or whose culture is unknown is left out.
    const std::vector<InstalledKeyboard>& GetKeyboards() override;
    std::string GetLanguageCode() override;
    void RequestProductLocale(const std::string& productID) override;
    void RequestStoragePermision(const std::string& title, const std::string& body,
                                 const std::string& okay) override;
    bool HasStoragePermission() override;
    std::string GetRegion() override;

private:
    // The plug-in class's handle, made on the first call and kept.
    const Platform::DeviceLocation& Location();

    std::shared_ptr<const Platform::DeviceLocation> m_androidLocationCls;
};

}  // namespace ZBCore::Utils
