// Reading `--market-script` files: what each line becomes and what is skipped.

#include "app/MarketScript.h"

#include "platform/device/Log.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using App::MarketScript;
using Kind = MarketScript::Line::Kind;

// One input text and what parsing it should give. The fields from kind onwards are compared only
// when read is true, so cases for skipped lines leave them at their defaults.
struct LineCase {
    const char* name;
    std::string text;
    bool read;
    Kind kind = Kind::Print;
    std::int64_t frame = 0;
    std::string code{};
    std::int32_t amount = 0;
    std::string description{};
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in failure
// messages.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class MarketScriptLineTest : public ::testing::TestWithParam<LineCase> {
protected:
    void SetUp() override { Platform::Log::Reset(); }
    void TearDown() override { Platform::Log::Reset(); }
};

TEST_P(MarketScriptLineTest, ReadsOrSkipsTheLine) {
    const LineCase& c = GetParam();
    const MarketScript script = MarketScript::Parse(c.text);
    // A one-line text must end up either as a parsed line or as a skipped one, not both. The
    // assertion also stops the test before lines()[0] could be read from an empty list.
    ASSERT_EQ(script.lines().size(), c.read ? 1u : 0u);
    EXPECT_EQ(script.skippedLines(), c.read ? 0 : 1);
    if (!c.read) return;
    const MarketScript::Line& line = script.lines()[0];
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.frame, c.frame);
    EXPECT_EQ(line.code, c.code);
    EXPECT_EQ(line.amount, c.amount);
    EXPECT_EQ(line.description, c.description);
}

// The accepted cases also pin down the text handling: a description keeps its double space but
// loses the newline, a trailing # comment does not count as extra words, and a carriage return is
// tolerated. Among the refused ones, 3000000000 is a valid number but exceeds the int32 limit of
// 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Lines, MarketScriptLineTest,
    ::testing::Values(
        LineCase{"BankWithADescriptionOfWords", "12 bank coins -30 bought a  siren\n", true,
                 Kind::Bank, 12, "coins", -30, "bought a  siren"},
        LineCase{"BankWithoutDescription", "3 bank gems 5", true, Kind::Bank, 3, "gems", 5, ""},
        LineCase{"Item", "4 item wheels_1 2  # a comment", true, Kind::Item, 4, "wheels_1", 2, ""},
        LineCase{"Print", "9 print\r\n", true, Kind::Print, 9},
        LineCase{"Buy", "7 buy product_paint_1", true, Kind::Buy, 7, "product_paint_1", 0, ""},
        LineCase{"BuyWithoutProduct", "7 buy", false},
        LineCase{"BuyOfTwoProducts", "7 buy product_paint_1 product_body_1", false},
        LineCase{"ItemWithExtraWords", "4 item wheels_1 2 3", false},
        LineCase{"PrintWithArguments", "9 print now", false},
        LineCase{"FrameZero", "0 bank coins 1", false},
        LineCase{"AmountNotANumber", "2 bank coins ten", false},
        LineCase{"AmountPast32Bits", "2 bank coins 3000000000", false},
        LineCase{"MissingAmount", "2 bank coins", false},
        LineCase{"UnknownKind", "2 gift coins 1", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarketScriptTest, LinesGoInFrameOrderKeepingFileOrderWithinAFrame) {
    // Frames 5, 2, 2, 1 in the file must come out as 1, 2, 2, 5, with "a" still before "b", so the
    // ordering has to be stable. The blank line and the comment line yield no entry and are not
    // counted as skipped either.
    const MarketScript script =
        MarketScript::Parse("5 print\n\n# nothing\n2 bank coins 1 a\n2 bank coins 2 b\n1 print\n");
    ASSERT_EQ(script.lines().size(), 4u);
    EXPECT_EQ(script.lines()[0].frame, 1);
    EXPECT_EQ(script.lines()[1].description, "a");
    EXPECT_EQ(script.lines()[2].description, "b");
    EXPECT_EQ(script.lines()[3].frame, 5);
    EXPECT_EQ(script.skippedLines(), 0);
}

}  // namespace
