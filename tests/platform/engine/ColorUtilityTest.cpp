// HTML colour text in and out, and colours from hue, saturation and value.

#include "platform/engine/ColorUtility.h"
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace {

using Engine::Color;
using Engine::ColorUtility;

// An empty expected value means the text must be refused.
struct ParseCase {
    const char* text;
    std::optional<Color> expected;
};
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseHtmlTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHtmlTest, ReadsEveryFormAndRefusesTheRest) {
    const std::optional<Color> got = ColorUtility::ParseHtmlString(GetParam().text);
    // This has to be an ASSERT: if only one side held a value, the comparison below would read an
    // empty optional.
    ASSERT_EQ(got.has_value(), GetParam().expected.has_value());
    if (got) {
        EXPECT_EQ(*got, *GetParam().expected);
    }
}

// One step of an 8-bit channel, so that expected colours can be written as the byte values they
// come from.
constexpr float K = 1.0f / 255.0f;

// Short forms double each digit: in "#F804" the 8 becomes 88 hex = 136 and the 4 becomes 44 hex =
// 68. Without an alpha part, alpha is 1. Seven digits, a non-hex digit, a missing # and a name
// with extra letters are refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseHtmlTest,
    ::testing::Values(ParseCase{"#FF8000", Color(1, 128 * K, 0, 1)},
                      ParseCase{"#ff800040", Color(1, 128 * K, 0, 64 * K)},
                      ParseCase{"#F80", Color(1, 136 * K, 0, 1)},
                      ParseCase{"#F804", Color(1, 136 * K, 0, 68 * K)},
                      ParseCase{"Navy", Color(0, 0, 128 * K, 1)}, ParseCase{"#", std::nullopt},
                      ParseCase{"", std::nullopt}, ParseCase{"FF8000", std::nullopt},
                      ParseCase{"#FF80001", std::nullopt}, ParseCase{"#FF80G0", std::nullopt},
                      ParseCase{"navyblue", std::nullopt}));

// 0.5 * 255 = 127.5 rounds up to 128, or 80 hex, and 0.25 * 255 = 63.75 gives 64, or 40 hex.
// Values outside 0 to 1 are clamped, and NaN is written as 00.
TEST(ColorUtilityTest, HtmlTextRoundsAndLimitsEachChannel) {
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({1.0f, 0.5f, 0.0f, 0.25f}), "FF800040");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB({1.0f, 0.5f, 0.0f, 0.25f}), "FF8000");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({3.0f, -2.0f, NAN, 1.0f}), "FF0000FF");
}

TEST(ColorUtilityTest, HueSectorsGiveThePrimariesAndTheirMixes) {
    EXPECT_EQ(ColorUtility::HSVToRGB(0.0f, 1.0f, 1.0f), Color::red());
    EXPECT_EQ(ColorUtility::HSVToRGB(1.0f / 3.0f, 1.0f, 1.0f), Color::green());
    EXPECT_EQ(ColorUtility::HSVToRGB(2.0f / 3.0f, 1.0f, 1.0f), Color::blue());
    EXPECT_EQ(ColorUtility::HSVToRGB(1.0f / 6.0f, 1.0f, 1.0f), Color(1, 1, 0, 1));
    EXPECT_EQ(ColorUtility::HSVToRGB(1.0f, 1.0f, 1.0f), Color::red()) << "hue wraps";
    // With zero saturation the hue has no effect and the value alone gives a grey.
    EXPECT_EQ(ColorUtility::HSVToRGB(0.4f, 0.0f, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST(ColorUtilityTest, RandomColoursRepeatUnderOneSeed) {
    Engine::Random::InitState(42);
    const Color first = ColorUtility::RandomHSV(0, 1, 0, 1, 0, 1);
    Engine::Random::InitState(42);
    EXPECT_EQ(ColorUtility::RandomHSV(0, 1, 0, 1, 0, 1), first);
    // With each range closed to one value the seed no longer matters: hue 0.5 at full saturation
    // and value is cyan.
    EXPECT_EQ(ColorUtility::RandomHSV(0.5f, 0.5f, 1, 1, 1, 1), Color(0, 1, 1, 1))
        << "an empty range gives its one value";
}

}  // namespace
