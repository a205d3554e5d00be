/*
 * Forwards text lookups to a LocalisationManager that it owns and that Initialise creates. Before
 * that call lookups still answer, with KEY_NOT_FOUND, false, 0 or an empty list.
 */
#include "core/Localisation/TextManager.h"

#include "core/Ziroduzi/CoreAccess.h"

namespace ZBLocalisation {

void TextManager::Initialise() {
    // A second call replaces the manager, so pointers taken earlier from localisationManager() no
    // longer hold.
    m_localisationManager = std::make_unique<LocalisationManager>();
    InitializeInGame();
}

void TextManager::InitializeInGame() {
    if (!m_localisationManager) return;
    auto* core = ZBCore::Ziroduzi::Core();
    // The result is an optional either way, which picks the SetLanguage overload that accepts "no
    // language"; without a core access it leaves an earlier choice in place.
    m_localisationManager->SetLanguage(core ? core->DeviceGetLanguageCode()
                                            : std::optional<std::string>());
}

std::string TextManager::Get(const std::string& key) const {
    return m_localisationManager ? m_localisationManager->GetString(key) : KEY_NOT_FOUND;
}

bool TextManager::Contains(const std::string& key) const {
    return m_localisationManager && m_localisationManager->ContainsKey(key);
}

std::string TextManager::Get(const std::string& key, int index) const {
    return m_localisationManager ? m_localisationManager->GetArrayEntry(key, index) : KEY_NOT_FOUND;
}

std::string TextManager::GetRandom(const std::string& arrayKey) {
    return m_localisationManager ? m_localisationManager->GetArrayRandomEntry(arrayKey)
                                 : KEY_NOT_FOUND;
}

int TextManager::Count(const std::string& key) const {
    return m_localisationManager ? m_localisationManager->GetArrayCount(key) : 0;
}

std::vector<std::string> TextManager::GetAll(const std::string& key) const {
    return m_localisationManager ? m_localisationManager->GetArray(key)
                                 : std::vector<std::string>();
}

}  // namespace ZBLocalisation
