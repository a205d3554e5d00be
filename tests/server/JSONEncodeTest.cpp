/*
 * Fixes the exact text that the JSON encoder writes, since order, spacing, number format and
 * escapes are all compared character by character. Table rows pair a value with its text for
 * structure, numbers and texts. Further tests cover what is logged, how deep a value may nest and
 * whether a value survives encoding and decoding. Encoding returns an optional, which is empty
 * when the nesting passes the encode limit; a number that is not finite becomes null and does not
 * fail.
 */
#include "server/JSON.h"

#include "platform/device/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct EncodeCase {
    const char* name;
    JsonValue value;
    std::string text;
};

void PrintTo(const EncodeCase& c, std::ostream* out) {
    *out << c.name;
}

class JSONEncodeTable : public ::testing::TestWithParam<EncodeCase> {};

// The assertion on the optional must come first, as the next line dereferences it.
TEST_P(JSONEncodeTable, Encodes) {
    const EncodeCase& c = GetParam();
    const std::optional<std::string> text = JSON::JsonEncode(c.value);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
}

// A comma is followed by a space but a colon is not. Members keep insertion order, so "b" stays
// before "a".
INSTANTIATE_TEST_SUITE_P(
    Structure, JSONEncodeTable,
    ::testing::Values(EncodeCase{"MembersInInsertionOrderWithCommaSpace",
                                 JsonTable{{"b", 2}, {"a", 1}}, R"({"b":2, "a":1})"},
                      EncodeCase{
                          "NestedContainers",
                          JsonTable{{"list", JsonList{1, "x", true, nullptr}}, {"t", JsonTable()}},
                          R"({"list":[1, "x", true, null], "t":{}})"},
                      EncodeCase{"EmptyList", JsonList(), "[]"},
                      EncodeCase{"Words", JsonList{true, false, nullptr}, "[true, false, null]"}));

// Whole numbers never pass through double: 9007199254740993 is 2^53 + 1, which a double cannot
// hold. Doubles are rounded to 15 significant digits, so 0.1f, widened to 0.10000000149011612,
// ends in ...490116. Exponents have a sign and at least two digits; 0.0001 is still plain, while
// 0.00001 becomes 1E-05.
INSTANTIATE_TEST_SUITE_P(
    Numbers, JSONEncodeTable,
    ::testing::Values(
        EncodeCase{"EpochMillisExact", JsonValue(std::int64_t{1700000000123}), "1700000000123"},
        EncodeCase{"SixteenDigitsExact", JsonValue(std::int64_t{9007199254740993}),
                   "9007199254740993"},
        EncodeCase{"Int64MaxExact", JsonValue(std::numeric_limits<std::int64_t>::max()),
                   "9223372036854775807"},
        EncodeCase{"Int64MinExact", JsonValue(std::numeric_limits<std::int64_t>::min()),
                   "-9223372036854775808"},
        EncodeCase{"NegativeInt32", JsonValue(-42), "-42"},
        EncodeCase{"Half", JsonValue(0.5), "0.5"}, EncodeCase{"Tenth", JsonValue(0.1), "0.1"},
        EncodeCase{"FloatTenthIsItsWidenedValue", JsonValue(0.1f), "0.100000001490116"},
        EncodeCase{"FloatHalfIsExact", JsonValue(0.5f), "0.5"},
        EncodeCase{"IntegralDouble", JsonValue(3.0), "3"},
        EncodeCase{"LargeUsesExponent", JsonValue(1e20), "1E+20"},
        EncodeCase{"SmallUsesExponent", JsonValue(0.00001), "1E-05"},
        EncodeCase{"SmallStillPlain", JsonValue(0.0001), "0.0001"},
        EncodeCase{"FifteenSignificantDigits", JsonValue(0.1234567890123456789),
                   "0.123456789012346"},
        EncodeCase{"DoubleBeyondFifteenDigits", JsonValue(123456789012345678.0),
                   "1.23456789012346E+17"},
        EncodeCase{"NegativeZeroIsZero", JsonValue(-0.0), "0"},
        EncodeCase{"NaNIsNull", JsonValue(std::nan("")), "null"},
        EncodeCase{"InfinityIsNull", JsonList{std::numeric_limits<double>::infinity()}, "[null]"}));

