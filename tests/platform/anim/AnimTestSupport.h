#pragma once

#include "PackagedPaths.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/Resources.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnimTest {

// What the calls made by name (animation events, timeline signals) reached, in order.
inline std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// The component those calls reach: each method notes one line in Heard().
class CallProbe final : public Engine::Component {
public:
    void Note(std::string what) { Heard().push_back(what); }
    void Ping() { Heard().push_back("ping"); }
    void OnHalfOpen(std::string what) {
        Heard().push_back("OnHalfOpen(" + what + ") at frame " +
                          std::to_string(Engine::Time::frameCount()));
    }
    void Tick() {
        Heard().push_back("Tick at frame " + std::to_string(Engine::Time::frameCount()));
    }

    // Under both names the fixture files call it by.
    static void Register() {
        for (const char* name : {"Test.SignalProbe", "Test.EventProbe"}) {
            Engine::ComponentRegistry::Register<CallProbe>(name)
                .Method("Note", &CallProbe::Note)
                .Method("Ping", &CallProbe::Ping)
                .Method("OnHalfOpen", &CallProbe::OnHalfOpen)
                .Method("Tick", &CallProbe::Tick);
        }
    }
};

// A fresh engine under frames of 0.1 s, the anim fixtures as resources, the
// anim types and the probe registered, and nothing heard yet.
class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/platform/anim");
        Engine::RegisterAnimTypes();
        Engine::ComponentRegistry::AddStaticRegistration(&CallProbe::Register);
        Heard().clear();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Heard().clear();
    }

    Engine::HeadlessHost host{0.1};
};

}  // namespace AnimTest
