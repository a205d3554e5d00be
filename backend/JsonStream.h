#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace Backend {

// Splits a text of JSON objects written one after another with no separator ("{..}{..}")
// into the objects' texts. Only the framing is checked here; each piece is parsed later.
class JsonStream {
public:
    // Nullopt when the text is not a run of objects (stray text, unbalanced braces, an
    // unterminated string) or holds more than `maxObjects` of them. White space between
    // objects is allowed.
    static std::optional<std::vector<std::string_view>> SplitObjects(std::string_view text,
                                                                     std::size_t maxObjects);
};

}  // namespace Backend
