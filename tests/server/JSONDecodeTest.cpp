/*
 * Pins down what the JSON decoder accepts, which value it builds and what it leaves behind on
 * failure. Most cases are rows of one table test, grouped into structure, numbers, texts and
 * malformed UTF-8; each row gives a text, the expected success flag and the expected value.
 * Separate tests cover repeated names, absent input, byte input and the form without a flag. The
 * decoder is deliberately pinned as lenient in places, such as with commas, so a stricter parser
 * would fail here. Some rows use JSON's own depth limit and follow it if it changes.
 */
#include "server/JSON.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The value is checked on failure too: it is null in most failing rows, but 0 for some bad
// numbers.
struct DecodeCase {
    const char* name;
    std::string text;
    bool success;
    JsonValue expected;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

class JSONDecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(JSONDecodeTable, Decodes) {
    const DecodeCase& c = GetParam();
    // Starts as the opposite of the expected result, so a decoder that never sets the flag fails
    // the test.
    bool success = !c.success;
    const JsonValue value = JSON::JsonDecode(c.text, success);
    EXPECT_EQ(success, c.success) << c.text;
    EXPECT_EQ(value, c.expected) << c.text << " gave " << value;
}

std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Builds the value that Nested describes as text. The first list already counts as depth 1, so the
// loop wraps depth - 1 times: depth 3 gives [[[]]].
JsonValue NestedValue(int depth) {
    JsonValue value{JsonList()};
    for (int i = 1; i < depth; ++i)
        value = JsonValue(JsonList{value});
    return value;
}

// Above the int32 maximum of 2147483647, so it needs the 64-bit kind.
const std::int64_t EPOCH_MS = 1700000000123;

// Commas are optional and may repeat: [,1,,2,] has two elements, and {"a":1 "b":2,} has two
// members. Reading stops after the first complete value, so trailing text does no harm. An
// unclosed container gives null and not the part read so far. The depth rows sit exactly on the
// limit and one past it, and the 200000 brackets must be refused by that limit before recursion
// could exhaust the stack.
INSTANTIATE_TEST_SUITE_P(
    Structure, JSONDecodeTable,
    ::testing::Values(
        DecodeCase{"EmptyObject", "{}", true, JsonTable()},
        DecodeCase{"EmptyArray", " [ ] ", true, JsonList()},
        DecodeCase{"EmptyText", "", false, JsonValue()},
        DecodeCase{"OnlyWhitespace", " \t\r\n", false, JsonValue()},
        DecodeCase{"MembersWithoutCommaAndTrailingComma", R"({"a":1 "b":2,})", true,
                   JsonTable{{"a", 1}, {"b", 2}}},
        DecodeCase{"StrayCommasInArray", "[,1,,2,]", true, JsonList{1, 2}},
        DecodeCase{"WireSeparators", R"({"a":[1, 2], "b":{"c":null}})", true,
                   JsonTable{{"a", JsonList{1, 2}}, {"b", JsonTable{{"c", nullptr}}}}},
        DecodeCase{"Words", "[true,false,null]", true, JsonList{true, false, nullptr}},
        DecodeCase{"TruncatedWord", "[nul]", false, JsonValue()},
        DecodeCase{"TextAfterValueIgnored", "{} trailing", true, JsonTable()},
        DecodeCase{"UnquotedName", "{a:1}", false, JsonValue()},
        DecodeCase{"NameWithoutColon", R"({"a" 1})", false, JsonValue()},
        DecodeCase{"MissingValue", R"({"a":})", false, JsonValue()},
        DecodeCase{"UnclosedObject", R"({"a":1)", false, JsonValue()},
        DecodeCase{"UnclosedArray", "[1, 2", false, JsonValue()},
        DecodeCase{"DepthAtLimit", Nested(JSON::MAX_DECODE_DEPTH), true,
                   NestedValue(JSON::MAX_DECODE_DEPTH)},
        DecodeCase{"DepthPastLimit", Nested(JSON::MAX_DECODE_DEPTH + 1), false, JsonValue()},
        DecodeCase{"VeryDeepFailsWithoutOverflow", std::string(200000, '['), false, JsonValue()}));

// The kind of a whole number depends on the length of its text as well as on its value.
// 000000000001 has twelve characters and is 64-bit although it is 1, while -2147483647 has eleven
// and is still 32-bit. -2147483648 is expected as 64-bit although it would fit in 32. Past the
// 64-bit range a whole number fails and does not become a double. 1e-400 reads as zero, but 1e400
// fails. A malformed number alone gives 0 with failure; inside an array it turns the whole result
// into null.
INSTANTIATE_TEST_SUITE_P(
    Numbers, JSONDecodeTable,
    ::testing::Values(
        DecodeCase{"NineDigitsInt32", "123456789", true, JsonValue(123456789)},
        DecodeCase{"Int32MaxInTenCharacters", "2147483647", true, JsonValue(2147483647)},
        DecodeCase{"OneAboveInt32Max", "2147483648", true, JsonValue(std::int64_t{2147483648})},
        DecodeCase{"NegativeOneAboveInt32Max", "-2147483648", true,
                   JsonValue(std::int64_t{-2147483648})},
        DecodeCase{"ElevenCharactersThatFit", "-2147483647", true, JsonValue(-2147483647)},
        DecodeCase{"EpochMillis", "1700000000123", true, JsonValue(EPOCH_MS)},
        DecodeCase{"TwelveCharactersAlwaysInt64", "000000000001", true, JsonValue(std::int64_t{1})},
        DecodeCase{"SeventeenDigitsExact", "12345678901234567", true,
                   JsonValue(std::int64_t{12345678901234567})},
        DecodeCase{"Int64Min", "-9223372036854775808", true,
                   JsonValue(std::numeric_limits<std::int64_t>::min())},
        DecodeCase{"BeyondInt64Fails", "[9223372036854775808]", false, JsonValue()},
        DecodeCase{"FractionIsDouble", "0.1", true, JsonValue(0.1)},
        DecodeCase{"FractionKeepsDoublePrecision", "0.30000000000000004", true,
                   JsonValue(0.30000000000000004)},
        DecodeCase{"LowerExponent", "1e3", true, JsonValue(1000.0)},
        DecodeCase{"UpperExponent", "1E5", true, JsonValue(100000.0)},
        DecodeCase{"SignedExponent", "-1.5E-3", true, JsonValue(-0.0015)},
        DecodeCase{"UnderflowReadsAsZero", "1e-400", true, JsonValue(0.0)},
        DecodeCase{"OverflowFails", "[1e400]", false, JsonValue()},
        DecodeCase{"LoneMinusGivesZero", "-", false, JsonValue(0)},
        DecodeCase{"MinusInsideRunFails", "1-2", false, JsonValue(0)},
        DecodeCase{"BadNumberFailsEnclosingArray", "[1, 1.2.3]", false, JsonValue()},
        DecodeCase{"LeadingPlusIsNotANumber", "+1", false, JsonValue()}));

INSTANTIATE_TEST_SUITE_P(
    Texts, JSONDecodeTable,
    ::testing::Values(
        DecodeCase{"ShortEscapes", R"("\"\\\/\b\f\n\r\t")", true, JsonValue("\"\\/\b\f\n\r\t")},
        DecodeCase{"UnicodeEscapeToUtf8", R"("caf\u00e9")", true, JsonValue("caf\xc3\xa9")},
        DecodeCase{"UpperCaseHex", R"("\u00C9")", true, JsonValue("\xc3\x89")},
        DecodeCase{"NulEscape", R"("a\u0000b")", true, JsonValue(std::string("a\0b", 3))},
        DecodeCase{"SurrogatePairIsOneCodePoint", R"("\ud83d\ude00")", true,
                   JsonValue("\xf0\x9f\x98\x80")},
        DecodeCase{"SecondHalfsBackslashAndUAreNotChecked", R"("\ud83dxxde00")", true,
                   JsonValue("\xf0\x9f\x98\x80")},
        DecodeCase{"LoneLowSurrogateFails", R"("\ude00")", false, JsonValue()},
        DecodeCase{"HighSurrogateWithoutLowFails", R"("\ud83d\u0041")", false, JsonValue()},
        DecodeCase{"HighSurrogateAtEndFails", R"("\ud83d")", false, JsonValue()},
        DecodeCase{"ShortUnicodeEscapeFails", R"("\u12")", false, JsonValue()},
        DecodeCase{"NonHexEscapeFails", R"("\u12G4")", false, JsonValue()},
        DecodeCase{"UnknownEscapeDropped", R"("a\xb")", true, JsonValue("ab")},
        DecodeCase{"UnterminatedFails", R"("abc)", false, JsonValue()},
        DecodeCase{"BackslashLastFails", "\"abc\\", false, JsonValue()},
        DecodeCase{"RawUtf8PassesThrough", "\"\xc3\xa9t\xc3\xa9\"", true,
                   JsonValue("\xc3\xa9t\xc3\xa9")},
        DecodeCase{"LongTextWithLateEscape",
                   "\"" + std::string(40, 'a') + "\\n" + std::string(40, 'b') + "\"", true,
                   JsonValue(std::string(40, 'a') + "\n" + std::string(40, 'b'))}));

