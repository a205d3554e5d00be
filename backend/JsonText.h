#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Backend {

// Compact JSON text; invalid UTF-8 that slipped in through a query string is replaced
// rather than thrown on.
inline std::string DumpJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A discarded value (is_discarded()) when the text is not JSON; never throws.
inline nlohmann::json ParseJson(std::string_view text) {
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace Backend