INSTANTIATE_TEST_SUITE_P(
    Texts, JSONEncodeTable,
    ::testing::Values(
        EncodeCase{"TabAndNonAsciiLetter", JsonValue("a\tb\xc3\xa9"), R"("a\tb\u00e9")"},
        EncodeCase{"QuoteAndBackslash", JsonValue("say \"hi\" \\o/"), R"("say \"hi\" \\o/")"},
        EncodeCase{"ShortEscapes", JsonValue("\b\f\n\r"), R"("\b\f\n\r")"},
        EncodeCase{"OtherControlsAsUnicode", JsonValue(std::string("\x0b\x01\x7f\0", 4)),
                   R"("\u000b\u0001\u007f\u0000")"},
        EncodeCase{"OutsideBasicPlaneAsSurrogates", JsonValue("\xf0\x9f\x98\x80"),
                   R"("\ud83d\ude00")"},
        EncodeCase{"ThreeByteCharacter", JsonValue("\xe2\x82\xac"), R"("\u20ac")"},
        EncodeCase{"MalformedUtf8AsReplacement", JsonValue("a\xff\xc3z"), R"("a\ufffd\ufffdz")"},
        EncodeCase{"EncodedSurrogateAsReplacement", JsonValue("\xed\xa0\x80"),
                   R"("\ufffd\ufffd\ufffd")"},
        EncodeCase{"LongPlainRun", JsonValue(std::string(37, 'x') + "\"" + std::string(20, 'y')),
                   "\"" + std::string(37, 'x') + "\\\"" + std::string(20, 'y') + "\""},
        EncodeCase{"EmptyText", JsonValue(""), R"("")"},
        EncodeCase{"KeysAreEscapedToo", JsonTable{{"k\xc3\xa9", 1}}, R"({"k\u00e9":1})"}));

TEST(JSONEncodeTest, NonFiniteNumberIsLogged) {
    // Must exist before the encode call, or the message would not be captured.
    Platform::LogCapture capture;
    EXPECT_EQ(JSON::JsonEncode(JsonValue(std::nan(""))), "null");
    EXPECT_TRUE(capture.Contains("non-finite"));
}

// A depth of 1 is a single empty list, so the loop adds depth - 1 lists around it.
JsonValue NestedLists(int depth) {
    JsonValue value{JsonList()};
    for (int i = 1; i < depth; ++i)
        value = JsonValue(JsonList{value});
    return value;
}

// The two tables around the decoded value add two levels, so the encode limit has to stay at least
// two above the decode limit. Bringing the limits closer together breaks this test.
TEST(JSONEncodeTest, DecodedValueAtTheDecodeLimitStillEncodesWhenWrapped) {
    const std::string deepest =
        std::string(JSON::MAX_DECODE_DEPTH, '[') + std::string(JSON::MAX_DECODE_DEPTH, ']');
    bool success = false;
    JsonValue decoded = JSON::JsonDecode(deepest, success);
    ASSERT_TRUE(success);
    // As a request would carry it: inside its arguments, inside the body.
    const JsonValue body{JsonTable{{"args", JsonTable{{"payload", std::move(decoded)}}}}};
    const std::optional<std::string> text = JSON::JsonEncode(body);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, R"({"args":{"payload":)" + deepest + "}}");
}

TEST(JSONEncodeTest, NestingPastTheEncodeLimitCannotBeEncoded) {
    Platform::LogCapture capture;
    // Exactly at the limit, so this still encodes. The table wrapped around it below adds the one
    // level that is too many, which shows that tables count towards the depth as lists do.
    JsonValue value = NestedLists(JSON::MAX_ENCODE_DEPTH);
    EXPECT_TRUE(JSON::JsonEncode(value).has_value());
    value = JsonValue(JsonTable{{"deeper", value}});
    EXPECT_FALSE(JSON::JsonEncode(value).has_value());
    EXPECT_TRUE(capture.Contains("nested too deeply"));
}

// The doubles here have few digits and a fraction, so 15 digits hold them exactly. A value such as
// 3.0 would not fit this test: it is written as 3 and read back as a whole number. "justAbove" is
// the first value past int32, where the 64-bit kind must be kept.
TEST(JSONEncodeTest, RoundTripKeepsKindsAndOrder) {
    const JsonTable original{
        {"id", "5f0c1e2a9b8d7c6e5f4a3b2c"},
        {"count", 12},
        {"big", std::int64_t{4102444800000}},
        {"justAbove", std::int64_t{2147483648}},
        {"ratio", 0.25},
        {"tiny", 1.5e-7},
        {"flag", false},
        {"nothing", nullptr},
        {"text", "line\nbreak \xc3\xa9\xf0\x9f\x98\x80 \"quoted\""},
        {"nested", JsonTable{{"z", JsonList{1, 2.5, "three", JsonTable{{"q", true}}}}, {"a", 1}}},
    };
    const std::optional<std::string> text = JSON::JsonEncode(original);
    ASSERT_TRUE(text.has_value());
    bool success = false;
    const JsonValue decoded = JSON::JsonDecode(*text, success);
    ASSERT_TRUE(success);
    EXPECT_EQ(decoded, JsonValue(original));
    // Same text again: order survives the trip.
    EXPECT_EQ(JSON::JsonEncode(decoded), text);
}

// The helpers must give the same text as full encoding does. NumberToText returns an empty text
// for a value that is not a number.
TEST(JSONEncodeTest, FormatDoubleAndNumberTextMatchTheWireForm) {
    EXPECT_EQ(JSON::FormatDouble(2.5), "2.5");
    EXPECT_EQ(JSON::FormatDouble(1e21), "1E+21");
    EXPECT_EQ(JSON::NumberToText(JsonValue(std::int64_t{1700000000123})), "1700000000123");
    EXPECT_EQ(JSON::NumberToText(JsonValue(-7)), "-7");
    EXPECT_EQ(JSON::NumberToText(JsonValue("x")), "");
}

}  // namespace
