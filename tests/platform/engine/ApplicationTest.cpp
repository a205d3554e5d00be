/*
 * Drives a headless host through frames, pauses, quits and resets, then checks what the engine's
 * static state and its components report. Recorder components write their callbacks to the
 * journal, and a local Probe system writes its own to a vector, so order is compared as well as
 * content. Application, time, scene and object state are static, so they would carry over from one
 * run to the next if HeadlessHost::Reset did not put them back. Tests that expect an exact list of
 * journal lines clear the journal after their setup.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Application.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using EngineTest::FrameRecorder;
using EngineTest::Journal;
using EngineTest::Recorder;
using ::testing::ElementsAre;

namespace {

class ApplicationTest : public EngineTest::EngineFixture {};

// The objects are made B then A, but their recorders are added A then B. The expected lines
// therefore show that notices follow component creation, not object creation, and that a disabled
// component still hears them.
TEST_F(ApplicationTest, NoticesReachEveryCreatedComponentInCreationOrder) {
    GameObject* b = GameObject::Create("B");
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    auto* disabled = GameObject::Create("Disabled")->AddComponent<Recorder>();
    disabled->SetEnabled(false);
    GameObject* inactive = GameObject::Create("Inactive");
    // The object must be inactive before AddComponent. Otherwise the recorder would be created at
    // once and would show up in the expected lines.
    inactive->SetActive(false);
    inactive->AddComponent<Recorder>();  // never created: hears nothing
    Journal::Clear();

    host.Pause(true);
    host.Pause(false);
    EXPECT_FALSE(Application::IsQuitting());
    host.Quit();
    EXPECT_TRUE(Application::IsQuitting());
    EXPECT_THAT(
        Journal::Lines(),
        ElementsAre("A:OnApplicationPause(true)", "B:OnApplicationPause(true)",
                    "Disabled:OnApplicationPause(true)", "A:OnApplicationPause(false)",
                    "B:OnApplicationPause(false)", "Disabled:OnApplicationPause(false)",
                    "A:OnApplicationQuit", "B:OnApplicationQuit", "Disabled:OnApplicationQuit"));
}

// Quit is requested during frame 3 and that frame still counts, so RunFrames(10) returns 3. The
// event's subscriber and the component both hear of the quit, the component exactly once.
TEST_F(ApplicationTest, QuitRequestEndsTheRunAfterThatFrame) {
    auto* rec = GameObject::Create("A")->AddComponent<FrameRecorder>();
    bool quitHeard = false;
    Application::quitting().Subscribe([&] { quitHeard = true; });
    rec->onUpdate = [](FrameRecorder&) {
        if (Time::frameCount() == 3) Application::Quit();
    };
    EXPECT_EQ(host.RunFrames(10), 3);
    EXPECT_TRUE(quitHeard);
    EXPECT_TRUE(Application::IsQuitting());
    EXPECT_EQ(Journal::Matching("OnApplicationQuit").size(), 1u);
}

TEST_F(ApplicationTest, ResetReturnsEveryStaticToItsStartState) {
    Recorder* rec = GameObject::Create("A")->AddComponent<Recorder>();
    rec->onDestroy = [](Recorder&) { Journal::Add("destroy callback ran"); };
    GameObject::DontDestroyOnLoad(&rec->gameObject());
    // Settings are moved off their start values first, because a reset that did nothing would
    // otherwise pass the checks below.
    Time::SetTimeScale(0.5f);
    Time::SetFixedDeltaTime(0.01f);
    SceneManager::CreateScene("Extra");
    host.RunFrames(3, 0.2);
    Application::Quit();
    host.Quit();

    HeadlessHost::Reset();
    // The journal is not emptied by the reset, so the line written while A was being destroyed can
    // still be read.
    EXPECT_EQ(Journal::Matching("destroy callback ran").size(), 1u)
        << "even kept objects are destroyed";
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), Time::DEFAULT_FIXED_DELTA_TIME);
    EXPECT_DOUBLE_EQ(Time::timeAsDouble(), 0.0);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 0.0);
    EXPECT_FALSE(Application::IsQuitting());
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), SceneManager::INITIAL_SCENE_NAME);
}

TEST_F(ApplicationTest, ResetIsRefusedInsideACallback) {
    Platform::LogCapture log;
    auto* rec = GameObject::Create("A")->AddComponent<FrameRecorder>();
    // The reset is asked for from within A's own update. Carrying it out there would destroy the
    // object whose callback is still on the stack.
    rec->onUpdate = [](FrameRecorder&) { HeadlessHost::Reset(); };
    host.Step();
    EXPECT_NE(GameObject::Find("A"), nullptr);
    // Outside a frame too: a creation callback runs inside AddComponent.
    Time::SetTimeScale(0.5f);
    struct Resetting : Component {
        void OnCreate() override { HeadlessHost::Reset(); }
    };
    GameObject::Create("C")->AddComponent<Resetting>();
    EXPECT_NE(GameObject::Find("C"), nullptr);
    // The scale set above is the witness: a reset that went through even in part could have put it
    // back to 1.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "nothing at all was reset";
    EXPECT_TRUE(log.Contains("reset refused"));
}

TEST_F(ApplicationTest, TimeFollowsTheStepAndTheScale) {
    // Steps within Time::MAXIMUM_DELTA_TIME, which limits longer ones.
    host.Step(0.25);
    Time::SetTimeScale(2.0f);
    host.Step(0.125);
    // The first step adds 0.25 at scale 1 and the second 0.125 * 2 = 0.25, so scaled time is 0.5.
    // Unscaled and real time are 0.25 + 0.125 = 0.375.
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(Time::time(), 0.5f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.375f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.375f);
    Time::SetTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 2.0f) << "refused";
    host.Step(-1.0);  // counted as no time
    EXPECT_FLOAT_EQ(Time::time(), 0.5f);

    // A window host feeds wall-clock time; real time carries on from where it was.
    double wall = 100.0;
    // The source starts at 100 yet real time still reads 0.375, so only its changes count: moving
    // to 102 gives 2.375. Clearing the source keeps that value and also drops the lambda, which
    // refers to the local variable wall.
    Time::SetRealtimeSource([&wall] { return wall; });
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.375f);
    wall += 2.0;
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 2.375f);
    Time::SetRealtimeSource(nullptr);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 2.375f);
}

TEST_F(ApplicationTest, SystemsRunInTheirPhasesAndHearResets) {
    struct Probe : RuntimeSystem {
        std::vector<std::string> calls;
        void OnFixedStep() override { calls.push_back("fixed"); }
        void OnUpdate() override { calls.push_back("update"); }
        void OnLateUpdate() override { calls.push_back("late"); }
        void OnRender() override { calls.push_back("render"); }
        void OnReset() override { calls.push_back("reset"); }
    } system;
    struct EndOfFrame {
        // The vector comes in as a parameter because a coroutine copies its parameters into its
        // own frame. The captures of a temporary lambda would be gone by the time the routine
        // resumes.
        static Routine Run(std::vector<std::string>* calls) {
            co_await WaitForEndOfFrame{};
            calls->push_back("end of frame");
        }
    };
    Runtime::AddSystem(system);
    GameObject::Create("R")->AddComponent<Recorder>()->StartRoutine(EndOfFrame::Run(&system.calls));
    host.Step(0.02);
    HeadlessHost::Reset();
    // The step after the removal must add nothing, so "reset" stays the last entry.
    Runtime::RemoveSystem(system);
    host.Step(0.02);
    // End-of-frame waits end once the frame is drawn.
    EXPECT_THAT(system.calls,
                ElementsAre("fixed", "update", "late", "render", "end of frame", "reset"));
}

TEST_F(ApplicationTest, FrameThatThrowsLeavesTheNextFramesAndResetsWorking) {
    auto* rec = GameObject::Create("A")->AddComponent<FrameRecorder>();
    bool broken = false;
    double wall = 0.0;
    Time::SetRealtimeSource([&] {
        if (broken) throw std::runtime_error("clock lost");
        return wall;
    });
    // A real-time wait makes the frame read the clock.
    rec->StartRoutine([]() -> Routine { co_await WaitForSecondsRealtime{100}; }());
    host.Step(0.01);
    broken = true;
    EXPECT_THROW(host.Step(0.01), std::runtime_error);
    // The in-frame mark has to be cleared even when an exception leaves the frame. If it stayed
    // set, the later Reset would be refused as if it came from a callback.
    EXPECT_FALSE(Runtime::inFrame());

    broken = false;
    Journal::Clear();
    Platform::LogCapture log;
    host.Step(0.01);
    // Fixed-step lines are left out, so the list holds whether or not a fixed step falls due in
    // this 0.01 s frame. The frame that threw is still counted, hence 3.
    EXPECT_THAT(Journal::Without("Fixed"), ElementsAre("A:OnUpdate", "A:OnLateUpdate"));
    EXPECT_EQ(Time::frameCount(), 3);
    HeadlessHost::Reset();
    EXPECT_FALSE(log.Contains("refused"));
    EXPECT_EQ(GameObject::Find("A"), nullptr) << "the reset went through";
}

}  // namespace
