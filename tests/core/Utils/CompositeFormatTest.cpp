/*
 * Checks two formatters against tables of exact results. FormatComposite fills a text holding
 * items of the form {index,width:format}, and FormatValue writes a single value in one numeric
 * format. Both answer an optional: no value means the format was refused, which is not the same as
 * an empty text. The tests share no mutable state, so a new rule needs only a new row.
 */
#include "core/Utils/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ZBCore::Utils::FormatArg;
using ZBCore::Utils::FormatComposite;
using ZBCore::Utils::FormatValue;

struct FormatCase {
    const char* format;
    // The literal's type matters, since integers, floats, doubles, booleans and texts are
    // formatted differently: 3 may take a D format while 1.5 is refused.
    std::vector<FormatArg> args;
    std::optional<std::string> want;  // none: malformed
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << '"' << c.format << "\" with " << c.args.size() << " argument(s)";
}

class CompositeFormatTest : public ::testing::TestWithParam<FormatCase> {};

// Optionals are compared as a whole, so a refusal does not match a row that wants an empty text,
// such as the empty format with one unused argument.
TEST_P(CompositeFormatTest, FormatsOrRefuses) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatComposite(c.format, c.args), c.want);
}

// Rows ending in this expect a refusal: an index without an argument, an unclosed or stray brace,
// a missing or non-numeric index or width, numbers too large to hold, a precision of 100, or D for
// a fraction. A space before the index is refused too, although spaces around the width are
// accepted.
const std::optional<std::string> MALFORMED;

// A width pads but does not cut: "ab" in width 5 gets three spaces on the left, in width -5 three
// on the right, and in width 1 none. In width 3 an accented letter is one unit and gets two
// spaces, while the emoji is a surrogate pair and gets one. 0.125 is exact in binary, so F2 gives
// 0.13, but 1.005 is stored slightly below its decimal value and gives 1.00. D5 counts digits
// only, so -42 becomes -00042.
INSTANTIATE_TEST_SUITE_P(
    Items, CompositeFormatTest,
    ::testing::Values(
        FormatCase{"Level {0} of {1}", {3, 7}, "Level 3 of 7"},
        FormatCase{"{1}{0}{1}", {"a", "b"}, "bab"},
        FormatCase{"no items at all", {}, "no items at all"}, FormatCase{"", {1}, ""},
        FormatCase{"unused {0}", {1, 2, 3}, "unused 1"},
        FormatCase{"{{0}} is {0}", {5}, "{0} is 5"}, FormatCase{"}}{{", {}, "}{"},
        FormatCase{"[{0,5}|{0,-5}|{0,1}]", {"ab"}, "[   ab|ab   |ab]"},
        FormatCase{"[{0 , -4 }]", {"x"}, "[x   ]"},
        // Width counts what the texts' formats count: UTF-16 units.
        FormatCase{"[{0,3}]", {"\xc3\xa9"}, "[  \xc3\xa9]"},
        FormatCase{"[{0,3}]", {"\xf0\x9f\x9a\x93"}, "[ \xf0\x9f\x9a\x93]"},
        FormatCase{"{0} {1} {2} {3}",
                   {true, false, -12, std::uint64_t{18446744073709551615u}},
                   "True False -12 18446744073709551615"},
        FormatCase{"{0} {1} {2}", {0.1, 2.5f, 1e20}, "0.1 2.5 1E+20"},
        FormatCase{"{0} {1} {2}",
                   {std::numeric_limits<double>::infinity(), -HUGE_VALF, NAN},
                   "Infinity -Infinity NaN"},
        FormatCase{"${0:n0}", {1234567}, "$1,234,567"},
        FormatCase{"{0:N} {1:N0} {2:N1}", {1234.5, -1234, 999.96}, "1,234.50 -1,234 1,000.0"},
        FormatCase{"{0:N0} {1:N0}", {999, 100}, "999 100"},
        FormatCase{"{0:F} {1:f0} {2:F3}", {2, 7.0, -0.5}, "2.00 7 -0.500"},
        // A half goes away from zero, on the number's exact digits.
        FormatCase{"{0:F2} {1:F0} {2:F0} {3:F2}", {0.125, 2.5, -2.5, 1.005}, "0.13 3 -3 1.00"},
        FormatCase{"{0:F1}", {-0.04}, "-0.0"},
        FormatCase{"{0:D5} {1:d} {2:D2}", {-42, 7, 12345}, "-00042 7 12345"},
        // Formats it does not know leave the argument as it is; patterns apply.
        FormatCase{"{0:#,##0} {1:X} {2:N2x}", {1234, 255, 3}, "1,234 255 3"},
        FormatCase{"{0}/{1}", {3, 10}, "3/10"}, FormatCase{"{0}s", {1.5f}, "1.5s"},
        FormatCase{"{0}s", {0.1f}, "0.1s"}, FormatCase{"{0:00}:{1:00}", {4, 35}, "04:35"},
        FormatCase{"{0:N2}", {"text"}, "text"},

        FormatCase{"{0} and {1}", {3}, MALFORMED}, FormatCase{"{0", {3}, MALFORMED},
        FormatCase{"{", {}, MALFORMED}, FormatCase{"0}", {3}, MALFORMED},
        FormatCase{"{}", {3}, MALFORMED}, FormatCase{"{x}", {3}, MALFORMED},
        FormatCase{"{ 0}", {3}, MALFORMED}, FormatCase{"{-1}", {3}, MALFORMED},
        FormatCase{"{0,}", {3}, MALFORMED}, FormatCase{"{0,x}", {3}, MALFORMED},
        FormatCase{"{0:N{1}}", {3, 4}, MALFORMED},
        FormatCase{"{99999999999999999999}", {3}, MALFORMED},
        FormatCase{"{0,99999999999}", {3}, MALFORMED}, FormatCase{"{0:F100}", {3.0}, MALFORMED},
        FormatCase{"{0:D2}", {1.5}, MALFORMED}));

