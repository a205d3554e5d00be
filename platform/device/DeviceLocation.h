#pragma once

#include <string>
#include <vector>

namespace Platform {

// Stand-in for the maker's device plug-in class "DeviceLocation": language,
// country, keyboards and the storage permission. Answers what a test sets
// (defaults: language "en-GB", country "GB", no extra keyboards, storage
// writable) and records every call by method name.
class DeviceLocation {
public:
    static std::string GetLanguageCode();
    static std::string GetCountry();
    static int GetNumKeyboards();
    static std::string GetKeyboardLanguage(int index);
    static bool CheckWriteExternalPermission();
    static void RequestWriteExternalStoragePermission(const std::string& title,
                                                      const std::string& body,
                                                      const std::string& okay);

    // Test script.
    static void SetLanguageCode(std::string code);
    static void SetCountry(std::string country);
    static void SetKeyboards(std::vector<std::string> languages);
    static void SetWriteExternalPermission(bool granted);
    static std::vector<std::string> Calls();
    static void Reset();
};

}  // namespace Platform
