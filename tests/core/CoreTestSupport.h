#pragma once

#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/HeadlessHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace CoreTest {

// Every test starts from a process-like state: a private data folder, an unopened
// preferences store, a fresh engine and a silent log.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_dir.Path());
        Engine::HeadlessHost::Reset();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::Reset();
    }

    // What the next run of the program would see: only what was saved.
    static void Restart() { Platform::Prefs::Reset(); }

    TestSupport::TempDir m_dir;
};

}  // namespace CoreTest