// ---- one value in a numeric format

struct ValueCase {
    FormatArg arg;
    // An empty format asks for the default form, so 1250 stays "1250" without grouping.
    const char* format;
    std::optional<std::string> want;  // none: refused
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << '"' << c.format << '"';
}

class FormatValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormatValueTest, WritesTheNumberAsThePatternSays) {
    EXPECT_EQ(FormatValue(GetParam().arg, GetParam().format), GetParam().want);
}

// Digits fill the placeholders from the right, so 1234 in 00-00 becomes 12-34, and surplus digits
// are kept: 123 in 00 stays 123. The minus sign goes before a literal prefix, giving -$5, and
// disappears when the value rounds to zero, unlike F1 above, which keeps -0.0. The smallest 64-bit
// integer is listed because its magnitude does not fit the signed type, and 1e20 because it
// exceeds 64 bits altogether. A pattern without a usable placeholder falls back to the plain
// number; texts and booleans ignore the pattern.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatValueTest,
    ::testing::Values(
        ValueCase{1250, "#,##0", "1,250"}, ValueCase{0, "#,##0", "0"},
        ValueCase{999, "#,##0", "999"}, ValueCase{-1234567, "#,##0", "-1,234,567"},
        ValueCase{std::int64_t{9'223'372'036'854'775'807}, "#,##0", "9,223,372,036,854,775,807"},
        ValueCase{std::numeric_limits<std::int64_t>::min(), "#,##0", "-9,223,372,036,854,775,808"},
        ValueCase{5, "00", "05"}, ValueCase{123, "00", "123"}, ValueCase{0, "#", ""},
        ValueCase{7, "0000", "0007"}, ValueCase{1250, "$#,##0", "$1,250"},
        ValueCase{-5, "$#,##0", "-$5"}, ValueCase{42, "#,##0 'pts'", "42 pts"},
        ValueCase{42, "0\\#", "42#"}, ValueCase{1234, "00-00", "12-34"},
        ValueCase{1234567, "0,0", "1,234,567"},
        // Floating numbers: rounded to the places shown, a half away from zero.
        ValueCase{2.5, "#,##0", "3"}, ValueCase{-2.5, "0", "-3"},
        ValueCase{1234.5f, "#,##0", "1,235"}, ValueCase{1.005, "0.00", "1.00"},
        ValueCase{0.125, "0.00", "0.13"}, ValueCase{1.5, "0.0#", "1.5"},
        ValueCase{1.256, "0.0#", "1.26"}, ValueCase{1.0, "0.##", "1"},
        ValueCase{-0.004, "0.00", "0.00"}, ValueCase{12.5, "#,##0.00", "12.50"},
        ValueCase{0.5, ".00", ".50"}, ValueCase{1e20, "#,##0", "100,000,000,000,000,000,000"},
        ValueCase{std::numeric_limits<double>::infinity(), "#,##0", "Infinity"},
        ValueCase{7, "0.00", "7.00"},
        // Standard formats and the default forms.
        ValueCase{1250, "N0", "1,250"}, ValueCase{1250, "", "1250"}, ValueCase{1.5f, "", "1.5"},
        ValueCase{"text", "#,##0", "text"}, ValueCase{true, "0", "True"},
        ValueCase{3, "no placeholders", "3"}, ValueCase{3, "'0", "3"},
        ValueCase{1.5, "D2", std::nullopt}, ValueCase{1, "N100", std::nullopt}));

}  // namespace