// Malformed UTF-8 is replaced while decoding (one U+FFFD per malformed byte), and an unknown
// escape drops the whole character after its backslash, so a decoded text is always valid UTF-8.
const std::string FFFD = "\xef\xbf\xbd";
// Some literals are split before a "b" because C++ would otherwise read it as a further hex digit
// of the escape. The bytes f4 90 80 80 would encode 0x110000, one past the last code point, and
// give four replacements. After a backslash one malformed byte is dropped: of ff a9 only a9
// becomes U+FFFD. In KeysToo both names become the same U+FFFD, so the second value replaces the
// first and one member is left.
INSTANTIATE_TEST_SUITE_P(
    MalformedUtf8, JSONDecodeTable,
    ::testing::Values(
        DecodeCase{"StrayBytes", "\"a\xff\xc3z\"", true, JsonValue("a" + FFFD + FFFD + "z")},
        DecodeCase{"CutSequenceAtEnd", "\"\xe2\x82\"", true, JsonValue(FFFD + FFFD)},
        DecodeCase{"OverlongSlash", "\"\xc0\xaf\"", true, JsonValue(FFFD + FFFD)},
        DecodeCase{"EncodedSurrogate", "\"\xed\xa0\x80\"", true, JsonValue(FFFD + FFFD + FFFD)},
        DecodeCase{"BeyondLastCodePoint", "\"\xf4\x90\x80\x80\"", true,
                   JsonValue(FFFD + FFFD + FFFD + FFFD)},
        DecodeCase{"InLongTextPastTheFastScan", "\"" + std::string(37, 'a') + "\xfe" + "b\"", true,
                   JsonValue(std::string(37, 'a') + FFFD + "b")},
        DecodeCase{"BesideAnEscape", "\"\\n\xff\xc3\xa9\"", true,
                   JsonValue("\n" + FFFD + "\xc3\xa9")},
        DecodeCase{"ValidAfterEscapeKept", "\"\\u00e9\xf0\x9f\x98\x80\"", true,
                   JsonValue("\xc3\xa9\xf0\x9f\x98\x80")},
        DecodeCase{"BackslashBeforeTwoByteCharacter",
                   "\"a\\\xc3\xa9"
                   "b\"",
                   true, JsonValue("ab")},
        DecodeCase{"BackslashBeforeFourByteCharacter",
                   "\"a\\\xf0\x9f\x98\x80"
                   "b\"",
                   true, JsonValue("ab")},
        DecodeCase{"BackslashBeforeMalformedByte",
                   "\"a\\\xff\xa9"
                   "b\"",
                   true, JsonValue("a" + FFFD + "b")},
        DecodeCase{"KeysToo", "{\"\xff\":1, \"\xfe\":2}", true, JsonTable{{FFFD, 2}}}));

