#include "server/Request.h"

#include "core/Utils/TimeUtils.h"
#include "server/JSON.h"

namespace ZBServer {

RequestData::RequestData() : time(ZBCore::Utils::TimeUtils::GetEpochTimeMills()) {}

JsonTable RequestData::GenerateHashTable() const {
    JsonTable table;
    table.Set(ARGS, JsonValue(args));
    table.Set(TIME, JsonValue(time));
    table.Set(URI, JsonValue(uri));
    return table;
}

std::optional<std::string> RequestData::GetJson() const {
    return JSON::JsonEncode(JsonValue(GenerateHashTable()));
}

void RequestData::FromHashtable(const JsonTable& table) {
    if (const JsonTable* found = table.GetTable(ARGS)) args = *found;
    if (const JsonValue* found = table.Find(TIME); found && found->IsInteger()) {
        time = found->GetLong(time);
    }
    if (const JsonValue* found = table.Find(URI); found && found->IsString()) {
        uri = std::string(found->AsString());
    }
}

}  // namespace ZBServer
