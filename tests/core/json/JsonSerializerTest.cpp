/*
 * Checks the JSON serializer in both directions: text decoded into a JsonValue tree, and a tree
 * encoded as compact or pretty text. Most behaviour is pinned by tables of cases, where a struct
 * holds one row and one parameterised test body runs once for each row, so a new rule usually
 * needs a new row and no new code. Separate tests cover what a row can't express, such as absent
 * text, raw byte input and trees past the depth limit. The round-trip tests join the two halves by
 * encoding a tree, decoding the result and comparing it with the original.
 */
#include "core/json/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ZBCore::Utils::JsonSerializer;

// --- reading -------------------------------------------------------------------------------

struct DecodeCase {
    const char* name;
    // Decoding stops after the first complete value, so "[1] trailing {" succeeds, while a
    // container or string that is still open when the text ends fails. Commas are loose
    // separators: repeated, leading, trailing and missing ones are accepted, but the colon after a
    // name is required.
    std::string text;
    bool success;
    // On failure this is what comes back beside the false flag. A number that fails at the top
    // level gives the int 0, while the other failing rows give null, including "[1e5]", where the
    // bad number sits inside a list.
    JsonValue expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct. Without it a failing row would be printed as raw bytes and not by its
// name.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonDecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(JsonDecodeTable, ReadsTheValueAndKind) {
    const DecodeCase& c = GetParam();
    // Starts as the opposite of the expected flag, so a decoder that leaves the flag unwritten
    // fails the row in both directions.
    bool success = !c.success;
    const JsonValue value = JsonSerializer::JsonDecode(c.text, success);
    EXPECT_EQ(success, c.success);
    // Equality already tells an Int32 from an Int64 of the same value. Comparing the kind by
    // itself makes that sort of mismatch readable in the failure output, where both values would
    // print alike.
    EXPECT_EQ(value.Kind(), c.expected.Kind()) << value;
    EXPECT_EQ(value, c.expected) << value;
}

// Lets a row nest tables inside lists and other tables without spelling out both types. Members
// keep the order given here, which the compact encoding rows depend on.
JsonValue Table(std::initializer_list<std::pair<std::string_view, JsonValue>> members) {
    return JsonValue(JsonTable(members));
}

JsonValue List(std::initializer_list<JsonValue> items) {
    return JsonValue(JsonList(items));
}

