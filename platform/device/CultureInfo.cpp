/*
 * Answers culture and language lookups from two constant tables, one of culture rows and one of
 * language names. A CultureInfo is only a pointer to a row, so copies are cheap, equality is
 * pointer equality and nothing needs freeing. Find, Nearest and parent all reach their row through
 * FindEntry, which compares names without regard to letter case; Nearest shortens a name until a
 * row matches, while parent follows the link stored in the row. Where no row applies, Nearest and
 * parent fall back to the first row, the invariant culture, and Find returns nothing. The tables
 * never change, so lookups need no lock.
 */
#include "platform/device/CultureInfo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace Platform {

// One table row. Its strings are literals, so the views handed out by the accessors stay valid
// after the CultureInfo itself is gone.
struct CultureInfo::Entry {
    const char* name;
    const char* englishName;
    const char* nativeName;
    const char* parent;  // "" for neutral cultures and the invariant culture
    // Set separately from the parent: zh-Hans is neutral and still has zh above it. The invariant
    // row sets it as well, and isNeutralCulture filters that out.
    bool neutral;
    SystemLanguage language;
};

namespace {

using L = SystemLanguage;

// Invariant first; a parent always comes before its children.
constexpr CultureInfo::Entry CULTURES[] = {
    {"", "Invariant Language (Invariant Country)", "Invariant Language (Invariant Country)", "",
     true, L::Unknown},

    {"an", "Aragonese", "aragonés", "", true, L::Unknown},
    {"an-ES", "Aragonese (Spain)", "aragonés (Espanya)", "an", false, L::Unknown},
    {"ar", "Arabic", "العربية", "", true, L::Arabic},
    {"ar-AE", "Arabic (United Arab Emirates)", "العربية (الإمارات العربية المتحدة)", "ar", false,
     L::Arabic},
    {"ar-EG", "Arabic (Egypt)", "العربية (مصر)", "ar", false, L::Arabic},
    {"ar-SA", "Arabic (Saudi Arabia)", "العربية (المملكة العربية السعودية)", "ar", false,
     L::Arabic},
    {"cs", "Czech", "čeština", "", true, L::Czech},
    {"cs-CZ", "Czech (Czechia)", "čeština (Česko)", "cs", false, L::Czech},
    {"da", "Danish", "dansk", "", true, L::Danish},
    {"da-DK", "Danish (Denmark)", "dansk (Danmark)", "da", false, L::Danish},
    {"de", "German", "Deutsch", "", true, L::German},
    {"de-AT", "German (Austria)", "Deutsch (Österreich)", "de", false, L::German},
    {"de-CH", "German (Switzerland)", "Deutsch (Schweiz)", "de", false, L::German},
    {"de-DE", "German (Germany)", "Deutsch (Deutschland)", "de", false, L::German},
    {"el", "Greek", "Ελληνικά", "", true, L::Greek},
    {"el-GR", "Greek (Greece)", "Ελληνικά (Ελλάδα)", "el", false, L::Greek},
    {"en", "English", "English", "", true, L::English},
    {"en-AU", "English (Australia)", "English (Australia)", "en", false, L::English},
    {"en-CA", "English (Canada)", "English (Canada)", "en", false, L::English},
    {"en-GB", "English (United Kingdom)", "English (United Kingdom)", "en", false, L::English},
    {"en-IE", "English (Ireland)", "English (Ireland)", "en", false, L::English},
    {"en-IN", "English (India)", "English (India)", "en", false, L::English},
    {"en-US", "English (United States)", "English (United States)", "en", false, L::English},
    {"es", "Spanish", "español", "", true, L::Spanish},
    {"es-ES", "Spanish (Spain)", "español (España)", "es", false, L::Spanish},
    {"es-MX", "Spanish (Mexico)", "español (México)", "es", false, L::Spanish},
    {"es-US", "Spanish (United States)", "español (Estados Unidos)", "es", false, L::Spanish},
    {"fi", "Finnish", "suomi", "", true, L::Finnish},
    {"fi-FI", "Finnish (Finland)", "suomi (Suomi)", "fi", false, L::Finnish},
    {"fr", "French", "français", "", true, L::French},
    {"fr-BE", "French (Belgium)", "français (Belgique)", "fr", false, L::French},
    {"fr-CA", "French (Canada)", "français (Canada)", "fr", false, L::French},
    {"fr-CH", "French (Switzerland)", "français (Suisse)", "fr", false, L::French},
    {"fr-FR", "French (France)", "français (France)", "fr", false, L::French},
    {"he", "Hebrew", "עברית", "", true, L::Hebrew},
    {"he-IL", "Hebrew (Israel)", "עברית (ישראל)", "he", false, L::Hebrew},
    {"hi", "Hindi", "हिन्दी", "", true, L::Hindi},
    {"hi-IN", "Hindi (India)", "हिन्दी (भारत)", "hi", false, L::Hindi},
    {"hu", "Hungarian", "magyar", "", true, L::Hungarian},
    {"hu-HU", "Hungarian (Hungary)", "magyar (Magyarország)", "hu", false, L::Hungarian},
    {"id", "Indonesian", "Indonesia", "", true, L::Indonesian},
    {"id-ID", "Indonesian (Indonesia)", "Indonesia (Indonesia)", "id", false, L::Indonesian},
    {"it", "Italian", "italiano", "", true, L::Italian},
    {"it-CH", "Italian (Switzerland)", "italiano (Svizzera)", "it", false, L::Italian},
    {"it-IT", "Italian (Italy)", "italiano (Italia)", "it", false, L::Italian},
    {"ja", "Japanese", "日本語", "", true, L::Japanese},
    {"ja-JP", "Japanese (Japan)", "日本語 (日本)", "ja", false, L::Japanese},
    {"ko", "Korean", "한국어", "", true, L::Korean},
    {"ko-KR", "Korean (Korea)", "한국어(대한민국)", "ko", false, L::Korean},
    {"nb", "Norwegian Bokmål", "norsk bokmål", "", true, L::Norwegian},
    {"nb-NO", "Norwegian Bokmål (Norway)", "norsk bokmål (Norge)", "nb", false, L::Norwegian},
    {"nl", "Dutch", "Nederlands", "", true, L::Dutch},
    {"nl-BE", "Dutch (Belgium)", "Nederlands (België)", "nl", false, L::Dutch},
    {"nl-NL", "Dutch (Netherlands)", "Nederlands (Nederland)", "nl", false, L::Dutch},
    {"pl", "Polish", "polski", "", true, L::Polish},
    {"pl-PL", "Polish (Poland)", "polski (Polska)", "pl", false, L::Polish},
    {"pt", "Portuguese", "português", "", true, L::Portuguese},
    {"pt-BR", "Portuguese (Brazil)", "português (Brasil)", "pt", false, L::Portuguese},
    {"pt-PT", "Portuguese (Portugal)", "português (Portugal)", "pt", false, L::Portuguese},
    {"ro", "Romanian", "română", "", true, L::Romanian},
    {"ro-RO", "Romanian (Romania)", "română (România)", "ro", false, L::Romanian},
    {"ru", "Russian", "русский", "", true, L::Russian},
    {"ru-RU", "Russian (Russia)", "русский (Россия)", "ru", false, L::Russian},
    {"ru-UA", "Russian (Ukraine)", "русский (Украина)", "ru", false, L::Russian},
    {"sr", "Serbian", "српски", "", true, L::SerboCroatian},
    {"sr-Cyrl", "Serbian (Cyrillic)", "српски", "sr", true, L::SerboCroatian},
    {"sr-Cyrl-RS", "Serbian (Cyrillic, Serbia)", "српски (Србија)", "sr-Cyrl", false,
     L::SerboCroatian},
    {"sr-Latn", "Serbian (Latin)", "srpski", "sr", true, L::SerboCroatian},
    {"sr-Latn-RS", "Serbian (Latin, Serbia)", "srpski (Srbija)", "sr-Latn", false,
     L::SerboCroatian},
    {"sv", "Swedish", "svenska", "", true, L::Swedish},
    {"sv-FI", "Swedish (Finland)", "svenska (Finland)", "sv", false, L::Swedish},
    {"sv-SE", "Swedish (Sweden)", "svenska (Sverige)", "sv", false, L::Swedish},
    {"th", "Thai", "ไทย", "", true, L::Thai},
    {"th-TH", "Thai (Thailand)", "ไทย (ไทย)", "th", false, L::Thai},
    {"tr", "Turkish", "Türkçe", "", true, L::Turkish},
    {"tr-TR", "Turkish (Türkiye)", "Türkçe (Türkiye)", "tr", false, L::Turkish},
    {"uk", "Ukrainian", "українська", "", true, L::Ukrainian},
    {"uk-UA", "Ukrainian (Ukraine)", "українська (Україна)", "uk", false, L::Ukrainian},
    {"vi", "Vietnamese", "Tiếng Việt", "", true, L::Vietnamese},
    {"vi-VN", "Vietnamese (Vietnam)", "Tiếng Việt (Việt Nam)", "vi", false, L::Vietnamese},
    {"zh", "Chinese", "中文", "", true, L::Chinese},
    {"zh-Hans", "Chinese (Simplified)", "中文(简体)", "zh", true, L::ChineseSimplified},
    {"zh-CN", "Chinese (China)", "中文(中国)", "zh-Hans", false, L::ChineseSimplified},
    {"zh-Hans-CN", "Chinese (Simplified, China)", "中文(简体，中国)", "zh-Hans", false,
     L::ChineseSimplified},
    {"zh-SG", "Chinese (Singapore)", "中文(新加坡)", "zh-Hans", false, L::ChineseSimplified},
    {"zh-CHS", "Chinese (Simplified) Legacy", "中文(简体) 旧版", "zh-Hans", true,
     L::ChineseSimplified},
    {"zh-Hant", "Chinese (Traditional)", "中文(繁體)", "zh", true, L::ChineseTraditional},
    {"zh-HK", "Chinese (Hong Kong SAR)", "中文(香港特別行政區)", "zh-Hant", false,
     L::ChineseTraditional},
    {"zh-Hant-HK", "Chinese (Traditional, Hong Kong SAR)", "中文(繁體，香港特別行政區)", "zh-Hant",
     false, L::ChineseTraditional},
    {"zh-Hant-TW", "Chinese (Traditional, Taiwan)", "中文(繁體，台灣)", "zh-Hant", false,
     L::ChineseTraditional},
    {"zh-MO", "Chinese (Macao SAR)", "中文(澳門特別行政區)", "zh-Hant", false,
     L::ChineseTraditional},
    {"zh-TW", "Chinese (Taiwan)", "中文(台灣)", "zh-Hant", false, L::ChineseTraditional},
    {"zh-CHT", "Chinese (Traditional) Legacy", "中文(繁體) 舊版", "zh-Hant", true,
     L::ChineseTraditional},
};

// Indexed by the enumerator's value, so the order must be that of SystemLanguage: Czech is 4 in
// the enum and the fifth name here. ToString and ParseSystemLanguage both depend on it.
constexpr const char* LANGUAGE_NAMES[] = {
    "Arabic",
    "Chinese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hindi",
    "Hungarian",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "Unknown",
};
// Unknown is the last enumerator, with value 31, so 32 names are required. This catches a language
// added on one side only, but not two names in the wrong order.
static_assert(std::size(LANGUAGE_NAMES) == static_cast<size_t>(SystemLanguage::Unknown) + 1);

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep bytes above 127 from reaching tolower as negative values, for which its behaviour is
// undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A linear search that returns the address of the row inside the table, never a copy, since
// equality and isInvariant compare addresses. An empty name matches the first row, so callers have
// to deal with that case themselves.
const CultureInfo::Entry* FindEntry(std::string_view name) {
    for (const auto& entry : CULTURES) {
        if (EqualsIgnoringCase(entry.name, name)) return &entry;
    }
    return nullptr;
}

}  // namespace

