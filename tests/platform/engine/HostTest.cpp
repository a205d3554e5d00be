/*
 * Checks how the host paces its frames and how it ends a run: fixed steps, a clock that waits, the
 * real wall clock, the event pump, quitting and shutdown. Components log what Time reports, and
 * the tests compare that with the clock or with the number of frames run. With FakeClock set,
 * waiting simply moves the time forward, so ten seconds of pacing need no real waiting.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Application.h"
#include "platform/engine/Host.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace Engine;
using EngineTest::FrameRecorder;
using EngineTest::Journal;
using EngineTest::Recorder;
using ::testing::ElementsAre;

namespace {

// A clock only the test moves: waiting jumps to the time waited for, and a
// frame can stall it (as a stopped or swapped-out process would be).
class FakeClock final : public HostClock {
public:
    double Now() override { return m_now; }
    // The clock never goes back: waiting for a time already past, as after a stall, leaves it
    // unchanged.
    void SleepUntil(double seconds) override { m_now = std::max(m_now, seconds); }
    void Stall(double seconds) { m_now += seconds; }

private:
    // Starting away from zero shows up code that takes a clock reading for the time since the
    // start.
    double m_now = 1000.0;
};

class HostTest : public EngineTest::EngineFixture {
protected:
    void TearDown() override {
        // The clock belongs to this class and the host to its base, so the clock is destroyed
        // first and the host must not keep a pointer to it.
        host.SetClock(nullptr);  // while the clock lives
        EngineFixture::TearDown();
    }

    FakeClock clock;
};

// Steps of every frame, as the components saw them.
struct StepLog : Component {
    // The component is added before the first frame, so entry 0 is frame 1 and entry 59 is frame
    // 60.
    std::vector<double> unscaled;
    void OnUpdate() override { unscaled.push_back(Time::unscaledDeltaTime()); }
};

TEST_F(HostTest, PacedRunAfterAStallRunsTheFramesDueNotTheMissedOnes) {
    constexpr double FRAME = 1.0 / 60.0;
    constexpr double STALL = 5.0;
    constexpr double RUN = 10.0;
    const double start = clock.Now();
    host.SetDeltaTime(FRAME);
    host.SetClock(&clock);
    auto* log = GameObject::Create("Log")->AddComponent<StepLog>();
    auto* staller = GameObject::Create("Staller")->AddComponent<FrameRecorder>();
    staller->onUpdate = [this](FrameRecorder&) {
        // The stall happens inside frame 60, after its step was measured, so it is frame 61 that
        // sees the 5 seconds.
        if (Time::frameCount() == 60) clock.Stall(STALL);
    };

    EXPECT_TRUE(host.RunUntil([&] { return clock.Now() - start >= RUN; }));

    // Due: one frame per frame time over the 5 s that were not stalled, plus the one after.
    const double due = (RUN - STALL) / FRAME + 1;
    // The frames due come to 5 * 60 + 1 = 301, while replaying the missed ones would give about
    // 600.
    EXPECT_NEAR(static_cast<double>(Time::frameCount()), due, 3.0)
        << "a replay of the missed frames would have run " << RUN / FRAME;
    // Stops the test if entries are missing, since the checks below read up to index 61.
    ASSERT_GT(log->unscaled.size(), 61u);
    EXPECT_NEAR(log->unscaled[59], FRAME, 1e-9) << "frames step by the measured time";
    EXPECT_NEAR(log->unscaled[60], STALL, 1e-6) << "the frame after the stall";
    EXPECT_NEAR(log->unscaled[61], FRAME, 1e-9) << "then back to the pace, no catching up";
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), clock.Now() - start, 1e-6)
        << "real time follows the clock";
    // The clock moved on by 10 seconds, but game time must stay below 5.5, so the long step is not
    // added to it in full.
    EXPECT_LT(Time::timeAsDouble(), RUN - STALL + 0.5) << "game time skipped the stall";
}

TEST_F(HostTest, SteppedRunStepsByTheFrameTimeAndWaitsForNothing) {
    auto* log = GameObject::Create("Log")->AddComponent<StepLog>();
    EXPECT_EQ(host.RunFrames(600, 1.0 / 60.0), 600);
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), 10.0, 1e-6)
        << "stepped real time is the sum of the steps";
    for (double step : log->unscaled)
        ASSERT_FLOAT_EQ(static_cast<float>(step), 1.0f / 60.0f);

    int frames = 0;
    // The condition would need 1001 calls to come true, so the limit of 5 frames ends the run and
    // the result is false.
    EXPECT_FALSE(host.RunUntil([&frames] { return ++frames > 1000; }, 5)) << "the bound came first";
    // 600 + 5 frames have run by now, so the condition is met after 5 more, well before the limit
    // of 100.
    EXPECT_TRUE(host.RunUntil([] { return Time::frameCount() >= 610; }, 100));
    EXPECT_EQ(Time::frameCount(), 610);
}

// Real I/O: a worker finishes after a few wall-clock milliseconds. A stepped
// host would run its 600 frames long before; on the wall clock they take
// about 600 frame times, so the wait is bounded in real time.
TEST_F(HostTest, WallClockRunWaitsForRealWork) {
    host.SetDeltaTime(1.0 / 60.0);
    host.UseWallClock();
    EXPECT_TRUE(host.usesWallClock());
    // Atomic because the worker writes it while this thread reads it between frames.
    std::atomic<bool> finished{false};
    const double wallStart = Time::wallClock();
    std::thread worker([&finished] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    const bool done = host.RunUntil([&finished] { return finished.load(); }, 600);
    // Joined while finished is still in scope, since the worker holds a reference to it.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_GE(Time::realtimeSinceStartupAsDouble(), 0.04) << "real time is wall-clock time";
    // Engine time must not run ahead of the wall time measured here; 1 ms allows for the readings
    // being taken at slightly different moments.
    EXPECT_LE(Time::realtimeSinceStartupAsDouble(), Time::wallClock() - wallStart + 1e-3);
    host.UseWallClock(false);
    EXPECT_FALSE(host.usesWallClock());
}

TEST_F(HostTest, EventPumpRunsBeforeEachFrame) {
    class PumpingHost final : public Host {
    public:
        PumpingHost() : Host(0.1) {}
        std::vector<std::int64_t> pumpedBefore;  // frame count when pumped

    protected:
        void PumpEvents() override { pumpedBefore.push_back(Time::frameCount()); }
    } pumping;
    pumping.RunFrames(2);
    pumping.Step();
    // The first pump sees a frame count of 0, so it comes before the frame is counted, and Step
    // pumps just as RunFrames does.
    EXPECT_THAT(pumping.pumpedBefore, ElementsAre(0, 1, 2));
}

TEST_F(HostTest, QuitRequestLeavesWithPauseThenQuitOnce) {
    auto* rec = GameObject::Create("A")->AddComponent<FrameRecorder>();
    rec->onUpdate = [](FrameRecorder&) {
        if (Time::frameCount() == 2) Application::Quit();
    };
    // The frame that asks to quit is still finished and counted; the other 8 are not run.
    EXPECT_EQ(host.RunFrames(10), 2);
    // Leave and Quit are both called, yet each notice must appear just once.
    host.Leave();
    host.Quit();
    EXPECT_THAT(Journal::Matching("Application"),
                ElementsAre("A:OnApplicationPause(true)", "A:OnApplicationQuit"));
}

TEST_F(HostTest, ShutdownTearsTheWorldDownWithItsCallbacks) {
    GameObject* kept = GameObject::Create("Kept");
    kept->AddComponent<Recorder>();
    // Being kept across scene loads does not spare an object from shutdown.
    GameObject::DontDestroyOnLoad(kept);
    GameObject::Create("Plain")->AddComponent<Recorder>();
    host.RunFrames(2);
    Journal::Clear();
    host.Shutdown();
    // The pause reaches both objects before the quit reaches either. The teardown then goes object
    // by object, disabling each before destroying it.
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("Kept:OnApplicationPause(true)", "Plain:OnApplicationPause(true)",
                            "Kept:OnApplicationQuit", "Plain:OnApplicationQuit", "Kept:OnDisable",
                            "Kept:OnDestroy", "Plain:OnDisable", "Plain:OnDestroy"));
    EXPECT_EQ(GameObject::Find("Kept"), nullptr);
}

TEST_F(HostTest, EngineUseOffTheMainThreadIsCaughtInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled into debug builds only";
#else
    // Shows that the same call is accepted on this thread, so the death below is due to the thread
    // it runs on.
    GameObject::Create("Made on the main thread");
    // The statement runs in a child process, so its death does not end the test run, and its error
    // output must mention the main thread.
    EXPECT_DEATH(std::thread([] { GameObject::Create("Off the main thread"); }).join(),
                 "main thread");
#endif
}

}  // namespace
