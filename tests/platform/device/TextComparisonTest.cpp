/*
 * Checks the order in which TextComparison puts texts for a reader of British English. Pairs are
 * compared in both directions, and a sort of names then uses the same comparison as its ordering
 * rule.
 */
#include "platform/device/CultureInfo.h"
#include "platform/device/TextComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Platform::CultureInfo;
using Platform::TextComparison;

struct OrderCase {
    const char* first;
    const char* second;  // comes after `first`
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << '"' << c.first << "\" before \"" << c.second << '"';
}

class TextOrder : public ::testing::TestWithParam<OrderCase> {};

// Swapping the arguments must swap the sign, which std::sort depends on when Compare is its
// ordering.
TEST_P(TextOrder, ComesFirstEitherWayRound) {
    const CultureInfo culture = *CultureInfo::Find("en-GB");
    EXPECT_LT(TextComparison::Compare(GetParam().first, GetParam().second, culture), 0);
    EXPECT_GT(TextComparison::Compare(GetParam().second, GetParam().first, culture), 0);
}

// Differences count in steps: letters first, then accents, then case. So "Résumé" comes before
// "resumes", because the letters already differ in length, while "resume" and "résumé" are told
// apart only by their accents. The literal with ß is split because a hex escape takes in every hex
// digit after it, and the following "e" is one.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TextOrder,
    ::testing::Values(OrderCase{"Ann", "Bob"}, OrderCase{"apple", "Banana"},  // not by bytes
                      OrderCase{"ann", "Ann"},                                // lower case first
                      OrderCase{"resume", "r\xc3\xa9sum\xc3\xa9"},            // accents second
                      OrderCase{"R\xc3\xa9sum\xc3\xa9", "resumes"},           // letters first
                      OrderCase{"\xc3\x89mile", "Fred"}, OrderCase{"Bo", "Bob"}, OrderCase{"", "a"},
                      OrderCase{"a b", "ab"},  // space before letters
                      OrderCase{"9", "a"}, OrderCase{"Player 10", "Player 2"},  // digit by digit
                      OrderCase{"stra\xc3\x9f"
                                "e",
                                "strasses"},  // ß as ss
                      OrderCase{"zebra",
                                "\xc3\xbe"
                                "orn"},                     // thorn after z
                      OrderCase{"zoo", "\xce\xb1"},         // Latin before Greek
                      OrderCase{"\xc5\x81ukasz", "Marta"},  // Ł with the l's
                      OrderCase{"a\xff", "b"}));            // a malformed byte

TEST(TextComparisonTest, OnlyIdenticalTextsCompareEqual) {
    EXPECT_EQ(TextComparison::Compare("Bob", "Bob"), 0);
    // Equal in every pass, still ordered: ß and ss differ only in their bytes.
    EXPECT_NE(TextComparison::Compare("stra\xc3\x9f"
                                      "e",
                                      "strasse"),
              0);
    // The two results must be exact negatives of each other, so the final tie-break has a fixed
    // direction too.
    EXPECT_EQ(TextComparison::Compare("stra\xc3\x9f"
                                      "e",
                                      "strasse"),
              -TextComparison::Compare("strasse",
                                       "stra\xc3\x9f"
                                       "e"));
}

// Éric comes before Eve because r sorts before v once the accent is set aside, and bob before Bob
// because only case separates them.
TEST(TextComparisonTest, SortsNamesAsAReaderExpects) {
    std::vector<std::string> names = {"bob", "Zoe", "\xc3\x89ric", "alice", "Eve", "Bob"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return TextComparison::Compare(a, b) < 0;
    });
    EXPECT_EQ(names,
              (std::vector<std::string>{"alice", "bob", "Bob", "\xc3\x89ric", "Eve", "Zoe"}));
}

}  // namespace