// A value outside the enum, such as one cast from a stored integer, gives "Unknown" instead of
// reading past the table; a negative one becomes a huge index and is caught by the same test.
const char* ToString(SystemLanguage language) {
    auto index = static_cast<size_t>(language);
    return index < std::size(LANGUAGE_NAMES) ? LANGUAGE_NAMES[index] : "Unknown";
}

// The text "unknown" is itself a name in the table and parses to SystemLanguage::Unknown, which
// differs from the empty result for a name that is not listed.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
    for (size_t i = 0; i < std::size(LANGUAGE_NAMES); ++i) {
        if (EqualsIgnoringCase(LANGUAGE_NAMES[i], name)) return static_cast<SystemLanguage>(i);
    }
    return std::nullopt;
}

std::optional<CultureInfo> CultureInfo::Find(std::string_view name) {
    // The invariant culture has no name to look up by.
    if (name.empty()) return std::nullopt;
    // The result carries the table's spelling, not the caller's: "EN-gb" gives a culture whose
    // name is "en-GB".
    if (const Entry* entry = FindEntry(name)) return CultureInfo(entry);
    return std::nullopt;
}

// Relies on the invariant culture being the first row, as isInvariant does.
CultureInfo CultureInfo::Invariant() {
    return CultureInfo(&CULTURES[0]);
}

