/*
 * Reads and writes a DeviceProfile by key name, driven by one table that gives each key its kind,
 * setter and getter. JSON objects, profile files and "key=value" settings end up in ApplyKey,
 * which finds the key, checks the value's kind and then lets the setter check its range. A
 * rejected value is logged and the field keeps what it had, while other keys still apply. ToJson
 * walks the same table, so a key added there can be both read and written.
 */
#include "platform/device/DeviceProfile.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>

namespace Platform {

namespace {

constexpr const char* CATEGORY = "device";

using json = nlohmann::json;

// Reachability and Language are strings in JSON, like Text; their setters turn the word into an
// enum value.
enum class Kind { Bool, Int, Float, Text, List, Reachability, Language };

// One profile key: how to read its value and where it goes. A setter answers
// false when the value has the right kind but is out of range.
struct Key {
    const char* name;
    Kind kind;
    // Called only after HasKind has accepted the value, since json's get throws on a wrong type.
    std::function<bool(DeviceProfile&, const json&)> set;
    std::function<json(const DeviceProfile&)> get;
};

// For fields where any value of the right kind will do; the setter has no range to check.
template <class T>
Key Field(const char* name, Kind kind, T DeviceProfile::*field) {
    return {name, kind,
            [field](DeviceProfile& p, const json& v) {
                p.*field = v.get<T>();
                return true;
            },
            [field](const DeviceProfile& p) { return json(p.*field); }};
}

// Both min and max are themselves allowed.
Key IntField(const char* name, int DeviceProfile::*field, int min, int max) {
    return {name, Kind::Int,
            [field, min, max](DeviceProfile& p, const json& v) {
                // Read wide and compared before narrowing: 4294967297 is refused here, where a
                // 32-bit int could have turned it into 1.
                auto value = v.get<long long>();
                if (value < min || value > max) return false;
                p.*field = static_cast<int>(value);
                return true;
            },
            [field](const DeviceProfile& p) { return json(p.*field); }};
}

const std::vector<Key>& Keys() {
    // Built once and not changed afterwards, so the pointers FindKey returns stay valid.
    static const std::vector<Key> keys = {
        {"reachability", Kind::Reachability,
         [](DeviceProfile& p, const json& v) {
             const auto text = v.get<std::string>();
             for (auto r : {NetworkReachability::NotReachable,
                            NetworkReachability::ReachableViaCarrierDataNetwork,
                            NetworkReachability::ReachableViaLocalAreaNetwork}) {
                 // Compares with the same words the getter writes ("none", "carrier",
                 // "localNetwork"), so written profiles read back. Case matters.
                 if (text == ToString(r)) {
                     p.reachability = r;
                     return true;
                 }
             }
             return false;
         },
         [](const DeviceProfile& p) { return json(ToString(p.reachability)); }},
        Field("deviceModel", Kind::Text, &DeviceProfile::deviceModel),
        Field("operatingSystem", Kind::Text, &DeviceProfile::operatingSystem),
        Field("processorType", Kind::Text, &DeviceProfile::processorType),
        IntField("systemMemorySize", &DeviceProfile::systemMemorySize, 0, 1 << 30),
        IntField("screenWidth", &DeviceProfile::screenWidth, 1, DeviceProfile::MAX_SCREEN_SIDE),
        IntField("screenHeight", &DeviceProfile::screenHeight, 1, DeviceProfile::MAX_SCREEN_SIDE),
        {"screenDpi", Kind::Float,
         [](DeviceProfile& p, const json& v) {
             auto dpi = v.get<double>();
             // The finite test is needed for NaN, which would pass both comparisons; from_chars
             // accepts "nan" in a command-line setting. 0 and 100000 are allowed.
             if (!std::isfinite(dpi) || dpi < 0 || dpi > 100000) return false;
             p.screenDpi = static_cast<float>(dpi);
             return true;
         },
         [](const DeviceProfile& p) { return json(p.screenDpi); }},
        Field("language", Kind::Text, &DeviceProfile::language),
        {"systemLanguage", Kind::Language,
         [](DeviceProfile& p, const json& v) {
             auto language = ParseSystemLanguage(v.get<std::string>());
             if (!language) return false;
             p.systemLanguage = language;
             return true;
         },
         [](const DeviceProfile& p) { return json(ToString(p.EffectiveSystemLanguage())); }},
        Field("country", Kind::Text, &DeviceProfile::country),
        Field("keyboards", Kind::List, &DeviceProfile::keyboards),
        Field("storagePermission", Kind::Bool, &DeviceProfile::storagePermission),
        Field("grantedPermissions", Kind::List, &DeviceProfile::grantedPermissions),
        Field("grantOnRequest", Kind::Bool, &DeviceProfile::grantOnRequest),
        Field("deviceUniqueIdentifier", Kind::Text, &DeviceProfile::deviceUniqueIdentifier),
        Field("advertisingIdentifier", Kind::Text, &DeviceProfile::advertisingIdentifier),
        Field("trackingEnabled", Kind::Bool, &DeviceProfile::trackingEnabled),
        Field("failingCalls", Kind::List, &DeviceProfile::failingCalls),
        Field("launchUrls", Kind::Bool, &DeviceProfile::launchUrls),
        {"platform", Kind::Text,
         [](DeviceProfile& p, const json& v) {
             const auto text = v.get<std::string>();
             // Only these two exact spellings are taken; any other text leaves the platform as it
             // was.
             if (text != DeviceProfile::ANDROID && text != DeviceProfile::IPHONE) return false;
             p.platform = text;
             return true;
         },
         [](const DeviceProfile& p) { return json(p.platform); }},
        {"storeVisitSeconds", Kind::Float,
         [](DeviceProfile& p, const json& v) {
             auto seconds = v.get<double>();
             // Allows 0 up to and including 3600, with NaN and infinities refused as for
             // screenDpi.
             if (!std::isfinite(seconds) || seconds < 0 || seconds > 3600) return false;
             p.storeVisitSeconds = static_cast<float>(seconds);
             return true;
         },
         [](const DeviceProfile& p) { return json(p.storeVisitSeconds); }},
    };
    return keys;
}

const Key* FindKey(std::string_view name) {
    for (const auto& key : Keys()) {
        if (name == key.name) return &key;
    }
    return nullptr;
}

bool HasKind(const json& v, Kind kind) {
    switch (kind) {
        case Kind::Bool:
            return v.is_boolean();
        case Kind::Int:
            // A JSON number written as 5.0 is a float and is refused for an Int key, while a Float
            // key takes both 5 and 5.0.
            return v.is_number_integer();
        case Kind::Float:
            return v.is_number();
        case Kind::Text:
        case Kind::Reachability:
        case Kind::Language:
            return v.is_string();
        case Kind::List:
            // An empty array passes, and setting it clears the list.
            return v.is_array() &&
                   std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
    }
    return false;
}

std::string_view Trim(std::string_view text) {
    // The cast matters because isspace is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A command-line value as JSON of the key's kind; nothing when it cannot be one.
std::optional<json> ParseValue(std::string_view text, Kind kind) {
    switch (kind) {
        case Kind::Bool:
            if (text == "true" || text == "1" || text == "yes") return json(true);
            if (text == "false" || text == "0" || text == "no") return json(false);
            return std::nullopt;
        case Kind::Int: {
            long long value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // from_chars stops at the first character it cannot use, so "12px" gives 12 with end
            // short of the text and is refused here. Empty or overflowing text sets ec.
            if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
            return json(value);
        }
        case Kind::Float: {
            double value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
            return json(value);
        }
        case Kind::Text:
        case Kind::Reachability:
        case Kind::Language:
            // Any text is accepted at this point; for Reachability and Language the setter decides
            // whether the word is known.
            return json(std::string(text));
        case Kind::List: {
            json list = json::array();
            while (!text.empty()) {
                size_t comma = text.find(',');
                // With no comma left, substr takes the rest of the text. "en_GB, ,fr_FR" gives two
                // entries, the blank one being skipped, and empty text gives an empty list.
                auto item = Trim(text.substr(0, comma));
                if (!item.empty()) list.push_back(std::string(item));
                if (comma == std::string_view::npos) break;
                text.remove_prefix(comma + 1);
            }
            return list;
        }
    }
    return std::nullopt;
}

bool ApplyKey(DeviceProfile& profile, std::string_view name, const json& value,
              std::string_view origin) {
    const Key* key = FindKey(name);
    if (key == nullptr) {
        Log::Warning(CATEGORY, "{}: unknown device profile key '{}' ignored", origin, name);
        return false;
    }
    // The order matters: set may only see a value of the right kind. The setters in the table test
    // before they assign, so the value logged as kept is the previous one.
    if (!HasKind(value, key->kind) || !key->set(profile, value)) {
        Log::Warning(CATEGORY, "{}: device profile key '{}' has an unusable value {}; kept {}",
                     origin, name, value.dump(), key->get(profile).dump());
        return false;
    }
    return true;
}

}  // namespace

const char* ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "none";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "carrier";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "localNetwork";
    }
    // Reached only for a number cast to the enum that matches none of its values.
    return "none";
}