// Whatever the bytes, the second encode of a decoded text equals the first.
TEST(JSONDecodeTest, MalformedTextsEncodeTheSameTwice) {
    // Together these bring malformed bytes into names and values, next to escapes and behind a
    // long plain run. In the first text the two names fall together after replacement.
    const std::vector<std::string> texts = {
        "{\"\xff\":1, \"\xfe\":2}",
        "[\"a\\\xc3\xa9"
        "b\", \"\xe2\x82\", \"" +
            std::string(50, 'x') + "\xc3\"]",
        "{\"k\\\xf0\x9f\x98\x80\":\"\xed\xa0\x80\\t\xc0\"}",
    };
    for (const std::string& text : texts) {
        // The first decode may repair the text; from then on nothing may change. The encoded form
        // must decode with success, encode to the same text and equal the value decoded from the
        // raw bytes.
        const std::optional<std::string> first = JSON::JsonEncode(JSON::JsonDecode(text));
        ASSERT_TRUE(first) << text;
        bool success = false;
        const JsonValue again = JSON::JsonDecode(*first, success);
        ASSERT_TRUE(success) << *first;
        EXPECT_EQ(JSON::JsonEncode(again), first) << text;
        EXPECT_EQ(again, JSON::JsonDecode(text)) << text;
    }
}

