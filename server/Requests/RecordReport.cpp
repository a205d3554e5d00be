/*
 * Helpers that turn record fields into JSON and then into a JsonTable, by way of text.
 */
#include "server/Requests/RecordReport.h"

#include "platform/engine/JsonUtility.h"
#include "server/JSON.h"

namespace ZBServer::Requests::RecordReport {

nlohmann::json Text(const std::optional<std::string>& text) {
    // A missing text becomes JSON null, so its key still shows in the report.
    return text ? nlohmann::json(*text) : nlohmann::json();
}

nlohmann::json DocumentFields(const ServerObjectDocument& document) {
    return {{"objectID", Text(document.objectID)}, {"objectType", Text(document.objectType)},
            {"deletedOn", document.deletedOn},     {"createdOn", document.createdOn},
            {"updatedOn", document.updatedOn},     {"isTempObject", document.isTempObject}};
}

std::optional<JsonTable> ToTable(const nlohmann::json& fields) {
    const std::optional<std::string> text = Engine::JsonUtility::ToJson(fields);
    if (!text) return std::nullopt;
    JsonValue decoded = JSON::JsonDecode(*text);
    // The pointer refers into the local decoded value, so the table is moved out before that value
    // dies. Text that decodes to something else, such as a list, gives none.
    if (JsonTable* table = decoded.AsTable()) return std::move(*table);
    return std::nullopt;
}

}  // namespace ZBServer::Requests::RecordReport
