/*
 * Keeps one key map per record class in a process-wide table and answers lookups of a key's field
 * and upload flag. A class first gets an empty map from CreateNewType; AddMapping then fills it,
 * and the lookups by class all pass through Find. A key map pairs a vector, which holds the
 * entries in declaration order, with an index from key text to position in that vector.
 */
#include "server/ServerObjectMappings.h"

namespace ZBServer {

const char* ToString(FieldKind kind) {
    switch (kind) {
        case FieldKind::RECORD:
            return "record";
        case FieldKind::MAP:
            return "map";
        case FieldKind::ARRAY:
            return "array";
        case FieldKind::TEXT:
            return "text";
        case FieldKind::BOOL:
            return "bool";
        case FieldKind::INT:
            return "int";
        case FieldKind::LONG:
            return "long";
        case FieldKind::FLOAT:
            return "float";
        case FieldKind::TABLE:
            return "table";
    }
    return "unknown";
}

const MapObject* ServerObjectMappings::KeyMap::Find(std::string_view key) const {
    auto found = m_index.find(key);
    // The index holds positions, not pointers, so it stays right when m_entries grows and moves
    // its entries. The pointer returned here does not survive such growth.
    return found == m_index.end() ? nullptr : &m_entries[found->second].mapObject;
}

std::vector<std::string> ServerObjectMappings::KeyMap::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        keys.push_back(entry.key);
    return keys;
}

bool ServerObjectMappings::KeyMap::Add(std::string_view key, MapObject mapObject) {
    if (m_index.find(key) != m_index.end()) return false;
    // The size before the push is the new entry's position: with two keys present, the third is
    // indexed as 2. Doing the push first would make each index one too high.
    m_index.emplace(std::string(key), m_entries.size());
    m_entries.push_back(Entry{std::string(key), std::move(mapObject)});
    return true;
}

std::map<std::type_index, std::unique_ptr<ServerObjectMappings::KeyMap>>&
ServerObjectMappings::Map() {
    // Kept alive past static destruction: records may be destroyed late.
    static auto* s_map = new std::map<std::type_index, std::unique_ptr<KeyMap>>();
    return *s_map;
}

bool ServerObjectMappings::CreateNewType(std::type_index serverObjectType) {
    // emplace leaves an existing map untouched and reports false, so a repeated call cannot drop
    // keys already declared.
    return Map().emplace(serverObjectType, std::make_unique<KeyMap>()).second;
}

void ServerObjectMappings::AddMapping(std::type_index serverObjectType, std::string_view serverKey,
                                      std::unique_ptr<FieldBinding> field, bool uploadable) {
    auto found = Map().find(serverObjectType);
    if (found == Map().end()) return;
    // The binding is owned by the MapObject from here on; when Add rejects a repeated key, the new
    // binding is destroyed and the first stays.
    found->second->Add(serverKey, MapObject{std::move(field), uploadable});
}

const FieldBinding* ServerObjectMappings::GetValue(std::type_index serverObjectType,
                                                   std::string_view serverKey) {
    const KeyMap* map = Find(serverObjectType);
    const MapObject* mapObject = map ? map->Find(serverKey) : nullptr;
    return mapObject ? mapObject->field.get() : nullptr;
}

bool ServerObjectMappings::GetUploadable(std::type_index serverObjectType,
                                         std::string_view serverKey) {
    const KeyMap* map = Find(serverObjectType);
    const MapObject* mapObject = map ? map->Find(serverKey) : nullptr;
    return mapObject && mapObject->uploadable;
}

std::optional<std::vector<std::string>> ServerObjectMappings::GetKeys(
    std::type_index serverObjectType) {
    const KeyMap* map = Find(serverObjectType);
    if (!map) return std::nullopt;
    return map->Keys();
}

const ServerObjectMappings::KeyMap* ServerObjectMappings::Find(std::type_index serverObjectType) {
    auto found = Map().find(serverObjectType);
    return found == Map().end() ? nullptr : found->second.get();
}

void ServerObjectMappings::Reset() {
    Map().clear();
    // Raised after the clearing, so code that kept a KeyMap pointer can compare generations and
    // look the map up again.
    s_generation.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace ZBServer
