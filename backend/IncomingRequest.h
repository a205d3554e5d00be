#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Backend {

// A request's payload, whatever way it came: query pairs for GET, a JSON object body for
// POST and PUT (whose address may also carry "auth_player_id").
class IncomingRequest {
public:
    // Nullopt, with `error` set, for a body that is not a JSON object, a broken query escape
    // or a key given twice.
    static std::optional<IncomingRequest> Parse(const std::string& method, const std::string& path,
                                                const std::string& target, const std::string& body,
                                                std::string& error);

    // The field as text; empty when absent or not a text.
    std::string Text(const std::string& key) const;
    const nlohmann::json* Field(const std::string& key) const;

    std::string method;
    std::string path;
    nlohmann::json fields = nlohmann::json::object();
    std::optional<std::string> addressPlayerId;  // POST/PUT: "?auth_player_id=" of the address
};

}  // namespace Backend