SystemLanguage DeviceProfile::EffectiveSystemLanguage() const {
    // An explicit system language wins; otherwise it follows the language setting through the
    // nearest known culture.
    if (systemLanguage) return *systemLanguage;
    return CultureInfo::Nearest(language).language();
}

bool DeviceProfile::Fails(std::string_view call) const {
    // For "DeviceLocation.GetCountry" the class is "DeviceLocation", so an entry with either text
    // makes the call fail. Without a dot, find gives npos and the whole name is the class, so an
    // entry naming one method does not make opening the handle fail.
    std::string_view className = call.substr(0, call.find('.'));
    return std::any_of(failingCalls.begin(), failingCalls.end(), [&](const std::string& entry) {
        return entry == call || entry == className;
    });
}

bool DeviceProfile::Apply(const json& object, std::string_view origin) {
    if (!object.is_object()) {
        Log::Warning(CATEGORY, "{}: a device profile is a JSON object; nothing applied", origin);
        return false;
    }
    bool all = true;
    for (const auto& [name, value] : object.items()) {
        // ApplyKey stands left of && so that it still runs after an earlier key has failed. False
        // therefore means at least one key was rejected, not that nothing changed.
        all = ApplyKey(*this, name, value, origin) && all;
    }
    return all;
}

bool DeviceProfile::ApplySetting(std::string_view setting) {
    // Splits at the first '=', so the value may contain more of them: "deviceModel = A=B" sets
    // deviceModel to "A=B".
    size_t equals = setting.find('=');
    if (equals == std::string_view::npos) {
        Log::Warning(CATEGORY, "device setting '{}' is not key=value; ignored", setting);
        return false;
    }
    auto name = Trim(setting.substr(0, equals));
    auto text = Trim(setting.substr(equals + 1));
    const Key* key = FindKey(name);
    // The null value is never looked at; ApplyKey logs the unknown name and returns false before
    // that.
    if (key == nullptr) return ApplyKey(*this, name, json(), "command line");
    auto value = ParseValue(text, key->kind);
    if (!value) {
        Log::Warning(CATEGORY, "command line: device setting '{}' cannot read '{}'", name, text);
        return false;
    }
    // The parsed value still goes through the kind and range checks, so "screenWidth=0" parses but
    // is refused.
    return ApplyKey(*this, name, *value, "command line");
}

bool DeviceProfile::LoadFile(const std::filesystem::path& path) {
    auto text = AtomicFile::Read(path, FileCaps::DEVICE_PROFILE);
    if (!text) {
        Log::Error(CATEGORY, "device profile {} could not be read; defaults kept", path.string());
        return false;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    json object = json::parse(*text, nullptr, false);
    if (object.is_discarded()) {
        Log::Error(CATEGORY, "device profile {} is not JSON; defaults kept", path.string());
        return false;
    }
    // Tested here as well as in Apply so that a wrong file is logged as an error rather than a
    // warning.
    if (!object.is_object()) {
        Log::Error(CATEGORY, "device profile {} is not a JSON object; defaults kept",
                   path.string());
        return false;
    }
    // May return false with part of the file applied, unlike the failures above, which leave the
    // profile untouched.
    return Apply(object, path.string());
}

// Holds an entry for each key in the table, including those still at their defaults.
json DeviceProfile::ToJson() const {
    json object = json::object();
    for (const auto& key : Keys())
        object[key.name] = key.get(*this);
    return object;
}

}  // namespace Platform
