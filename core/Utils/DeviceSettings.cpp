/*
 * Answers questions about the device's language, keyboards, country and storage permission, either
 * with fixed values or by asking the plug-in. The Android methods reach the plug-in through
 * Location, which opens its handle on first use, and they catch PluginCallError so that a failed
 * call turns into a default instead of reaching the caller. RequestProductLocale gives its answer
 * through the static RecievedCountryCode event, not as a return value. The keyboard list is worked
 * out once per object and then served from m_keyboards.
 */
#include "core/Utils/DeviceSettings.h"

#include "platform/device/Device.h"
#include "platform/device/Log.h"

#include <algorithm>

namespace ZBCore::Utils {

namespace {

constexpr const char* LOG = "device";

// A plug-in call whose failure is answered with the base class's value.
template <class F, class T>
auto Guarded(const char* what, F&& call, T fallback) -> decltype(call()) {
    // Only PluginCallError is caught; any other exception passes through. The fallback is an
    // ordinary argument, worked out before the call is tried, so it must not depend on the
    // plug-in.
    try {
        return call();
    } catch (const Platform::PluginCallError& e) {
        Platform::Log::Warning(LOG, "device plug-in call {} failed ({}); answering the default",
                               what, e.what());
        return fallback;
    }
}

}  // namespace

void DeviceSettings::Reset() {
    // The events are static and shared by every DeviceSettings object, so clearing them here
    // affects them all.
    RecievedCountryCodeNetwork.Clear();
    RecievedCountryCode.Clear();
    IDFAReceived.Clear();
}

std::string DeviceSettings::GetSystemLanguageCode() {
    return SystemLanguageToCode(Platform::Device::GetSystemLanguage());
}

std::string DeviceSettings::SystemLanguageToCode(Platform::SystemLanguage language) {
    using L = Platform::SystemLanguage;
    switch (language) {
        case L::Arabic:
            return "ar";
        case L::Danish:
            return "da";
        case L::Dutch:
            return "nl";
        case L::French:
            return "fr";
        case L::German:
            return "de";
        case L::Italian:
            return "it";
        case L::Japanese:
            return "ja";
        case L::Korean:
            return "ko";
        case L::Polish:
            return "pl";
        case L::Portuguese:
            return "pt_BR";
        case L::Russian:
            return "ru";
        case L::Spanish:
            return "es";
        case L::Swedish:
            return "sv";
        case L::Turkish:
            return "tr";
        case L::ChineseSimplified:
            return "zh_Hans";
        case L::ChineseTraditional:
            return "zh_Hant";
        // English has no case of its own and lands here with the other unlisted languages.
        default:
            return "en_GB";
    }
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
    // When Open throws, the pointer stays empty and the next call tries again. Callers use
    // Location inside their guarded code, so a PluginCallError raised while opening is handled
    // like one from the method itself.
    if (!m_androidLocationCls) m_androidLocationCls = Platform::DeviceLocation::Open();
    return *m_androidLocationCls;
}

const std::vector<DeviceSettings::InstalledKeyboard>& AndroidDeviceSettings::GetKeyboards() {
    if (m_keyboards) return *m_keyboards;
    const int count = Guarded(
        "GetNumKeyboards", [this] { return Location().GetNumKeyboards(); }, 0);
    // Set before the loop so that the list counts as built even when it stays empty: after a count
    // of zero, later calls return the empty list without asking the plug-in again.
    m_keyboards.emplace();
    for (int i = 0; i < count; ++i) {
        // The try sits inside the loop, so one unreadable keyboard costs only its own entry.
        try {
            std::string name = Location().GetKeyboardLanguage(i);
            // The culture is looked up by its dashed name, which also becomes the stored ID: en_US
            // turns into en-US.
            std::replace(name.begin(), name.end(), '_', '-');
            if (name.empty()) continue;
            const auto culture = Platform::CultureInfo::Find(name);
            if (!culture) {
                Platform::Log::Warning(LOG, "keyboard {} has the unknown culture '{}'; left out", i,
                                       name);
                continue;
            }
            // A regional culture is shown under its parent's name: de-DE stays the ID, but the
            // display name is the native name of de. Two regions of one language can therefore
            // share a display name.
            const Platform::CultureInfo shown =
                culture->isNeutralCulture() ? *culture : culture->parent();
            m_keyboards->push_back({name, std::string(shown.nativeName())});
        } catch (const Platform::PluginCallError& e) {
            Platform::Log::Warning(LOG, "keyboard {} could not be read ({}); left out", i,
                                   e.what());
        }
    }
    return *m_keyboards;
}

std::string AndroidDeviceSettings::GetLanguageCode() {
    // The optional tells a failed call from an empty answer: only the failure falls back to the
    // base class's code.
    const auto code = Guarded(
        "GetLanguageCode", [this] { return std::optional(Location().GetLanguageCode()); },
        std::optional<std::string>());
    if (!code) return DeviceSettings::GetLanguageCode();
    // Chinese is settled by script before any region is looked at: zh-Hant-TW gives zh_Hant, while
    // zh-CN, without Hant, gives zh_Hans.
    if (code->find(CHINESE) != std::string::npos) {
        return code->find(TRADITIONAL) != std::string::npos ? TRADITIONAL_CHINESE
                                                            : SIMPLIFIED_CHINESE;
    }
    const auto dash = code->find('-');
    if (dash == std::string::npos) return *code;
    const auto second = code->find('-', dash + 1);
    // Keeps the first two parts, joined by an underscore. For pt-BR there is no second dash and
    // the rest is taken whole, giving pt_BR; for sr-Latn-RS the dashes are at 2 and 7, so four
    // characters are taken from index 3, giving sr_Latn.
    return code->substr(0, dash) + "_" +
           code->substr(dash + 1,
                        second == std::string::npos ? std::string::npos : second - dash - 1);
}

void AndroidDeviceSettings::RequestProductLocale(const std::string& productID) {
    const auto country = Guarded(
        "GetCountry", [this] { return std::optional(Location().GetCountry()); },
        std::optional<std::string>());
    // The base raises the same event with GB, so a failed call still produces an answer for
    // listeners.
    if (!country) return DeviceSettings::RequestProductLocale(productID);
    SendRecievedCountryCodeEvent(*country);
}

void AndroidDeviceSettings::RequestStoragePermision(const std::string& title,
                                                    const std::string& body,
                                                    const std::string& okay) {
    // Guarded has to return a value, so the lambda ends with a dummy true; neither it nor the
    // false fallback is read.
    Guarded(
        "RequestWriteExternalStoragePermission",
        [&] {
            Location().RequestWriteExternalStoragePermission(title, body, okay);
            return true;
        },
        false);
}

bool AndroidDeviceSettings::HasStoragePermission() {
    return Guarded(
        "CheckWriteExternalPermission",
        [this] { return Location().CheckWriteExternalPermission(); },
        DeviceSettings::HasStoragePermission());
}

std::string AndroidDeviceSettings::GetRegion() {
    // Asks the same plug-in method as RequestProductLocale, but a failure gives the base's
    // GetRegion value here, not GB.
    return Guarded(
        "GetCountry", [this] { return Location().GetCountry(); }, DeviceSettings::GetRegion());
}

}  // namespace ZBCore::Utils