// The second "a" overwrites the value at position 0 and does not move to the end, so the size
// stays 2.
TEST(JSONDecodeTest, RepeatedNameReplacesTheValueInPlace) {
    const JsonValue value = JSON::JsonDecode(R"({"a":1, "b":2, "a":3})");
    ASSERT_TRUE(value.IsTable());
    const JsonTable& table = *value.AsTable();
    ASSERT_EQ(table.Size(), 2u);
    EXPECT_EQ(table.KeyAt(0), "a");
    EXPECT_EQ(table.ValueAt(0), JsonValue(3));
}

TEST(JSONDecodeTest, RepeatedLongNamesInSmallAndWideObjects) {
    const std::string name = "\"a name longer than the inline limit\"";
    // Runs the same check on an object with no other members and on one with 20, in case lookup
    // differs with size. The name occurs three times but counts once, so the sizes are 1 and 21,
    // and the last value, 3, stands at position 0.
    for (int extra : {0, 20}) {
        SCOPED_TRACE(extra);
        std::string text = "{" + name + ":1";
        for (int i = 0; i < extra; ++i)
            text += ", \"k" + std::to_string(i) + "\":" + std::to_string(i);
        text += ", " + name + ":2, " + name + ":3}";
        const JsonValue value = JSON::JsonDecode(text);
        ASSERT_TRUE(value.IsTable());
        EXPECT_EQ(value.AsTable()->Size(), static_cast<std::size_t>(extra + 1));
        EXPECT_EQ(value.AsTable()->ValueAt(0), JsonValue(3));
    }
}

// The 500 names are followed by a second "k7". It must be found among all of them, replace the
// value at position 7 and leave the size and the last name as they were.
TEST(JSONDecodeTest, WideObjectKeepsOrderAndLastValueOfRepeats) {
    std::string text = "{";
    for (int i = 0; i < 500; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k7\":\"again\"}";
    const JsonValue value = JSON::JsonDecode(text);
    ASSERT_TRUE(value.IsTable());
    const JsonTable& table = *value.AsTable();
    ASSERT_EQ(table.Size(), 500u);
    EXPECT_EQ(table.KeyAt(499), "k499");
    EXPECT_EQ(table.GetString("k7"), "again");
    EXPECT_EQ(table.KeyAt(7), "k7");
}

// Absent and empty are different inputs. A default string_view and a null char pointer have no
// data pointer and give null with success; "" and std::string() point to a text of length zero and
// fail.
TEST(JSONDecodeTest, AbsentTextIsNullAndSucceeds) {
    bool success = false;
    EXPECT_EQ(JSON::JsonDecode(std::string_view(), success), JsonValue());
    EXPECT_TRUE(success);

    // Cleared again so that the pointer form has to set the flag itself.
    success = false;
    const char* absent = nullptr;
    EXPECT_EQ(JSON::JsonDecode(absent, success), JsonValue());
    EXPECT_TRUE(success);
    EXPECT_EQ(JSON::JsonDecode(absent), JsonValue());

    // Present but empty still fails, whichever way it is passed.
    success = true;
    JSON::JsonDecode("", success);
    EXPECT_FALSE(success);
    success = true;
    JSON::JsonDecode(std::string(), success);
    EXPECT_FALSE(success);
    // A literal goes through the pointer form and still parses.
    EXPECT_EQ(JSON::JsonDecode("[1]"), JsonValue(JsonList{1}));
}

// The byte form does not decode UTF-8: each of the two bytes of the accented letter is above 0x7f
// and becomes its own question mark.
TEST(JSONDecodeTest, BytesAreReadAsAscii) {
    const std::vector<std::uint8_t> bytes = {'"', 'a', 0xC3, 0xA9, '"'};
    EXPECT_EQ(JSON::JsonDecode(bytes), JsonValue("a??"));
}

// Without a flag the caller cannot tell failure from a real value: a broken array looks like null
// and a broken number like 0.
TEST(JSONDecodeTest, FlaglessFormGivesWhatWasProduced) {
    EXPECT_EQ(JSON::JsonDecode("[1,"), JsonValue());
    EXPECT_EQ(JSON::JsonDecode("1-"), JsonValue(0));
}

}  // namespace
