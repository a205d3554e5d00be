#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The engine's JSON utility: plain data to JSON text and back, for callers that keep a value
// as text (list and dictionary save values, recordings). Never throws.
class JsonUtility {
public:
    // Compact text, or one member a line indented by four blanks when
    // `prettyPrint`; nothing when the value holds a text that is not UTF-8.
    static std::optional<std::string> ToJson(const nlohmann::json& value, bool prettyPrint = false);
    // Nothing when the text is not one JSON value.
    static std::optional<nlohmann::json> FromJson(std::string_view text);
};

}  // namespace Engine
