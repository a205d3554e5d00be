#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class JsonValue;

namespace ZBLocalisation {

// One language table as read from its file: texts by nested key, arrays of
// texts by dotted array key, its version and its locale id.
//
// File (UTF-8 JSON): {"version": 3, "locale": "en", "text": {...}}, where
// every value under "text" is a text, an array of texts or an object of the
// same form. An array directly under "text" is kept under "." + its name,
// one inside the object "A" under "A." + its name.
class LocalisedLanguage {
public:
    struct Entry;
    using Dictionary = std::map<std::string, Entry, std::less<>>;
    // A text, or (with `table`) a nested object.
    struct Entry {
        std::string text;
        std::unique_ptr<Dictionary> table;
    };
    using ArrayTable = std::map<std::string, std::vector<std::string>, std::less<>>;

    // Reads a table from a decoded file. On a fault, false with its text in
    // `error`; what was read before the fault stays in `out` (its ID is empty
    // when the fault came before the "locale").
    static bool Parse(const JsonValue& file, LocalisedLanguage& out, std::string& error);

    std::int32_t Version() const { return m_version; }
    const std::string& ID() const { return m_id; }
    const Dictionary& Strings() const { return m_strings; }
    const ArrayTable& Arrays() const { return m_arrays; }

private:
    Dictionary m_strings;
    std::int32_t m_version = 0;
    std::string m_id;
    ArrayTable m_arrays;
};

}  // namespace ZBLocalisation
