#pragma once

#include <string>

namespace ZBLocalisation {

// Localised texts by dotted key. The language tables are not loaded yet:
// every key is missing.
class TextManager {
public:
    static constexpr const char* KEY_NOT_FOUND = "-KEY NOT FOUND-";

    void Initialise() {}
    std::string Get(const std::string& key) const;
    bool Contains(const std::string& key) const;
};

}  // namespace ZBLocalisation
