/*
 * Checks how marked-up text is laid out in a box: the size best fit picks, the limit on run sizes,
 * line breaks without a bound, and piece colours. Settings parses the markup into runs, LayoutText
 * places them at a scale, and the tests read the pieces and totals it returns. The best-fit cases
 * lay the same text out again through LinearBestFit, which calls LayoutText with best fit off, so
 * they check the search for a size and not the measuring itself.
 */
#include "TextTestSupport.h"

#include "platform/text/RichText.h"
#include "platform/text/TextLayout.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>

using Engine::LayoutText;
using Engine::TextLayoutResult;
using Engine::TextLayoutSettings;

namespace {

class TextLayoutTest : public TextTest::TextFixture {};

// Leaves the fields it does not set at their defaults, so a test sets just what it is about. The
// size is in units, which LayoutText multiplies by its scale to get pixels.
TextLayoutSettings Settings(const std::string& markup, int size = 20) {
    TextLayoutSettings s;
    s.runs = Engine::ParseRichText(markup);
    s.fontSize = size;
    return s;
}

// What best fit was before: every size from the maximum down, the first
// whose lines all fit, else the minimum.
int LinearBestFit(TextLayoutSettings s, float w, float h, float scale) {
    // The maximum is raised to 1 first and the minimum clamped under it, as std::clamp is
    // undefined when its low bound is above its high one. A minimum of 50 over a maximum of 20
    // gives 20 for both, and the loop does not run.
    const int hi = std::max(1, s.maxSize);
    const int lo = std::clamp(s.minSize, 1, hi);
    // The settings are a copy, so the caller's keep best fit on. Left on here, LayoutText would
    // search by itself instead of using the size being tried.
    s.bestFit = false;
    // Stops above the minimum, which is the answer whether it fits or not, so it is not measured.
    for (int size = hi; size > lo; --size) {
        s.fontSize = size;
        if (LayoutText(s, w, h, scale).fits) return size;
    }
    return lo;
}

struct FitCase {
    const char* name;
    const char* text;
    float width, height;  // target pixels
    int minSize, maxSize;
    float scale = 1.0f;
    float lineSpacing = 1.0f;
};

// GoogleTest finds this through the argument's namespace and prints the case's name on a failure
// instead of its raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class BestFitTest : public TextTest::TextFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(BestFitTest, BisectionFindsTheSizeALinearSearchFinds) {
    const FitCase& c = GetParam();
    TextLayoutSettings s = Settings(c.text);
    s.bestFit = true;
    s.minSize = c.minSize;
    s.maxSize = c.maxSize;
    s.lineSpacing = c.lineSpacing;
    const TextLayoutResult result = LayoutText(s, c.width, c.height, c.scale);
    EXPECT_EQ(result.fontSize, LinearBestFit(s, c.width, c.height, c.scale));
    EXPECT_GE(result.fontSize, std::clamp(c.minSize, 1, std::max(1, c.maxSize)));
    EXPECT_LE(result.fontSize, std::max(1, c.maxSize));
    // The pieces are laid out at the size chosen (a sized run keeps its own).
    if (std::string(c.text).find("<size") == std::string::npos) {
        // Scaling comes before rounding: a chosen size of 13 at scale 2.5 is 32.5, which lround
        // takes to 33 pixels.
        for (const auto& piece : result.pieces)
            EXPECT_EQ(piece.look.pixelSize, std::lround(result.fontSize * c.scale)) << piece.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BestFitTest,
    ::testing::Values(
        FitCase{"fits_at_the_maximum", "Hi", 400, 200, 6, 40},
        FitCase{"one_word_narrow", "Enormous", 100, 40, 6, 120},
        FitCase{"one_word_short", "Enormous", 1000, 18, 6, 120},
        FitCase{"wraps_into_lines", "alpha beta gamma delta epsilon zeta", 160, 90, 4, 60},
        FitCase{"many_lines_tall_box", "one two three four five six seven eight nine ten", 120, 400,
                4, 80},
        FitCase{"newlines", "first\nsecond\nthird", 300, 70, 4, 80},
        FitCase{"spaced_lines", "first line\nsecond line", 200, 90, 4, 80, 1.0f, 1.6f},
        FitCase{"bold_and_italic_runs", "<b>Score</b> <i>12345</i> points", 180, 50, 6, 72},
        FitCase{"sized_runs", "<size=30>big</size> and small", 150, 60, 6, 50},
        FitCase{"nothing_fits_the_minimum", "Unbreakableword", 10, 5, 8, 40},
        FitCase{"minimum_above_maximum", "Hello", 300, 100, 50, 20},
        FitCase{"zero_maximum", "Hello", 300, 100, 0, 0},
        FitCase{"scaled_down", "alpha beta gamma delta", 120, 60, 6, 60, 0.5f},
        FitCase{"scaled_up", "alpha beta gamma delta", 480, 240, 6, 60, 2.5f},
        FitCase{"long_paragraph",
                "The quick brown fox jumps over the lazy dog while the police car waits at the "
                "corner with its lights on",
                300, 120, 4, 64}));

struct ClampCase {
    const char* name;
    const char* text;
    int fontSize;
    bool bestFit;
    int maxSize;
    int expectedRunSize;  // units
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.name;
}

class RunSizeTest : public TextTest::TextFixture,
                    public ::testing::WithParamInterface<ClampCase> {};

TEST_P(RunSizeTest, RunSizesStayWithinFourTimesTheLabelsLargestAndAt512) {
    const ClampCase& c = GetParam();
    TextLayoutSettings s = Settings(c.text, c.fontSize);
    s.bestFit = c.bestFit;
    s.minSize = 1;
    s.maxSize = c.maxSize;
    // Not 1, so that units and pixels differ: the limit of 512 units must come out as 768 pixels.
    constexpr float scale = 1.5f;
    const float unbounded = std::numeric_limits<float>::infinity();
    const TextLayoutResult result = LayoutText(s, unbounded, unbounded, scale);
    ASSERT_FALSE(result.pieces.empty());
    EXPECT_EQ(result.pieces.front().look.pixelSize, std::lround(c.expectedRunSize * scale));
}

// The limit is four times the label's size, or four times the maximum under best fit, and at most
// 512. So 14 gives 56, a best-fit maximum of 30 gives 120 though the size is 14, and 300 gives 512
// instead of 1200.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RunSizeTest,
    ::testing::Values(ClampCase{"under_the_limit", "<size=40>W</size>", 14, false, 40, 40},
                      ClampCase{"at_four_times", "<size=56>W</size>", 14, false, 40, 56},
                      ClampCase{"huge", "<size=20000>W</size>", 14, false, 40, 56},
                      ClampCase{"best_fit_uses_its_maximum", "<size=20000>W</size>", 14, true, 30,
                                120},
                      ClampCase{"never_past_512", "<size=20000>W</size>", 300, false, 40, 512}));

