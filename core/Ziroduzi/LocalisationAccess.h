#pragma once

#include "core/Ziroduzi.h"
#include "core/Localisation/TextManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::LocalisationAccess {
public:
    explicit LocalisationAccess(ZBLocalisation::TextManager* textManager)
        : m_textManager(textManager) {}

    std::string GetLocalisedString(const std::string& key) const;
    // The key's text when the current table holds one, else none (where
    // GetLocalisedString makes up a text from the key).
    std::optional<std::string> FindLocalisedString(const std::string& key) const;

private:
    ZBLocalisation::TextManager* m_textManager;
};

}  // namespace ZBCore
