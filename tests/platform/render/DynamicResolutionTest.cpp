#include "platform/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Engine::DynamicResolution;

// Frames one after another at the 1/30 s budget: how many, what each costs
// at full size (ms), and whether that cost goes with the world's pixels (the
// square of the scale) or stays whatever the scale.
struct Stretch {
    int frames;
    double ms;
    bool withPixels;
};
struct Frames {
    const char* name;
    std::vector<Stretch> stretches;
    bool enabled;
    float scale;  // the scale after them
};
void PrintTo(const Frames& f, std::ostream* os) {
    *os << f.name;
}

class DynamicResolutionTest : public ::testing::TestWithParam<Frames> {};

TEST_P(DynamicResolutionTest, TheWorldsScaleFollowsWhatFramesCost) {
    const Frames& f = GetParam();
    DynamicResolution d(1.0 / 30.0, f.enabled);
    for (const Stretch& s : f.stretches)
        for (int i = 0; i < s.frames; ++i) {
            const double share = s.withPixels ? d.scale() * d.scale() : 1.0;
            d.FrameCost(s.ms * share / 1000.0);
        }
    EXPECT_FLOAT_EQ(d.scale(), f.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Costs, DynamicResolutionTest,
    ::testing::Values(
        Frames{"WithinTheBudget", {{40, 20.0, true}}, true, 1.0f},
        Frames{
            "OneSlowFrameAmongThemMovesNothing", {{7, 20.0, true}, {1, 900.0, true}}, true, 1.0f},
        // sqrt(33.3 / 40) = 0.91, in twentieths.
        Frames{"ALittleOverGoesALittleSmaller", {{8, 40.0, true}}, true, 0.9f},
        Frames{"FarOverGoesAStepAtATime", {{8, 200.0, true}}, true, 0.7f},
        Frames{"NeverBelowTheLeast", {{80, 1000.0, true}}, true, 0.5f},
        // At half size 10 ms a frame should be 14.4 ms at 0.6: within the budget.
        Frames{"RoomToSpareGoesBackUp", {{16, 200.0, true}, {8, 10.0, false}}, true, 0.6f},
        // At half size 20 ms a frame would be 28.8 ms at 0.6: too near the budget.
        Frames{"NoStepUpThatWouldBeOverAgain", {{16, 200.0, true}, {16, 20.0, false}}, true, 0.5f},
        Frames{"BackToFullSizeWhenThereIsRoom", {{16, 200.0, true}, {80, 5.0, false}}, true, 1.0f},
        // Drawn smaller, the frames cost as much: the step is taken back, and not tried again
        // for HOLD_SAMPLES samples.
        Frames{"AStepThatSavesNothingIsTakenBack", {{16, 40.0, false}}, true, 1.0f},
        Frames{"NotTriedAgainForAWhile", {{16 + 29 * 8, 40.0, false}}, true, 1.0f},
        Frames{"TriedAgainAfterAWhile", {{16 + 30 * 8, 40.0, false}}, true, 0.9f},
        Frames{"OffItStaysAtFullSize", {{40, 200.0, true}}, false, 1.0f}),
    [](const ::testing::TestParamInfo<Frames>& info) { return std::string(info.param.name); });

TEST(DynamicResolutionSwitch, TurnedOffItGoesBackToFullSize) {
    DynamicResolution d;
    for (std::size_t i = 0; i < DynamicResolution::SAMPLE_FRAMES; ++i)
        d.FrameCost(0.2);
    ASSERT_LT(d.scale(), 1.0f);
    d.SetEnabled(false);
    EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

}  // namespace
