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

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    std::optional<std::string> want;  // none: malformed
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << '"' << c.format << "\" with " << c.args.size() << " argument(s)";
}

class CompositeFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CompositeFormatTest, FormatsOrRefuses) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatComposite(c.format, c.args), c.want);
}

const std::optional<std::string> MALFORMED;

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
        // Formats it does not know leave the argument as it is.
        FormatCase{"{0:#,##0} {1:X} {2:N2x}", {1234, 255, 3}, "1234 255 3"},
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

}  // namespace
