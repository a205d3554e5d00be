#pragma once

#include "platform/device/Device.h"
#include "platform/device/HttpClient.h"
#include "platform/device/LocalNotifications.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/UrlOpener.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace DeviceTest {

namespace fs = std::filesystem;

using TempDir = TestSupport::TempDir;
using Platform::LogCapture;

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteAll(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// File names in `dir` that start with `prefix`, sorted.
inline std::vector<std::string> NamesStartingWith(const fs::path& dir, std::string_view prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Device stand-ins, notifications, opened links and HTTP transfers back to
// their start state.
inline void ResetDeviceServices() {
    Platform::HttpClient::Reset();
    Platform::Device::Reset();
    Platform::LocalNotifications::Reset();
    Platform::UrlOpener::Reset();
}

// Every test starts from a process-like state: a private data folder, an
// unopened preferences store, a silent log and the default device.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_dir.Path());
        ResetDeviceServices();
    }
    void TearDown() override {
        ResetDeviceServices();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::Reset();
    }

    // What the next run of the program would see.
    static void Reopen() { Platform::Prefs::Reset(); }

    TempDir m_dir;
};

}  // namespace DeviceTest