// Number kinds follow the characters, not just the value. A dot makes a 32-bit float, so "0.1"
// equals 0.1f, and "1e5" fails because it has an exponent but no dot. Without a dot, up to eleven
// characters give an Int32 if the value fits and an Int64 if it doesn't; twelve or more give an
// Int64 regardless. So "00000000005" is Int32 5, but "-00000000001" is Int64 -1. A member name is
// read after whatever token opens it: in {5":1} the 5 stands where the quote should be, leaving an
// empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDecodeTable,
    ::testing::Values(
        DecodeCase{"ObjectWithInt", R"({"item_count": 1})", true, Table({{"item_count", 1}})},
        DecodeCase{"MixedArray", R"([1, 2.5, "s", true, null])", true,
                   List({1, 2.5f, "s", true, nullptr})},
        DecodeCase{"Int32Max", "2147483647", true, JsonValue(2147483647)},
        DecodeCase{"JustPastInt32", "2147483648", true, JsonValue(std::int64_t{2147483648})},
        DecodeCase{"Int32MinElevenChars", "-2147483648", true,
                   JsonValue(std::numeric_limits<std::int32_t>::min())},
        DecodeCase{"TwelveCharsIsLong", "123456789012", true,
                   JsonValue(std::int64_t{123456789012})},
        DecodeCase{"TwelveCharsSmallValueIsLong", "-00000000001", true,
                   JsonValue(std::int64_t{-1})},
        DecodeCase{"ElevenCharsSmallValueIsInt", "00000000005", true, JsonValue(5)},
        DecodeCase{"PlusSignStartsNoValue", "+7", false, JsonValue()},
        DecodeCase{"PlusSignInsideANumber", "[1.5e+3, -2]", true, List({1500.0f, -2})},
        DecodeCase{"DotMakesAFloat", "2.0", true, JsonValue(2.0f)},
        DecodeCase{"FloatIsThirtyTwoBit", "0.1", true, JsonValue(0.1f)},
        DecodeCase{"FloatWithExponent", "1.5E3", true, JsonValue(1500.0f)},
        DecodeCase{"FloatTooSmallIsZero", "1.0e-50", true, JsonValue(0.0f)},
        DecodeCase{"FloatTooLargeFails", "1.5e40", false, JsonValue(0)},
        DecodeCase{"ExponentWithoutDotFails", "1e5", false, JsonValue(0)},
        DecodeCase{"LoneMinusFails", "-", false, JsonValue(0)},
        DecodeCase{"LongOverflowFails", "99999999999999999999", false, JsonValue(0)},
        DecodeCase{"FailedNumberInsideIsNull", "[1e5]", false, JsonValue()},
        DecodeCase{"RepeatedAndTrailingCommas", R"({"a":1,,"b":2,})", true,
                   Table({{"a", 1}, {"b", 2}})},
        DecodeCase{"MissingCommas", R"({"a":1 "b":2})", true, Table({{"a", 1}, {"b", 2}})},
        DecodeCase{"ArrayCommas", "[,1,,2,]", true, List({1, 2})},
        DecodeCase{"RepeatedNameKeepsTheLast", R"({"a":1,"a":2})", true, Table({{"a", 2}})},
        DecodeCase{"MissingColonFails", R"({"a" 1})", false, JsonValue()},
        DecodeCase{"UnclosedArrayFails", "[1, 2", false, JsonValue()},
        DecodeCase{"UnclosedObjectFails", R"({"a":1)", false, JsonValue()},
        DecodeCase{"ColonInArrayFails", "[1:2]", false, JsonValue()},
        DecodeCase{"NulAtTheEndFails", "nul", false, JsonValue()},
        DecodeCase{"TruAtTheEndFails", "[tru", false, JsonValue()},
        DecodeCase{"FalsehoodIsFalse", "falsehood", true, JsonValue(false)},
        DecodeCase{"TextAfterTheValueIgnored", "[1] trailing {", true, List({1})},
        DecodeCase{"LeadingWhitespace", " \t\r\n 7", true, JsonValue(7)},
        DecodeCase{"FormFeedIsNotWhitespace", "\f7", false, JsonValue()},
        DecodeCase{"EmptyTextFails", "", false, JsonValue()},
        DecodeCase{"UnicodeEscapeAndDroppedEscape", R"("\u0041\q")", true, JsonValue("A")},
        DecodeCase{"ShortEscapes", R"("\"\\\/\b\f\n\r\t")", true, JsonValue("\"\\/\b\f\n\r\t")},
        DecodeCase{"SurrogatePair", R"("\ud83d\ude93")", true, JsonValue("\xF0\x9F\x9A\x93")},
        DecodeCase{"LoneHighSurrogateFails", R"("\ud83d x")", false, JsonValue()},
        DecodeCase{"LoneLowSurrogateIsReplaced", R"("\ude93")", true, JsonValue("\xEF\xBF\xBD")},
        DecodeCase{"ShortUnicodeEscapeFails", R"("\u00)", false, JsonValue()},
        DecodeCase{"BadHexFails", R"("\u00zz")", false, JsonValue()},
        DecodeCase{"UnclosedStringFails", R"("abc)", false, JsonValue()},
        DecodeCase{"RawUtf8KeptAsItIs", "\"caf\xC3\xA9\"", true, JsonValue("caf\xC3\xA9")},
        DecodeCase{"NameIsReadWhateverTokenOpensIt", R"({5":1})", true, Table({{"", 1}})},
        DecodeCase{"NameWithoutATokenFails", R"({a":1})", false, JsonValue()},
        DecodeCase{"DeepNestingFails", std::string(300, '[') + std::string(300, ']'), false,
                   JsonValue()}),
    [](const auto& info) { return std::string(info.param.name); });

// A default string_view has a null data pointer, unlike the std::string behind the EmptyTextFails
// row. The two must stay apart: absent text is a successful null, while present but empty text is
// a failure.
TEST(JsonSerializerTest, AbsentTextIsNullAndSucceeds) {
    bool success = false;
    EXPECT_TRUE(JsonSerializer::JsonDecode(std::string_view(), success).IsNull());
    EXPECT_TRUE(success);
}

// The byte overload doesn't decode UTF-8. The accented letter takes two bytes, 0xC3 and 0xA9, and
// each becomes its own question mark, whereas the text overload keeps both bytes, as the
// RawUtf8KeptAsItIs row shows.
TEST(JsonSerializerTest, BytesAboveAsciiReadAsQuestionMarks) {
    const std::vector<std::uint8_t> bytes = {'"', 'c', 'a', 'f', 0xC3, 0xA9, '"'};
    EXPECT_EQ(JsonSerializer::JsonDecode(std::span<const std::uint8_t>(bytes)), JsonValue("caf??"));
}