// Tries the full name, then drops one part from the end at a time. "zh_Hant_TW_x" becomes
// "zh-Hant-TW-x", which has no row, and then "zh-Hant-TW", which has. Middle parts are never
// skipped: "fr-Latn-FR" goes on to "fr-Latn" and ends at "fr", not at "fr-FR".
CultureInfo CultureInfo::Nearest(std::string_view name) {
    std::string dashed(name);
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    // A view into the local copy, so shortening it copies nothing; the copy has to outlive the
    // loop.
    std::string_view rest = dashed;
    while (!rest.empty()) {
        if (auto found = Find(rest)) return *found;
        size_t dash = rest.rfind('-');
        // A single part without a match has nothing left to drop, so "xx" ends here and gives the
        // invariant culture.
        if (dash == std::string_view::npos) break;
        // The dash goes too, so the view shrinks on each pass and the loop must end. A leading
        // dash leaves an empty view, which stops it.
        rest = rest.substr(0, dash);
    }
    return Invariant();
}

// The result keeps the table's order, so a caller can build a tree in one pass: each parent has
// been seen before its children.
std::vector<CultureInfo> CultureInfo::All() {
    std::vector<CultureInfo> all;
    all.reserve(std::size(CULTURES));
    for (const auto& entry : CULTURES)
        all.push_back(CultureInfo(&entry));
    return all;
}

