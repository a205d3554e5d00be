#pragma once

#include "gameplay/GameplayTypes.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/Component.h"
#include "platform/engine/HeadlessHost.h"

#include <gtest/gtest.h>

namespace GameplayTest {

// A plain component that routines run on.
class Host : public Engine::Component {};

// Every test starts from a fresh engine with the gameplay types registered and
// the gameplay fixtures as the packaged resources.
class GameplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
        ZBGameplay::RegisterGameplayTypes();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/gameplay");
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }
};

}  // namespace GameplayTest
