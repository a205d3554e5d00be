#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Backend {

// Deeper texts are refused: copying, dumping and comparing values recurse once per level,
// so an unbounded depth from outside would run the stack out.
constexpr int MAX_JSON_DEPTH = 64;

// Compact JSON text; invalid UTF-8 that slipped in through a query string is replaced
// rather than thrown on.
inline std::string DumpJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A discarded value (is_discarded()) when the text is not JSON (a raw NUL byte anywhere
// included) or nests objects and lists more than MAX_JSON_DEPTH deep; `error`, when given,
// then says why. Never throws.
nlohmann::json ParseJson(std::string_view text, std::string* error = nullptr);

}  // namespace Backend
