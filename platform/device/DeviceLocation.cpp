#include "platform/device/DeviceLocation.h"

#include <mutex>

namespace Platform {

namespace {

struct State {
    std::mutex mutex;
    std::string language = "en-GB";
    std::string country = "GB";
    std::vector<std::string> keyboards;
    bool writeExternal = true;
    std::vector<std::string> calls;

    void Note(const char* call) { calls.emplace_back(call); }
};

State& S() {
    static State s;
    return s;
}

}  // namespace

std::string DeviceLocation::GetLanguageCode() {
    std::lock_guard lock(S().mutex);
    S().Note("GetLanguageCode");
    return S().language;
}

std::string DeviceLocation::GetCountry() {
    std::lock_guard lock(S().mutex);
    S().Note("GetCountry");
    return S().country;
}

int DeviceLocation::GetNumKeyboards() {
    std::lock_guard lock(S().mutex);
    S().Note("GetNumKeyboards");
    return static_cast<int>(S().keyboards.size());
}

std::string DeviceLocation::GetKeyboardLanguage(int index) {
    std::lock_guard lock(S().mutex);
    S().Note("GetKeyboardLanguage");
    if (index < 0 || index >= static_cast<int>(S().keyboards.size())) return {};
    return S().keyboards[static_cast<std::size_t>(index)];
}

bool DeviceLocation::CheckWriteExternalPermission() {
    std::lock_guard lock(S().mutex);
    S().Note("CheckWriteExternalPermission");
    return S().writeExternal;
}

void DeviceLocation::RequestWriteExternalStoragePermission(const std::string&, const std::string&,
                                                           const std::string&) {
    std::lock_guard lock(S().mutex);
    S().Note("RequestWriteExternalStoragePermission");
}

void DeviceLocation::SetLanguageCode(std::string code) {
    std::lock_guard lock(S().mutex);
    S().language = std::move(code);
}

void DeviceLocation::SetCountry(std::string country) {
    std::lock_guard lock(S().mutex);
    S().country = std::move(country);
}

void DeviceLocation::SetKeyboards(std::vector<std::string> languages) {
    std::lock_guard lock(S().mutex);
    S().keyboards = std::move(languages);
}

void DeviceLocation::SetWriteExternalPermission(bool granted) {
    std::lock_guard lock(S().mutex);
    S().writeExternal = granted;
}

std::vector<std::string> DeviceLocation::Calls() {
    std::lock_guard lock(S().mutex);
    return S().calls;
}

void DeviceLocation::Reset() {
    std::lock_guard lock(S().mutex);
    State& s = S();
    s.language = "en-GB";
    s.country = "GB";
    s.keyboards.clear();
    s.writeExternal = true;
    s.calls.clear();
}

}  // namespace Platform
