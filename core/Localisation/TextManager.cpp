#include "core/Localisation/TextManager.h"

namespace ZBLocalisation {

std::string TextManager::Get(const std::string&) const {
    return KEY_NOT_FOUND;
}

bool TextManager::Contains(const std::string&) const {
    return false;
}

}  // namespace ZBLocalisation
