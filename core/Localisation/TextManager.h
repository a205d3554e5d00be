#pragma once

#include "core/Localisation/LocalisationManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBLocalisation {

// The localisation service: every user-visible text by dotted key, in the
// device's language (LocalisationManager picks the table). Registered with
// the facade's localisation access; a missing text reads KEY_NOT_FOUND.
class TextManager {
public:
    static constexpr const char* KEY_NOT_FOUND = LocalisationManager::FALLBACK_TEXT;

    // Makes the manager, then picks the device's language.
    void Initialise();
    // The device language through the core access (none without device settings).
    void InitializeInGame();

    std::string Get(const std::string& key) const;
    bool Contains(const std::string& key) const;
    std::string Get(const std::string& key, int index) const;
    std::string GetRandom(const std::string& arrayKey);
    int Count(const std::string& key) const;
    std::vector<std::string> GetAll(const std::string& key) const;

    // Null before Initialise.
    LocalisationManager* localisationManager() const { return m_localisationManager.get(); }

private:
    std::unique_ptr<LocalisationManager> m_localisationManager;
};

}  // namespace ZBLocalisation