// More looks than Fonts keeps open: the layout must ask again for the fonts
// closed under it (AddressSanitizer catches a font used after closing).
TEST_F(TextLayoutTest, MoreLooksThanOpenFontsStillLayOut) {
    std::string markup;
    const int runs = static_cast<int>(Engine::Fonts::MAX_OPEN) + 30;
    for (int i = 0; i < runs; ++i)
        markup += "<size=" + std::to_string(8 + i) + ">a</size> ";
    // A label of 200 lifts the four-times limit to 800. At the default of 20, runs above 80 would
    // be cut to the same size and the set below would come out short.
    TextLayoutSettings s = Settings(markup, 200);
    const float unbounded = std::numeric_limits<float>::infinity();
    const TextLayoutResult result = LayoutText(s, unbounded, unbounded, 1.0f);
    std::set<int> sizes;
    for (const auto& piece : result.pieces)
        sizes.insert(piece.look.pixelSize);
    // Each run's size (the spaces between them draw nothing).
    EXPECT_EQ(static_cast<int>(sizes.size()), runs);
    EXPECT_GT(result.width, 0.0f);
}

struct NaturalCase {
    const char* name;
    const char* text;
    int lines;
};

void PrintTo(const NaturalCase& c, std::ostream* os) {
    *os << c.name;
}

class NaturalSizeTest : public TextTest::TextFixture,
                        public ::testing::WithParamInterface<NaturalCase> {};

// An unbounded box never wraps and keeps every line; alignment has nothing
// to move it by.
TEST_P(NaturalSizeTest, AnUnboundedBoxBreaksOnlyAtNewlines) {
    const NaturalCase& c = GetParam();
    TextLayoutSettings s = Settings(c.text);
    // Neither alignment is zero: moving text by a share of infinite spare room would give places
    // that are not finite, which the isfinite check below would catch.
    s.alignX = 0.5f;
    s.alignY = 1.0f;
    const float unbounded = std::numeric_limits<float>::infinity();
    const TextLayoutResult result = LayoutText(s, unbounded, unbounded, 1.0f);
    const TextLayoutResult one = LayoutText(Settings("x"), unbounded, unbounded, 1.0f);
    EXPECT_NEAR(result.height, one.height * static_cast<float>(c.lines), 0.5f);
    std::set<float> rows;
    for (const auto& piece : result.pieces) {
        EXPECT_TRUE(std::isfinite(piece.x) && std::isfinite(piece.y)) << piece.text;
        EXPECT_GE(piece.x, 0.0f);
        rows.insert(piece.y);
    }
    EXPECT_EQ(static_cast<int>(rows.size()), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, NaturalSizeTest,
                         ::testing::Values(NaturalCase{"one_line", "a long line of words", 1},
                                           NaturalCase{"two_lines", "first\nsecond", 2},
                                           NaturalCase{"three_lines", "a\nb\nc", 3}));

TEST_F(TextLayoutTest, PiecesTakeTheirRunsColourAndFadeWithTheLabel) {
    TextLayoutSettings s = Settings("<color=#FF000080>red</color> plain");
    const TextLayoutResult result = LayoutText(s, 400, 100, 1.0f);
    ASSERT_EQ(result.pieces.size(), 2u);
    // A run's colour replaces the label's, while the alphas multiply: 0x80 is 128 / 255, times the
    // label's 0.5, times the fade of 0.5, about 0.125. The plain piece takes the label's blue at
    // 0.5 * 0.5 = 0.25.
    const Engine::Color label(0, 0, 1, 0.5f);
    const Engine::Color red = Engine::PieceColor(result.pieces[0], label, 0.5f);
    EXPECT_EQ(red, Engine::Color(1, 0, 0, (128.0f / 255.0f) * 0.5f * 0.5f));
    EXPECT_EQ(Engine::PieceColor(result.pieces[1], label, 0.5f), Engine::Color(0, 0, 1, 0.25f));
}

}  // namespace
