#pragma once

#include "platform/device/CultureInfo.h"
#include "platform/device/DeviceProfile.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A call the system made to a device stand-in (plug-in classes, permission
// dialogs, the advertising identifier), as the stand-in saw it.
struct DeviceCall {
    std::string name;  // "DeviceLocation.GetCountry"
    std::vector<std::string> args;
    bool failed = false;

    friend bool operator==(const DeviceCall&, const DeviceCall&) = default;
};

// The device the program runs on, answering from the current DeviceProfile.
// Process-wide; safe to call from any thread. Plain reads (reachability,
// model, language...) are not recorded; the calls of the stand-ins are.
class Device {
public:
    using AdvertisingIdentifierCallback = std::function<void(
        const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

    // The whole profile: a copy of it, or a new one in its place.
    static DeviceProfile Profile();
    static void SetProfile(DeviceProfile profile);
    // Changes the current profile in place (under the device's lock; do not
    // call back into Device from `change`).
    static void EditProfile(const std::function<void(DeviceProfile&)>& change);

    static NetworkReachability InternetReachability();
    static std::string DeviceModel();
    static std::string OperatingSystem();
    static std::string ProcessorType();
    // Megabytes.
    static int SystemMemorySize();
    static SystemLanguage GetSystemLanguage();
    // The culture of the device's language setting (nearest known one).
    static CultureInfo CurrentCulture();
    // Region code, as the region plug-in reports it ("GB").
    static std::string Region();
    // DeviceProfile::NO_DEVICE_IDENTIFIER when the device has none.
    static std::string DeviceUniqueIdentifier();

    // Asks for the advertising identifier. The answer comes on a later Poll,
    // never inside this call, as on the phone: (identifier, tracking flag, "")
    // or, when the profile makes "AdvertisingIdentifier" fail, ("", false,
    // error text). False (and no answer) without a callback.
    static bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback);

    // The device layer's once-a-frame step, run by the engine's start-of-frame
    // phase (Engine::DevicePoll): HTTP transfers and their completions
    // (HttpClient::Poll), then the device answers asked for before this call.
    static void Poll();

    // What the stand-ins were asked, oldest first.
    static std::vector<DeviceCall> Calls();
    static void ClearCalls();
    // Records one call; true when the profile says it fails.
    static bool RecordCall(std::string name, std::vector<std::string> args = {});
    // A plug-in call ("Class" or "Class.method"): recorded, and PluginCallError
    // thrown when the profile makes it fail.
    static void CallPlugin(std::string_view className, std::string_view method = {},
                           std::vector<std::string> args = {});

    // Runtime permissions held, and the "user" answering a request for one
    // (granted when the profile's grantOnRequest is set).
    static bool HoldsPermission(std::string_view permission);
    static void AnswerPermissionRequest(std::string_view permission);

    // Default profile, no calls, no pending answers, no haptic pulses, no
    // store visit.
    static void Reset();
};

}  // namespace Platform
