/*
 * Checks the engine clocks by running frames of known length and reading Time afterwards. The
 * parameterised test steps one unusual frame and then ordinary ones, comparing scaled, unscaled,
 * real and fixed-step time. The other test follows the time since the last scene load through
 * loads, scaling and a reset.
 */
#include "EngineTestSupport.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Engine;

namespace {

class TimeTest : public EngineTest::EngineFixture {};

// Counts fixed steps, to set game time against the fixed-step clock.
struct FixedCounter : Component {
    int steps = 0;
    void OnFixedUpdate() override { ++steps; }
};

struct StepCase {
    const char* label;
    double step;
    float scale;
    double wantDelta;  // the frame's scaled step
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.label;
}

class TimeStepTest : public TimeTest, public ::testing::WithParamInterface<StepCase> {};

// One frame of the case, then ordinary ones: the scaled step is limited,
// unscaled and real time are not, and the fixed steps keep up with game time.
TEST_P(TimeStepTest, ScaledStepIsLimitedAndFixedStepsKeepUpWithGameTime) {
    const StepCase& c = GetParam();
    // Created before the first frame, so that its count covers the unusual frame as well.
    auto* counter = GameObject::Create("F")->AddComponent<FixedCounter>();
    Time::SetTimeScale(c.scale);
    host.Step(c.step);
    // The limit applies after the scale: 0.1 s at scale 5 is 0.5 s and gets cut, while 2 s at
    // scale 0.1 is 0.2 s and passes whole.
    EXPECT_NEAR(Time::deltaTime(), c.wantDelta, 1e-6);
    EXPECT_NEAR(Time::timeAsDouble(), c.wantDelta, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), c.step, 1e-6) << "unscaled time is not limited";
    EXPECT_NEAR(Time::realtimeSinceStartupAsDouble(), c.step, 1e-6) << "nor is real time";

    Time::SetTimeScale(1.0f);
    host.RunFrames(30, 0.05);
    const double fixedTime = counter->steps * static_cast<double>(Time::fixedDeltaTime());
    // The 30 frames of 0.05 s add 1.5 s, as none of them reaches the limit.
    EXPECT_NEAR(Time::timeAsDouble(), c.wantDelta + 1.5, 1e-4);
    // Game time may lead by the part of a fixed step that has not run yet, and the fixed steps may
    // not lead at all. Time cut from a stall must therefore not reach the fixed steps either.
    EXPECT_LT(Time::timeAsDouble() - fixedTime, Time::fixedDeltaTime() + 1e-6)
        << "game time " << Time::timeAsDouble() << " ran ahead of the fixed steps " << fixedTime;
    EXPECT_GE(Time::timeAsDouble() - fixedTime, -1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TimeStepTest,
    ::testing::Values(StepCase{"a 2 s stall", 2.0, 1.0f, Time::MAXIMUM_DELTA_TIME},
                      StepCase{"half a second", 0.5, 1.0f, Time::MAXIMUM_DELTA_TIME},
                      StepCase{"within the limit", 0.1, 1.0f, 0.1},
                      StepCase{"limited after scaling", 0.1, 5.0f, Time::MAXIMUM_DELTA_TIME},
                      StepCase{"slowed under the limit", 2.0, 0.1f, 0.2},
                      StepCase{"frozen", 2.0, 0.0f, 0.0}));

TEST_F(TimeTest, TimeSinceLevelLoadCountsFromTheLastSingleLoad) {
    host.RunFrames(3, 0.1);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.3f, 1e-5) << "no load yet: since start";
    SceneManager::LoadScene("EngineExtra", LoadSceneMode::Single);
    // The load happens in this frame and counting starts at the frame's own time, so its 0.1 s is
    // not included.
    host.Step(0.1);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.0f, 1e-5) << "the frame it loaded in";
    host.RunFrames(2, 0.1);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.2f, 1e-5);
    SceneManager::LoadScene("EngineMain", LoadSceneMode::Additive);
    host.Step(0.1);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.3f, 1e-5) << "an additive load does not count";
    Time::SetTimeScale(0.5f);
    // Half of 0.1 s is added to the 0.3 s so far, which gives 0.35 s.
    host.Step(0.1);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.35f, 1e-5) << "scaled time";
    HeadlessHost::Reset();
    EXPECT_EQ(Time::timeSinceLevelLoad(), 0.0f);
}

}  // namespace
