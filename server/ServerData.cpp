#include "server/ServerData.h"

#include "platform/engine/JsonUtility.h"

namespace ZBServer {

ServerData::~ServerData() = default;

std::shared_ptr<ServerData> ServerData::CreateFromJSON(std::string_view json) const {
    const std::optional<nlohmann::json> parsed = Engine::JsonUtility::FromJson(json);
    if (!parsed || !parsed->is_object()) return nullptr;
    std::shared_ptr<ServerData> record = NewRecord();
    if (!record) return nullptr;
    try {
        if (!record->ReadFields(*parsed)) return nullptr;
    } catch (const nlohmann::json::exception&) {
        // A field of the wrong kind: the record is not what the answer claims to be.
        return nullptr;
    }
    return record;
}

std::shared_ptr<ServerData> ServerData::NewRecord() const {
    return std::make_shared<ServerData>();
}

bool ServerData::ReadFields(const nlohmann::json&) {
    return true;
}

}  // namespace ZBServer