std::string_view CultureInfo::name() const {
    return m_entry->name;
}
std::string_view CultureInfo::englishName() const {
    return m_entry->englishName;
}
std::string_view CultureInfo::nativeName() const {
    return m_entry->nativeName;
}
bool CultureInfo::isNeutralCulture() const {
    return m_entry->neutral && !isInvariant();
}
// Compares the row's address, not its name, which works because each CultureInfo made here points
// into the table.
bool CultureInfo::isInvariant() const {
    return m_entry == &CULTURES[0];
}
// Cultures of one family can differ: zh gives Chinese, zh-Hans ChineseSimplified and zh-TW
// ChineseTraditional. A known culture can also give Unknown, as an does.
SystemLanguage CultureInfo::language() const {
    return m_entry->language;
}

// The parent comes from the row, not from cutting the name: zh-TW leads to zh-Hant, where cutting
// would give zh. From sr-Latn-RS the chain runs through sr-Latn and sr to the invariant culture,
// which is its own parent, so a loop that climbs it must stop at isInvariant.
CultureInfo CultureInfo::parent() const {
    if (const Entry* entry = FindEntry(m_entry->parent); entry && *m_entry->parent != '\0') {
        return CultureInfo(entry);
    }
    return Invariant();
}

}  // namespace Platform
