#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The device's language setting as a whole-language value (the phone reports
// one of these next to the finer culture name).
enum class SystemLanguage {
    Arabic,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hindi,
    Hungarian,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    Unknown,
};

const char* ToString(SystemLanguage language);
// The value of a name as ToString writes it (letter case ignored); nothing when unknown.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name);

// A language or a language in a region, looked up by its culture name
// ("en", "en-GB", "zh-Hant-TW"). A neutral culture names only a language
// (possibly with a script, "zh-Hant", "sr-Latn"); a specific culture adds a
// region and has the neutral one as its parent. The invariant culture (name
// "") is the root: the parent of every neutral culture and of itself.
//
// The table is built in and covers the languages the game is localised into
// and the ones phones commonly report; a name outside it is unknown, as it
// would be on a device without that culture.
class CultureInfo {
public:
    // Letter case is ignored; parts are separated by '-' only ("en_GB" is unknown).
    static std::optional<CultureInfo> Find(std::string_view name);
    static CultureInfo Invariant();
    // The most specific known culture for a name: the name itself, else the
    // name with trailing parts dropped ("de-CH-1996" -> "de"); '_' counts as
    // '-' here. The invariant culture when nothing matches.
    static CultureInfo Nearest(std::string_view name);
    // Every culture of the table, invariant first.
    static std::vector<CultureInfo> All();

    // Canonical spelling ("zh-Hant-TW").
    std::string_view name() const;
    std::string_view englishName() const;
    // The culture's name in its own language ("Deutsch (Deutschland)").
    std::string_view nativeName() const;
    bool isNeutralCulture() const;
    bool isInvariant() const;
    CultureInfo parent() const;
    SystemLanguage language() const;

    friend bool operator==(const CultureInfo& a, const CultureInfo& b) {
        return a.m_entry == b.m_entry;
    }

    struct Entry;

private:
    explicit CultureInfo(const Entry* entry) : m_entry(entry) {}
    const Entry* m_entry;
};

}  // namespace Platform
