/*
 * Pins the table of cultures and the language names that go with it. Find accepts a known name in
 * a different letter case but nothing else, while Nearest drops trailing parts until a name is
 * known and ends at the invariant culture. A parameterized test checks chosen rows in full; the
 * later tests walk the whole table and the whole enum, so they also catch a bad entry that no row
 * here names.
 */
#include "platform/device/CultureInfo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace {

using Platform::CultureInfo;
using Platform::SystemLanguage;

// The name is what gets looked up and canonical is the spelling the found culture reports: "EN-gb"
// comes back as "en-GB". The parent has to be given for each row because it does not follow from
// the name: zh-CN hangs under zh-Hans, not under zh.
struct LookupCase {
    const char* name;
    const char* canonical;
    bool neutral;
    const char* parent;
    const char* nativeName;
    SystemLanguage language;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show a failing
// parameter by its name instead of as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class CultureLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(CultureLookupTest, FindsTheCultureWithItsParentAndNames) {
    const auto& c = GetParam();
    auto culture = CultureInfo::Find(c.name);
    // An assertion that ends the test, since the lines below dereference the optional.
    ASSERT_TRUE(culture.has_value()) << c.name;
    EXPECT_EQ(culture->name(), c.canonical);
    EXPECT_EQ(culture->isNeutralCulture(), c.neutral);
    EXPECT_EQ(culture->parent().name(), c.parent);
    EXPECT_EQ(culture->nativeName(), c.nativeName);
    EXPECT_EQ(culture->language(), c.language);
}

// The names the language mapping and the keyboard list meet on phones.
INSTANTIATE_TEST_SUITE_P(
    Cultures, CultureLookupTest,
    ::testing::Values(
        LookupCase{"zh-Hant-TW", "zh-Hant-TW", false, "zh-Hant", "中文(繁體，台灣)",
                   SystemLanguage::ChineseTraditional},
        LookupCase{"zh-Hant", "zh-Hant", true, "zh", "中文(繁體)",
                   SystemLanguage::ChineseTraditional},
        LookupCase{"zh-CN", "zh-CN", false, "zh-Hans", "中文(中国)",
                   SystemLanguage::ChineseSimplified},
        LookupCase{"zh", "zh", true, "", "中文", SystemLanguage::Chinese},
        LookupCase{"pt-BR", "pt-BR", false, "pt", "português (Brasil)", SystemLanguage::Portuguese},
        LookupCase{"sr-Latn-RS", "sr-Latn-RS", false, "sr-Latn", "srpski (Srbija)",
                   SystemLanguage::SerboCroatian},
        LookupCase{"sr-Latn", "sr-Latn", true, "sr", "srpski", SystemLanguage::SerboCroatian},
        LookupCase{"en", "en", true, "", "English", SystemLanguage::English},
        LookupCase{"en-US", "en-US", false, "en", "English (United States)",
                   SystemLanguage::English},
        LookupCase{"EN-gb", "en-GB", false, "en", "English (United Kingdom)",
                   SystemLanguage::English},
        LookupCase{"zh-chs", "zh-CHS", true, "zh-Hans", "中文(简体) 旧版",
                   SystemLanguage::ChineseSimplified},
        LookupCase{"de-DE", "de-DE", false, "de", "Deutsch (Deutschland)", SystemLanguage::German},
        LookupCase{"an", "an", true, "", "aragonés", SystemLanguage::Unknown}));

TEST(CultureInfoTest, UnknownAndMalformedNamesAreNotFound) {
    // Find does not repair a name: the underscore in "en_GB" is enough to miss, although Nearest
    // turns "pt_BR" into "pt-BR". Stray hyphens, a blank and unknown codes miss as well.
    for (const char* name : {"", "en_GB", "xx", "xx-YY", "en-", "-en", "english", "zh Hant"}) {
        EXPECT_FALSE(CultureInfo::Find(name).has_value()) << "'" << name << "'";
    }
}

TEST(CultureInfoTest, EveryLanguageTheGameListsAsSupportedIsKnown) {
    for (const char* name :
         {"en",     "en-GB",   "ja-JP", "it", "it-IT", "pt",    "pt-BR", "ru-RU", "es",
          "es-ES",  "fr",      "fr-FR", "de", "de-DE", "ko-KR", "tr-TR", "ar",    "zh-chs",
          "zh-cht", "zh-Hant", "nl",    "an", "da",    "pl",    "sv"}) {
        EXPECT_TRUE(CultureInfo::Find(name).has_value()) << name;
    }
}

TEST(CultureInfoTest, TheTableIsATreeUnderTheInvariantCulture) {
    std::set<std::string> names;
    for (const auto& culture : CultureInfo::All()) {
        // insert reports false when the name is already in the set, which exposes a row entered
        // twice.
        EXPECT_TRUE(names.insert(std::string(culture.name())).second)
            << "twice: " << culture.name();
        EXPECT_FALSE(culture.nativeName().empty()) << culture.name();
        if (culture.isInvariant()) continue;
        // Specific cultures hang under a neutral one; the chain ends at the root.
        if (!culture.isNeutralCulture()) {
            EXPECT_TRUE(culture.parent().isNeutralCulture()) << culture.name();
        }
        // The limit keeps a loop in the parent links from hanging the test. A sound chain is
        // short: zh-Hant-TW, zh-Hant, zh, invariant takes three steps.
        int depth = 0;
        CultureInfo up = culture;
        while (!up.isInvariant() && depth < 8) {
            up = up.parent();
            ++depth;
        }
        EXPECT_TRUE(up.isInvariant()) << culture.name();
    }
    // The root is its own parent, so code that climbs must stop on isInvariant and cannot wait for
    // a missing parent.
    EXPECT_TRUE(CultureInfo::Invariant().parent().isInvariant());
    EXPECT_FALSE(CultureInfo::Invariant().isNeutralCulture());
}

TEST(CultureInfoTest, NearestDropsUnknownTrailingParts) {
    // "de-CH-1996" loses one part and stops at de-CH; "xx-YY" loses both and ends at the invariant
    // culture.
    EXPECT_EQ(CultureInfo::Nearest("de-CH-1996").name(), "de-CH");
    EXPECT_EQ(CultureInfo::Nearest("pt_BR").name(), "pt-BR");
    EXPECT_EQ(CultureInfo::Nearest("zh-Hant-MO").name(), "zh-Hant");
    EXPECT_EQ(CultureInfo::Nearest("fr-SN").name(), "fr");
    EXPECT_TRUE(CultureInfo::Nearest("xx-YY").isInvariant());
    EXPECT_TRUE(CultureInfo::Nearest("").isInvariant());
}

TEST(CultureInfoTest, SystemLanguageNamesRoundTrip) {
    // Counts on the enumerators running from 0 without gaps and on Unknown being the last. One
    // added after Unknown would not be tested here.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
        auto language = static_cast<SystemLanguage>(i);
        EXPECT_EQ(Platform::ParseSystemLanguage(Platform::ToString(language)), language);
    }
    // Parsing ignores letter case, and a name that is no language gives an empty optional, not
    // Unknown.
    EXPECT_EQ(Platform::ParseSystemLanguage("chinesetraditional"),
              SystemLanguage::ChineseTraditional);
    EXPECT_FALSE(Platform::ParseSystemLanguage("Klingon").has_value());
}

}  // namespace
