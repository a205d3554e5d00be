/*
 * Loads language tables from packaged JSON files and looks texts up in the current one.
 * SetLanguage tries the requested id, then its base language, then the default, reading files as
 * needed. Each table read is kept in m_languages, which owns it; m_currentLanguage only points at
 * one of them and must be moved before that table is erased. Lookups before the first successful
 * SetLanguage find no table and give the fallback text, an empty result or zero.
 */
#include "core/Localisation/LocalisationManager.h"

#include "core/json/JsonSerializer.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"

#include <filesystem>
#include <system_error>

namespace ZBLocalisation {

namespace {

constexpr const char* LOG = "localisation";

std::string ResourcePath(std::string_view languageId) {
    return fmt::format("{}/{}{}", LocalisationManager::FILEFOLDER,
                       LocalisationManager::BASEFILENAME, languageId);
}

// A language id names a file: letters, digits, '_' and '-' only.
bool IsPlainId(std::string_view id) {
    // An empty id would name the bare base file. Refusing '/' and '.' keeps an id from leading to
    // another folder, both for reading and for saving.
    if (id.empty()) return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

LocalisationManager::LocalisationManager() : m_random(std::random_device{}()) {}

void LocalisationManager::Initialize() {
    // Only the id is set; no table is loaded until SetLanguage is called.
    m_currentLanguageID = DEFAULT_LANGUAGE_ID;
}

// True means a table was added or replaced. False also covers a file that is no newer than the
// loaded table, so it does not mean that the language is missing.
bool LocalisationManager::ReadLanguageFile(const std::string& languageId) {
    if (!IsPlainId(languageId)) return false;
    std::optional<std::string> text = Platform::Resources::LoadText(ResourcePath(languageId));
    if (!text) return false;
    std::string_view body = *text;
    // Only the view moves past the mark; text still owns the bytes and must outlive the decoding.
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);  // a UTF-8 byte-order mark

    auto language = std::make_unique<LocalisedLanguage>();
    bool decoded = true;
    const JsonValue json = ZBCore::Utils::JsonSerializer::JsonDecode(body, decoded);
    std::string error;
    if (!decoded) {
        error = "it does not decode as JSON";
    } else {
        LocalisedLanguage::Parse(json, *language, error);
    }
    if (!error.empty()) {
        Platform::Log::Error(LOG, "The text file is not in JSON format, {} ({})", error,
                             ResourcePath(languageId));
        // What was read before the fault is kept when the table has a locale to go under.
        if (language->ID().empty()) return false;
    }

    // The table goes under the id written inside it, which can differ from the id in the file
    // name.
    const std::string id = language->ID();
    if (auto it = m_languages.find(id); it != m_languages.end()) {
        // With version 3 loaded, a file of version 3 is dropped and one of version 4 takes its
        // place.
        if (it->second->Version() >= language->Version()) return false;
        // Must come before the erase, which destroys the old table. The new address stays valid
        // because moving the unique_ptr does not move the table.
        if (m_currentLanguage == it->second.get()) m_currentLanguage = language.get();
        m_languages.erase(it);
    }
    m_languages.emplace(id, std::move(language));
    return true;
}

bool LocalisationManager::DoLanguageExist(const std::string& languageID) const {
    return m_languages.find(languageID) != m_languages.end();
}

bool LocalisationManager::TryLanguage(const std::string& languageID) {
    // Both run: a newer packaged version replaces a loaded one.
    const bool read = ReadLanguageFile(languageID);
    return read || DoLanguageExist(languageID);
}

void LocalisationManager::SetLanguage(const std::string& languageID) {
    m_currentLanguageID.clear();
    if (!languageID.empty()) {
        if (TryLanguage(languageID)) {
            // For "pt_BR" the full id is tried first, then "pt", cut at the first underscore.
            // "pt-BR" has no underscore and goes straight to the default, as does "_BR", whose
            // base would be empty.
            m_currentLanguageID = languageID;
        } else if (const auto cut = languageID.find('_'); cut != std::string::npos && cut > 0) {
            const std::string base = languageID.substr(0, cut);
            if (TryLanguage(base)) m_currentLanguageID = base;
        }
    }
    if (m_currentLanguageID.empty()) {
        m_currentLanguageID = DEFAULT_LANGUAGE_ID;
        if (!DoLanguageExist(DEFAULT_LANGUAGE_ID)) ReadLanguageFile(DEFAULT_LANGUAGE_ID);
    }
    // Can miss even after a successful read, when the table carries another id than the one asked
    // for. The pointer is then left alone, so texts keep coming from the previous table.
    if (auto it = m_languages.find(m_currentLanguageID); it != m_languages.end()) {
        m_currentLanguage = it->second.get();
    } else {
        Platform::Log::Warning(LOG, "no table is registered under '{}'; {}", m_currentLanguageID,
                               m_currentLanguage ? "the previous table stays" : "none is selected");
    }
}

void LocalisationManager::SetLanguage(const std::optional<std::string>& languageID) {
    if (languageID) {
        SetLanguage(*languageID);
        return;
    }
    Platform::Log::Warning(LOG, "no language given; '{}' stays", m_currentLanguageID);
    // Without a table yet, the remembered id is loaded, so a missing choice still leads to a
    // language where possible.
    if (!m_currentLanguage) SetLanguage(m_currentLanguageID);
}

std::string LocalisationManager::GetString(std::string_view key) const {
    return FindString(key).value_or(FALLBACK_TEXT);
}

std::optional<std::string> LocalisationManager::FindString(std::string_view key) const {
    if (!m_currentLanguage) return std::nullopt;
    const LocalisedLanguage::Dictionary* table = &m_currentLanguage->Strings();
    std::size_t start = 0;
    // Walks one table per dot. For "IDFA.Title" the part "IDFA" must be a nested table, and
    // "Title" is then looked up in it as a text. A missing part, or a text where a table is
    // needed, ends the search with no result.
    for (;;) {
        const std::size_t dot = key.find('.', start);
        const std::string_view part =
            key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        const auto it = table->find(part);
        if (it == table->end()) return std::nullopt;
        if (dot == std::string_view::npos) {
            // The last part names a text; an object there is not one.
            if (it->second.table) return std::nullopt;
            return it->second.text;
        }
        if (!it->second.table) return std::nullopt;
        table = it->second.table.get();
        start = dot + 1;
    }
}

// Tests the top level only and does not split at dots, so the name of a nested table counts as a
// key too.
bool LocalisationManager::ContainsKey(std::string_view key) const {
    if (!m_currentLanguage) return false;
    return m_currentLanguage->Strings().find(key) != m_currentLanguage->Strings().end();
}

// The pointer leads into the current table and is valid only while that table stays loaded; the
// public getters return copies.
const std::vector<std::string>* LocalisationManager::FindArray(std::string_view key) const {
    if (!m_currentLanguage) return nullptr;
    const auto& arrays = m_currentLanguage->Arrays();
    const auto it = arrays.find(key);
    return it == arrays.end() ? nullptr : &it->second;
}

int LocalisationManager::GetArrayCount(std::string_view key) const {
    const auto* array = FindArray(key);
    return array ? static_cast<int>(array->size()) : 0;
}

std::vector<std::string> LocalisationManager::GetArray(std::string_view key) const {
    const auto* array = FindArray(key);
    return array ? *array : std::vector<std::string>();
}

std::string LocalisationManager::GetArrayEntry(std::string_view key, int index) const {
    const auto* array = FindArray(key);
    if (!array) return FALLBACK_TEXT;
    if (index < 0 || static_cast<std::size_t>(index) >= array->size()) {
        Platform::Log::Warning(LOG, "index {} is outside the array '{}' of {}", index, key,
                               array->size());
        return FALLBACK_TEXT;
    }
    return (*array)[static_cast<std::size_t>(index)];
}

std::string LocalisationManager::GetArrayRandomEntry(std::string_view key) {
    const int count = GetArrayCount(key);
    // The distribution needs a lower bound no greater than the upper, and a count of 0 would ask
    // for 0 to -1. With three entries it picks 0, 1 or 2.
    if (count == 0) return FALLBACK_TEXT;
    std::uniform_int_distribution<int> pick(0, count - 1);
    return GetArrayEntry(key, pick(m_random));
}

std::int32_t LocalisationManager::GetCurrentVersion() const {
    return m_currentLanguage ? m_currentLanguage->Version() : 0;
}

bool LocalisationManager::SaveLanguageToFile(std::string_view text,
                                             const std::string& languageID) const {
    if (!IsPlainId(languageID)) {
        Platform::Log::Error(LOG, "'{}' is not a language id; nothing written", languageID);
        return false;
    }
    const std::filesystem::path folder = FILEFOLDER;
    std::error_code ec;
    // The error_code form does not throw. Its outcome is not examined; the result returned is that
    // of the write.
    std::filesystem::create_directories(folder, ec);
    return Platform::AtomicFile::Write(folder / (BASEFILENAME + languageID), text);
}

}  // namespace ZBLocalisation
