#pragma once

#include "core/Localisation/LocalisedLanguage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ZBLocalisation {

// Loads the packaged language tables, picks one and answers lookups.
//
// Tables are packaged texts FILEFOLDER + "/" + BASEFILENAME + id
// ("Configs/Localisation/Localisation_en", a ".txt" file), read the first
// time their language is asked for and kept for the process; a table is
// registered under the "locale" it declares, and a newer "version" of a
// locale replaces an older one.
//
// SetLanguage(id): the table of `id` when there is one; else, for a
// region-qualified id ("pt_BR"), the table of the part before the first '_'
// ("pt"); else English. Without a language at all, the current choice stays.
//
// Lookups never fail: a key with no text gives FALLBACK_TEXT. Main thread.
class LocalisationManager {
public:
    static constexpr const char* FALLBACK_TEXT = "-KEY NOT FOUND-";
    static constexpr const char* DEFAULT_LANGUAGE_ID = "en";
    static constexpr const char* BASEFILENAME = "Localisation_";
    static constexpr const char* FILEEXTENSION = ".txt";
    static constexpr const char* FILEFOLDER = "Configs/Localisation";

    LocalisationManager();

    // Only sets the current language id to "en".
    void Initialize();

    void SetLanguage(const std::string& languageID);
    void SetLanguage(const char* languageID) { SetLanguage(std::string(languageID)); }
    // None: the current choice stays (logged); when nothing is chosen yet,
    // the current id ("en" at first) is selected.
    void SetLanguage(const std::optional<std::string>& languageID);
    void SetCurrentLanguage(const std::string& languageID) { SetLanguage(languageID); }

    // Loads the table of that language; false when there is none, it cannot
    // be read, or a table of its locale with the same or a newer version is
    // loaded already.
    bool ReadLanguageFile(const std::string& languageId);
    // A table of that locale id is loaded.
    bool DoLanguageExist(const std::string& languageID) const;

    // The text under the dotted key ("SettingsScreen.EmailSubject").
    std::string GetString(std::string_view key) const;
    // The same, none when the table holds no text there.
    std::optional<std::string> FindString(std::string_view key) const;
    // A top-level entry of that name (text or object; a dotted key is not walked).
    bool ContainsKey(std::string_view key) const;
    // Arrays by array key ("Tips.daily", or ".tips" for one directly under "text").
    int GetArrayCount(std::string_view key) const;
    std::vector<std::string> GetArray(std::string_view key) const;
    // FALLBACK_TEXT when there is no such array or the index is outside it.
    std::string GetArrayEntry(std::string_view key, int index) const;
    // FALLBACK_TEXT for an empty or missing array.
    std::string GetArrayRandomEntry(std::string_view key);
    // Version of the selected table (0 with none).
    std::int32_t GetCurrentVersion() const;

    // Writes `text` as the file "Localisation_" + id (no extension) under
    // "Configs/Localisation" in the working folder: an authoring aid. False
    // (logged) for an id that is not a plain name, or when it cannot be written.
    bool SaveLanguageToFile(std::string_view text, const std::string& languageID) const;

    const std::string& currentLanguageID() const { return m_currentLanguageID; }
    const LocalisedLanguage* currentLanguage() const { return m_currentLanguage; }
    const std::map<std::string, std::unique_ptr<LocalisedLanguage>, std::less<>>& languages()
        const {
        return m_languages;
    }

    // The random source of GetArrayRandomEntry (tests seed it).
    void SeedRandom(std::uint32_t seed) { m_random.seed(seed); }

private:
    bool TryLanguage(const std::string& languageID);
    const std::vector<std::string>* FindArray(std::string_view key) const;

    std::string m_currentLanguageID = DEFAULT_LANGUAGE_ID;
    std::map<std::string, std::unique_ptr<LocalisedLanguage>, std::less<>> m_languages;
    const LocalisedLanguage* m_currentLanguage = nullptr;
    std::mt19937 m_random;
};

}  // namespace ZBLocalisation
