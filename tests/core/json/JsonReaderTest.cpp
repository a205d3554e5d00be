/*
 * Feeds the same texts to JsonReader under the lenient and the wire dialect and checks each result
 * against its own expected outcome. The table holds only inputs on which the two disagree, in
 * success, in the kind of value or in its content. Each row passes through ExpectRead twice, once
 * per dialect.
 */
#include "core/json/JsonReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct Outcome {
    bool success;
    // Compared after a failed read too, so it also fixes what the reader leaves behind: 0 for some
    // rejected numbers, a default JsonValue for the other failures.
    JsonValue value;
};

// One text where the two dialects part, and what each makes of it.
struct DialectCase {
    const char* name;
    std::string text;
    Outcome lenient;
    Outcome wire;
};

void PrintTo(const DialectCase& c, std::ostream* out) {
    *out << c.name;
}

template <class Dialect>
void ExpectRead(const std::string& text, const Outcome& expected) {
    // Starts as a string no row expects, so a reader that returned without setting the value would
    // be noticed.
    JsonValue value(std::string("not read"));
    const bool success = JsonReader::Read<Dialect>(text, value);
    EXPECT_EQ(success, expected.success) << text;
    // The kind is checked separately because the dialects may give the same number as a 32-bit or
    // a 64-bit integer.
    EXPECT_EQ(value.Kind(), expected.value.Kind()) << text << " gave " << value;
    EXPECT_EQ(value, expected.value) << text << " gave " << value;
}

class JsonDialectTable : public ::testing::TestWithParam<DialectCase> {};

TEST_P(JsonDialectTable, EachDialectReadsItsOwnWay) {
    const DialectCase& c = GetParam();
    {
        // The trace names the dialect in a failure message, which otherwise shows only the text.
        SCOPED_TRACE("lenient");
        ExpectRead<LenientJsonDialect>(c.text, c.lenient);
    }
    {
        SCOPED_TRACE("wire");
        ExpectRead<WireJsonDialect>(c.text, c.wire);
    }
}

// The UTF-8 bytes of U+FFFD, the replacement character.
const std::string FFFD = "\xef\xbf\xbd";

// The 32-bit minimum is written as -2147483647 - 1 because 2147483648 does not fit an int before
// the minus is applied. In the escaped two-byte character, lenient drops only the first byte and
// keeps \xa9, while wire drops both, leaving "az". For malformed bytes, wire puts one U+FFFD in
// place of each, whereas lenient passes them through.
INSTANTIATE_TEST_SUITE_P(
    Differences, JsonDialectTable,
    ::testing::Values(
        DialectCase{"Int32MinimumsKind", "-2147483648",
                    {.success = true, .value = JsonValue(std::int32_t{-2147483647 - 1})},
                    {.success = true, .value = JsonValue(std::int64_t{-2147483648})}},
        DialectCase{"Int32MinimumInsideAList", "[1, -2147483648]",
                    {.success = true, .value = JsonList{1, std::int32_t{-2147483647 - 1}}},
                    {.success = true, .value = JsonList{1, std::int64_t{-2147483648}}}},
        DialectCase{"FractionWidth", "0.1",
                    {.success = true, .value = JsonValue(0.1f)},
                    {.success = true, .value = JsonValue(0.1)}},
        DialectCase{"ExponentWithoutDot", "1e5",
                    {.success = false, .value = JsonValue(0)},
                    {.success = true, .value = JsonValue(100000.0)}},
        DialectCase{"BeyondFloatWithinDouble", "1.5e40",
                    {.success = false, .value = JsonValue(0)},
                    {.success = true, .value = JsonValue(1.5e40)}},
        DialectCase{"NameOpenedByAnotherToken", R"({5":1})",
                    {.success = true, .value = JsonTable{{"", 1}}},
                    {.success = false, .value = JsonValue()}},
        DialectCase{"NameOpenedByAWord", R"({"a":1, true":2})",
                    {.success = true, .value = JsonTable{{"a", 1}, {"rue", 2}}},
                    {.success = false, .value = JsonValue()}},
        DialectCase{"LoneLowHalf", R"("\ude00")",
                    {.success = true, .value = JsonValue(FFFD)},
                    {.success = false, .value = JsonValue()}},
        DialectCase{"LowHalfWithoutItsEscape", R"("\ud83dxxde00")",
                    {.success = false, .value = JsonValue()},
                    {.success = true, .value = JsonValue("\xf0\x9f\x98\x80")}},
        DialectCase{"UnknownEscapeBeforeTwoByteCharacter", "\"a\\\xc3\xa9z\"",
                    {.success = true, .value = JsonValue("a\xa9z")},
                    {.success = true, .value = JsonValue("az")}},
        DialectCase{"MalformedBytes", "\"a\xff\xc3z\"",
                    {.success = true, .value = JsonValue("a\xff\xc3z")},
                    {.success = true, .value = JsonValue("a" + FFFD + FFFD + "z")}},
        DialectCase{"MalformedBytesInALongTextWithAnEscape",
                    "\"" + std::string(20, 'a') + "\\n\xfe" + std::string(20, 'b') + "\"",
                    {.success = true,
                     .value = JsonValue(std::string(20, 'a') + "\n\xfe" + std::string(20, 'b'))},
                    {.success = true,
                     .value = JsonValue(std::string(20, 'a') + "\n" + FFFD +
                                        std::string(20, 'b'))}}));

}  // namespace
