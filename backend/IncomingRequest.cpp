/*
 * Turns a request's query or body into one JSON object that is read by key. Parse decodes the
 * query first for every method, then fills the fields from its pairs for GET, or from the parsed
 * body for the rest. Field and Text read the result and treat a missing key as an ordinary
 * outcome, not an error.
 */
#include "backend/IncomingRequest.h"

#include "backend/JsonText.h"
#include "backend/QueryString.h"

namespace Backend {

std::optional<IncomingRequest> IncomingRequest::Parse(const std::string& method,
                                                      const std::string& path,
                                                      const std::string& target,
                                                      const std::string& body, std::string& error) {
    IncomingRequest out;
    out.method = method;
    out.path = path;

    const std::size_t mark = target.find('?');
    const std::string query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
    auto pairs = QueryString::Parse(query);
    if (!pairs) {
        error = "the address query has a broken escape";
        return std::nullopt;
    }

    if (method == "GET") {
        for (auto& [key, value] : *pairs) {
            // Pair order carries no meaning, so a repeated key has no single reading.
            if (out.fields.contains(key)) {
                error = "query key \"" + key + "\" is given twice";
                return std::nullopt;
            }
            // Query values are stored as JSON strings, so "?limit=5" gives the text "5", not the
            // number 5.
            out.fields[key] = std::move(value);
        }
        return out;
    }

    for (const auto& [key, value] : *pairs) {
        // Other query keys beside a body are ignored, repeated or not; the fields come from the
        // body alone.
        if (key != "auth_player_id") continue;
        if (out.addressPlayerId) {
            error = "auth_player_id is given twice";
            return std::nullopt;
        }
        out.addressPlayerId = value;
    }
    std::string parseError;
    nlohmann::json parsed = ParseJson(body, &parseError);
    if (parsed.is_discarded()) {
        error = "the body is not JSON: " + parseError;
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        error = "the body is not a JSON object";
        return std::nullopt;
    }
    out.fields = std::move(parsed);
    return out;
}

// The pointer leads into `fields`, so it must not be kept across a change to them. A key holding
// JSON null gives a pointer, not nullptr.
const nlohmann::json* IncomingRequest::Field(const std::string& key) const {
    const auto found = fields.find(key);
    return found == fields.end() ? nullptr : &*found;
}

// A field of another type, say the number 7, reads as empty just like a missing one; Field tells
// them apart.
std::string IncomingRequest::Text(const std::string& key) const {
    const nlohmann::json* value = Field(key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace Backend
