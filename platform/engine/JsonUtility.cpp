/*
 * Turns nlohmann::json failures into an empty optional: writing catches the library's exception,
 * while parsing runs with exceptions off and reports failure as a discarded value.
 */
#include "platform/engine/JsonUtility.h"

namespace Engine {

std::optional<std::string> JsonUtility::ToJson(const nlohmann::json& value, bool prettyPrint) {
    try {
        return prettyPrint ? value.dump(4) : value.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<nlohmann::json> JsonUtility::FromJson(std::string_view text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    // The text `null` parses to a real JSON null, not a discarded value, so it is returned.
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace Engine
