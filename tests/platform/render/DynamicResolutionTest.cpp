#include "platform/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::DynamicResolution;

// Frames of that cost (ms), one after another, at the 1/30 s budget.
struct Frames {
    const char* name;
    std::vector<std::pair<int, double>> frames;  // how many, at what cost
    bool enabled;
    float scale;  // the scale after them
};
void PrintTo(const Frames& r, std::ostream* os) {
    *os << r.name;
}

class DynamicResolutionTest : public ::testing::TestWithParam<Frames> {};

TEST_P(DynamicResolutionTest, TheWorldsScaleFollowsWhatFramesCost) {
    const Frames& r = GetParam();
    DynamicResolution d(1.0 / 30.0, r.enabled);
    for (const auto& [count, ms] : r.frames)
        for (int i = 0; i < count; ++i)
            d.FrameCost(ms / 1000.0);
    EXPECT_FLOAT_EQ(d.scale(), r.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DynamicResolutionTest,
    ::testing::Values(Frames{"WithinTheBudget", {{40, 20.0}}, true, 1.0f},
                      Frames{
                          "OneSlowFrameAmongThemMovesNothing", {{7, 20.0}, {1, 900.0}}, true, 1.0f},
                      // sqrt(33.3 / 40) = 0.91, in twentieths.
                      Frames{"ALittleOverGoesALittleSmaller", {{8, 40.0}}, true, 0.9f},
                      Frames{"FarOverGoesAStepAtATime", {{8, 200.0}}, true, 0.7f},
                      Frames{"NeverBelowTheLeast", {{80, 1000.0}}, true, 0.5f},
                      // At half size 10 ms a frame should be 14.4 ms at 0.6: within the budget.
                      Frames{"RoomToSpareGoesBackUp", {{16, 200.0}, {8, 10.0}}, true, 0.6f},
                      // At half size 20 ms a frame would be 28.8 ms at 0.6: too near the budget.
                      Frames{"NoStepUpThatWouldBeOverAgain", {{16, 200.0}, {16, 20.0}}, true, 0.5f},
                      Frames{"BackToFullSizeWhenThereIsRoom", {{16, 200.0}, {80, 5.0}}, true, 1.0f},
                      Frames{"OffItStaysAtFullSize", {{40, 200.0}}, false, 1.0f}),
    [](const ::testing::TestParamInfo<Frames>& info) { return std::string(info.param.name); });

TEST(DynamicResolutionSwitch, TurnedOffItGoesBackToFullSize) {
    DynamicResolution d;
    for (int i = 0; i < 16; ++i)
        d.FrameCost(0.2);
    ASSERT_LT(d.scale(), 1.0f);
    d.SetEnabled(false);
    EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

}  // namespace
