#include "backend/JsonText.h"

#include <fmt/format.h>

namespace Backend {

nlohmann::json ParseJson(std::string_view text, std::string* error) {
    // The parser takes a NUL byte for the end of the text and would ignore what follows it;
    // JSON has no raw NUL anywhere (inside a string it is written \u0000).
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        if (error != nullptr) *error = fmt::format("a NUL byte at offset {}", nul);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    using Event = nlohmann::json::parse_event_t;
    bool tooDeep = false;
    // The parser itself keeps its nesting on the heap; the callback only has to stop the
    // tree from being built past the limit. A refused level is skipped, not kept.
    const auto limit = [&tooDeep](int depth, Event event, nlohmann::json&) {
        if ((event == Event::object_start || event == Event::array_start) &&
            depth >= MAX_JSON_DEPTH) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(text.begin(), text.end(), limit);
    } catch (const nlohmann::json::exception& failure) {
        if (error != nullptr) *error = failure.what();
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (tooDeep) {
        if (error != nullptr) *error = fmt::format("nested deeper than {} levels", MAX_JSON_DEPTH);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return value;
}

}  // namespace Backend
