#pragma once

#include "platform/device/CultureInfo.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// "none", "carrier" or "localNetwork", as profiles spell them.
const char* ToString(NetworkReachability reachability);

// The phone the desktop build pretends to be: every answer the device, its
// plug-in classes and its permission dialogs give. The defaults are a
// plausible desktop; a JSON file (`police --device-profile FILE`) and single
// settings (`police --device key=value`) change them.
//
// Profile keys (a JSON object; each key optional):
//   reachability            "none" | "carrier" | "localNetwork"
//   deviceModel, operatingSystem, processorType   texts
//   systemMemorySize        int, megabytes
//   screenWidth, screenHeight   int pixels; screenDpi  number
//   language                culture name the language plug-in reports ("zh-Hant-TW")
//   systemLanguage          a SystemLanguage name; derived from `language` when absent
//   country                 region code ("GB")
//   keyboards               keyboard languages as the plug-in reports them ("en_GB")
//   storagePermission       bool, the plug-in's storage-permission answer
//   grantedPermissions      runtime permission names held
//   grantOnRequest          bool, whether a permission request is granted by the "user"
//   deviceUniqueIdentifier  text, "n/a" when the device has none
//   advertisingIdentifier   text; trackingEnabled  bool
//   failingCalls            call names that fail: a class ("DeviceLocation"), one
//                           method ("DeviceLocation.GetCountry") or "AdvertisingIdentifier"
//   launchUrls              bool, really open URLs in the desktop's browser
//   platform                "Android" or "iPhone": which phone's texts and store page
//   storeVisitSeconds       number, how long a visit to the store page keeps the game
//                           in the background (0: it never comes back by itself)
// On the command line a list is written comma-separated ("keyboards=en_GB,fr_FR").
struct DeviceProfile {
    static constexpr const char* WRITE_EXTERNAL_STORAGE =
        "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* NO_DEVICE_IDENTIFIER = "n/a";
    // What a device that limits ad tracking reports.
    static constexpr const char* ZERO_ADVERTISING_IDENTIFIER =
        "00000000-0000-0000-0000-000000000000";
    static constexpr int MAX_SCREEN_SIDE = 16384;
    static constexpr const char* ANDROID = "Android";
    static constexpr const char* IPHONE = "iPhone";

    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string deviceModel = "Linux Desktop";
    std::string operatingSystem = "Linux";
    std::string processorType = "x86_64";
    int systemMemorySize = 8192;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float screenDpi = 420.0f;
    std::string language = "en-GB";
    std::optional<SystemLanguage> systemLanguage;
    std::string country = "GB";
    std::vector<std::string> keyboards = {"en_GB"};
    bool storagePermission = true;
    std::vector<std::string> grantedPermissions = {WRITE_EXTERNAL_STORAGE};
    bool grantOnRequest = false;
    std::string deviceUniqueIdentifier = NO_DEVICE_IDENTIFIER;
    std::string advertisingIdentifier = ZERO_ADVERTISING_IDENTIFIER;
    bool trackingEnabled = false;
    std::vector<std::string> failingCalls;
    bool launchUrls = false;
    std::string platform = ANDROID;
    float storeVisitSeconds = 2.0f;

    // The SystemLanguage set, else the one of the nearest culture of `language`.
    SystemLanguage EffectiveSystemLanguage() const;
    // Whether `call` ("DeviceLocation.GetCountry") is listed, by itself or by its class.
    bool Fails(std::string_view call) const;

    // Each applies what it can: an unknown key or a value of the wrong kind or
    // out of range is logged (with `origin`) and skipped, the rest still
    // applies. False when anything was skipped.
    bool Apply(const nlohmann::json& object, std::string_view origin);
    // "key=value", the value read as the key's kind.
    bool ApplySetting(std::string_view setting);
    // A missing, unreadable or non-object file is logged and changes nothing.
    bool LoadFile(const std::filesystem::path& path);

    // Every key with its value, in the file form Apply reads.
    nlohmann::json ToJson() const;
};

}  // namespace Platform
