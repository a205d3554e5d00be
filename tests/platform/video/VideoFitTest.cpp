// How a clip lands in its target under each fit: which target column and row read which
// pixel of the frame the decoder stretched over the whole target, and where the bars are.

#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using Fit = Platform::VideoPlayer::AspectRatio;

constexpr int W = 8, H = 4;

struct FitCase {
    const char* name;
    Fit fit;
    int videoWidth, videoHeight;
    // The stretched frame's column each target column reads, and its row for each target
    // row; -1: a black bar.
    std::vector<int> cols, rows;
};
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

// Each pixel of the stretched frame names its place: red = 10 × column, green = 10 × row.
std::vector<std::uint8_t> Stretched() {
    std::vector<std::uint8_t> px(W * H * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t* p = &px[(y * W + x) * 4];
            p[0] = static_cast<std::uint8_t>(10 * x);
            p[1] = static_cast<std::uint8_t>(10 * y);
            p[2] = 200;
            p[3] = 255;
        }
    return px;
}

class VideoFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(VideoFitTest, PlacesTheClip) {
    const FitCase& c = GetParam();
    auto px = Stretched();
    Platform::VideoPlayer::FitFrame(c.fit, c.videoWidth, c.videoHeight, W, H, px);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(W * H * 4));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t* p = &px[(y * W + x) * 4];
            const int col = c.cols[x], row = c.rows[y];
            SCOPED_TRACE(testing::Message() << "target pixel " << x << "," << y);
            if (col < 0 || row < 0) {
                EXPECT_EQ(p[0] + p[1] + p[2], 0);
                EXPECT_EQ(p[3], 255);
            } else {
                EXPECT_EQ(p[0], 10 * col);
                EXPECT_EQ(p[1], 10 * row);
                EXPECT_EQ(p[2], 200);
            }
        }
}

const std::vector<int> ALL_COLS{0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<int> ALL_ROWS{0, 1, 2, 3};

INSTANTIATE_TEST_SUITE_P(
    Fits, VideoFitTest,
    ::testing::Values(
        FitCase{"StretchKeepsTheFrame", Fit::Stretch, 4, 4, ALL_COLS, ALL_ROWS},
        // A square clip in a 2:1 target: bars left and right, the clip's columns spread.
        FitCase{"InsideBarsTheSides", Fit::FitInside, 4, 4, {-1, -1, 1, 3, 5, 7, -1, -1}, ALL_ROWS},
        FitCase{"VerticallyTakesTheHeight",
                Fit::FitVertically,
                4,
                4,
                {-1, -1, 1, 3, 5, 7, -1, -1},
                ALL_ROWS},
        // Scaled to the width the clip is twice the target's height: its middle rows show.
        FitCase{"OutsideCropsTopAndBottom", Fit::FitOutside, 4, 4, ALL_COLS, {1, 1, 2, 2}},
        FitCase{"HorizontallyTakesTheWidth", Fit::FitHorizontally, 4, 4, ALL_COLS, {1, 1, 2, 2}},
        // A 2 x 2 clip at its own size in the middle, black all round.
        FitCase{"NoScalingCentresItsOwnSize",
                Fit::NoScaling,
                2,
                2,
                {-1, -1, -1, 2, 6, -1, -1, -1},
                {-1, 1, 3, -1}},
        // A clip as wide as the target already fills it.
        FitCase{"InsideOfTheSameShapeFills", Fit::FitInside, 16, 8, ALL_COLS, ALL_ROWS}));

TEST(VideoFitFrameTest, AFrameOfAnotherSizeOrNoClipSizeIsLeftAlone) {
    const auto original = Stretched();
    auto shorter = std::vector<std::uint8_t>(original.begin(), original.end() - 4);
    const auto before = shorter;
    Platform::VideoPlayer::FitFrame(Fit::FitInside, 4, 4, W, H, shorter);
    EXPECT_EQ(shorter, before);
    auto px = original;
    Platform::VideoPlayer::FitFrame(Fit::FitInside, 0, 4, W, H, px);
    EXPECT_EQ(px, original);
}

}  // namespace
