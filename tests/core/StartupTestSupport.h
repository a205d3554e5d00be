#pragma once

#include "core/CoreTypes.h"
#include "core/Debug/AssertDialog.h"
#include "core/Debugger.h"
#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/GameCore/GameCoreEvents.h"
#include "core/GameCore/ZBLoadEvents.h"
#include "core/ServiceFactories.h"
#include "core/Utils/AppDelegateLoudspeaker.h"
#include "core/Utils/DeviceSettings.h"
#include "core/Ziroduzi.h"
#include "platform/device/Broadcast.h"
#include "platform/device/DeviceLocation.h"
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
    ZBCore::Events::UIEvents::Reset();
    ZBGameCore::Events::GameCoreEvents::Reset();
    ZBGameCore::Events::ZBLoadEvents::Reset();
    ZBCore::Utils::AppDelegateLoudspeaker::Reset();
    ZBCore::Utils::DeviceSettings::Reset();
    ZBCore::Debugger::Reset();
    ZBCore::AssertDialog::SetDrawer({});
    Platform::Broadcast::Reset();
    Platform::DeviceLocation::Reset();
    Platform::Permissions::Reset();
    Platform::LocalNotifications::Reset();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    Platform::Resources::Reset();
    Platform::Log::Reset();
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