// --- writing -------------------------------------------------------------------------------

struct EncodeCase {
    const char* name;
    JsonValue value;
    // Compact still means a space after each comma, but none after a colon.
    std::string compact;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonEncodeTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(JsonEncodeTable, WritesTheExactText) {
    const EncodeCase& c = GetParam();
    // The encoder returns an empty optional when it refuses a tree. The placeholder turns that
    // into an ordinary mismatch, where dereferencing the empty optional would be undefined.
    EXPECT_EQ(JsonSerializer::JsonEncode(c.value).value_or("<none>"), c.compact);
}

// Doubles are written with at most fifteen significant digits, so 0.1f shows its widened value
// 0.100000001490116 and 2.0f loses its dot. The exponent form begins at 1E+15 on the large side
// and at 1E-05 on the small side. Longs keep every digit: 9007199254740993 is 2^53 + 1, which a
// double can't hold, so a detour through double would change its last digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEncodeTable,
    ::testing::Values(
        EncodeCase{"Int", JsonValue(42), "42"}, EncodeCase{"Half", JsonValue(2.5), "2.5"},
        EncodeCase{"FloatTenth", JsonValue(0.1f), "0.100000001490116"},
        EncodeCase{"FloatTwoIsWholeNumber", JsonValue(2.0f), "2"},
        EncodeCase{"SmallPlain", JsonValue(0.0001), "0.0001"},
        EncodeCase{"SmallScientific", JsonValue(0.00001), "1E-05"},
        EncodeCase{"FifteenDigitsPlain", JsonValue(std::int64_t{123456789012345}),
                   "123456789012345"},
        EncodeCase{"TenToTheFifteenth", JsonValue(1e15), "1E+15"},
        EncodeCase{"LongKeepsItsDigits", JsonValue(std::int64_t{1234567890123456789}),
                   "1234567890123456789"},
        EncodeCase{"SixteenDigitsKeepTheirLast", JsonValue(std::int64_t{9007199254740993}),
                   "9007199254740993"},
        EncodeCase{"LongMinimum", JsonValue(std::numeric_limits<std::int64_t>::min()),
                   "-9223372036854775808"},
        EncodeCase{"Negative", JsonValue(-3), "-3"},
        EncodeCase{"NegativeZero", JsonValue(-0.0), "0"},
        EncodeCase{"NaN", JsonValue(std::numeric_limits<double>::quiet_NaN()), "NaN"},
        EncodeCase{"Infinity", JsonValue(std::numeric_limits<double>::infinity()), "Infinity"},
        EncodeCase{"MinusInfinity", JsonValue(-std::numeric_limits<double>::infinity()),
                   "-Infinity"},
        EncodeCase{"Null", JsonValue(), "null"}, EncodeCase{"True", JsonValue(true), "true"},
        EncodeCase{"False", JsonValue(false), "false"},
        EncodeCase{"LineFeedAndAccent", JsonValue("a\nb\xC3\xA9"), R"("a\nb\u00e9")"},
        EncodeCase{"ShortEscapes", JsonValue("\"\\\b\t\n\f\r/"), R"("\"\\\b\t\n\f\r/")"},
        EncodeCase{"OtherControls", JsonValue(std::string("\x01\x0b\x7f\0", 4)),
                   R"("\u0001\u000b\u007f\u0000")"},
        EncodeCase{"BeyondBasicPlane", JsonValue("\xF0\x9F\x9A\x93"), R"("\ud83d\ude93")"},
        EncodeCase{"MalformedUtf8", JsonValue("\xC3("), R"("\ufffd(")"},
        EncodeCase{"EmptyTable", JsonValue(JsonTable()), "{}"},
        EncodeCase{"EmptyList", JsonValue(JsonList()), "[]"},
        EncodeCase{"OneEntry", Table({{"agreed_abc", 1}}), R"({"agreed_abc":1})"},
        EncodeCase{"TableKeepsItsOrder", Table({{"b", 1}, {"a", List({1, "x", JsonValue()})}}),
                   R"({"b":1, "a":[1, "x", null]})"},
        EncodeCase{"NestedTable", Table({{"t", Table({{"k", 2.5f}})}}), R"({"t":{"k":2.5}})"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrettyCase {
    const char* name;
    JsonValue value;
    std::string pretty;
};

void PrintTo(const PrettyCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonPrettyTable : public ::testing::TestWithParam<PrettyCase> {};

TEST_P(JsonPrettyTable, WritesTheExactText) {
    const PrettyCase& c = GetParam();
    EXPECT_EQ(JsonSerializer::JsonEncode(c.value, true).value_or("<none>"), c.pretty);
}

// Pretty text puts one table member on a line, indented three spaces a level. Members are sorted
// by letter first, and lowercase goes before uppercase of the same letter, giving a, A, b, B where
// byte order would give A, B, a, b. A list stays compact along with everything inside it, so a
// table within a list keeps its insertion order, k before j. An empty table still gets a blank
// line between its braces.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonPrettyTable,
    ::testing::Values(
        PrettyCase{"SortedOneALine", Table({{"b", 2}, {"a", 1}}),
                   "{\n   \"a\": 1,\n   \"b\": 2\n}"},
        PrettyCase{"EmptyTable", JsonValue(JsonTable()), "{\n\n}"},
        PrettyCase{"CaseAfterLetter", Table({{"B", 1}, {"b", 2}, {"A", 3}, {"a", 4}}),
                   "{\n   \"a\": 4,\n   \"A\": 3,\n   \"b\": 2,\n   \"B\": 1\n}"},
        PrettyCase{"NestedTablesIndentListsStayCompact",
                   Table({{"z", Table({{"y", 1}})}, {"l", List({Table({{"k", 1}, {"j", 2}})})}}),
                   "{\n   \"l\": [{\"k\":1, \"j\":2}],\n   \"z\": {\n      \"y\": 1\n   }\n}"},
        PrettyCase{"NestedEmptyTable", Table({{"e", JsonValue(JsonTable())}}),
                   "{\n   \"e\": {\n\n   }\n}"},
        PrettyCase{"NonTableIsCompact", List({1, 2}), "[1, 2]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonSerializerTest, TooDeepATreeIsNotWritten) {
    JsonValue value(1);
    // Each pass wraps the value in one more list, ending one level past the limit around the
    // innermost int.
    for (int i = 0; i < JsonSerializer::MAX_ENCODE_DEPTH + 1; ++i)
        value = JsonValue(JsonList{std::move(value)});
    // Refusing means no text at all, not a truncated one, and the limit holds for both layouts.
    EXPECT_FALSE(JsonSerializer::JsonEncode(value).has_value());
    EXPECT_FALSE(JsonSerializer::JsonEncode(value, true).has_value());
}

// --- round trips ---------------------------------------------------------------------------

TEST(JsonSerializerTest, SavedValuesReadBackAsTheyWereWritten) {
    // What a bucket holds: ints, floats, texts (longs and holders are texts), and a reloaded
    // table's bools and nulls.
    const JsonValue table = Table({
        {"int", 7},
        {"negative", std::numeric_limits<std::int32_t>::min()},
        {"float", 0.1f},
        {"fraction", -1234.5f},
        {"tiny", 1.0e-20f},
        {"huge", std::numeric_limits<float>::max()},
        {"long_text", "5000000000"},
        {"holder", R"({"savedList":[1,2]})"},
        {"unicode", "caf\xC3\xA9 \xF0\x9F\x9A\x93 \"q\" \\ \n"},
        {"flag", true},
        {"nothing", JsonValue()},
        {"list", List({1, 2.5f, "x"})},
        {"nested", Table({{"k", 3}})},
    });
    // The table's fractional floats survive because their text has a dot and fifteen digits, more
    // than a 32-bit float needs to be restored exactly. For example, 0.1f is written as
    // 0.100000001490116 and read back as 0.1f.
    for (bool pretty : {false, true}) {
        SCOPED_TRACE(pretty);
        const std::optional<std::string> text = JsonSerializer::JsonEncode(table, pretty);
        ASSERT_TRUE(text.has_value());
        bool success = false;
        const JsonValue back = JsonSerializer::JsonDecode(*text, success);
        ASSERT_TRUE(success) << *text;
        // Pretty text sorts the members, so the tree read back has another order than the
        // original. The comparison holds because table equality ignores member order.
        EXPECT_EQ(back, table) << *text;
    }
}

// The number kind of a whole float is lost on the way: 2.0f is written as "2" and read as an
// Int32. 1e10f is written as "10000000000", which doesn't fit 32 bits and so becomes an Int64.
// Code that saves floats has to read them back through a getter that also accepts integers, such
// as GetDouble.
TEST(JsonSerializerTest, WholeFloatsComeBackAsInts) {
    const JsonValue back =
        JsonSerializer::JsonDecode(*JsonSerializer::JsonEncode(List({2.0f, 1e10f})));
    EXPECT_EQ(back, List({2, std::int64_t{10000000000}}));
}

}  // namespace
