#pragma once

#include "PackagedPaths.h"
#include "core/CoreTypes.h"
#include "core/Debug/AssertDialog.h"
#include "core/Debugger.h"
#include "core/Events/AdEvents.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/GameCore/GameCoreEvents.h"
#include "core/GameCore/ZBLoadEvents.h"
#include "core/GameCore/ZBLoadGameSettings.h"
#include "core/Haptics/HapticsManager.h"
#include "core/ServiceFactories.h"
#include "core/Utils/AppDelegateLoudspeaker.h"
#include "core/Utils/DeviceSettings.h"
#include "core/Utils/WebImage.h"
#include "core/Ziroduzi.h"
#include "platform/device/Broadcast.h"
#include "platform/device/Device.h"
#include "platform/device/LocalNotifications.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Permissions.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CoreTest {

// Returns every static owner the start-up touches to its first state.
inline void ResetAll() {
    Engine::HeadlessHost::Reset();
    ZBCore::Ziroduzi::Reset();
    ZBCore::ServiceFactories::Reset();
    ZBCore::Events::CoreEvents::Reset();
    ZBAds::AdEvents::Reset();
    ZBHaptics::HapticsManager::SetRandomFactory({});
    ZBCore::Events::UIEvents::Reset();
    ZBGameCore::Events::GameCoreEvents::Reset();
    ZBGameCore::Events::ZBLoadEvents::Reset();
    ZBGameCore::ZBLoadGameSettings::ResetStatics();
    ZBCore::Utils::AppDelegateLoudspeaker::Reset();
    ZBCore::Utils::DeviceSettings::Reset();
    ZBCore::Utils::WebImage::Reset();
    ZBCore::Debugger::Reset();
    ZBCore::AssertDialog::SetDrawer({});
    Platform::Broadcast::Reset();
    Platform::Device::Reset();
    Platform::LocalNotifications::Reset();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    Platform::Resources::Reset();
    Platform::Log::Reset();
}

// The storage permission as the device plug-in and the platform report it.
inline void SetStoragePermission(bool pluginReports, bool platformGrants) {
    Platform::Device::EditProfile([&](Platform::DeviceProfile& p) {
        p.storagePermission = pluginReports;
        p.grantedPermissions.clear();
        if (platformGrants)
            p.grantedPermissions.push_back(Platform::DeviceProfile::WRITE_EXTERNAL_STORAGE);
    });
}

// The runtime permissions the run asked the user for, in order.
inline std::vector<std::string> PermissionRequests() {
    std::vector<std::string> requests;
    for (const auto& call : Platform::Device::Calls()) {
        if (call.name == "Permissions.RequestUserPermission") requests.push_back(call.args.at(0));
    }
    return requests;
}

// The local-notification service's calls by name ("Send", "Cancel", "CancelAll").
inline std::vector<std::string> NotificationCalls() {
    using Kind = Platform::LocalNotifications::Call::Kind;
    std::vector<std::string> names;
    for (const auto& call : Platform::LocalNotifications::Calls()) {
        names.push_back(call.kind == Kind::Send     ? "Send"
                        : call.kind == Kind::Cancel ? "Cancel"
                                                    : "CancelAll");
    }
    return names;
}

// A fresh process: engine, facade, hubs, stand-ins and a data folder of its
// own, with the core test fixtures as the packaged resources.
class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Platform::Paths::SetDataDir(m_dir.Path());
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/core");
        ZBCore::RegisterCoreTypes();
    }
    void TearDown() override { ResetAll(); }

    TestSupport::TempDir m_dir{"police-core"};
    Engine::HeadlessHost host{1.0 / 60.0};
};

// Index of the first line containing `text` at or after `from`, or -1.
inline int IndexOf(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].find(text) != std::string::npos) return i;
    }
    return -1;
}

}  // namespace CoreTest
