#pragma once

#include "core/json/JsonValue.h"
#include "server/ServerObjectMappings.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer {
class QueueItem;
}

namespace ZBServer::Requests {

// Base of every backend record: a plain data class whose fields are bound, once per class, to
// JSON keys (its key map, see ServerRecord). Records are filled from decoded tables, possibly
// later than they are attached, and written back as tables; all of it runs off the key map.
class ServerObjectBase {
public:
    ServerObjectBase() = default;
    virtual ~ServerObjectBase() = default;
    ServerObjectBase(const ServerObjectBase&) = delete;
    ServerObjectBase& operator=(const ServerObjectBase&) = delete;

    // Whether this freshly received record may replace `cacheData` in the cache.
    virtual bool IsNewer(const ServerObjectBase* cacheData) const;
    virtual void Initialise(const std::string& objectID);
    // Deferred parse: what is known at once before the record is populated.
    virtual void ParseResponePartial(const JsonTable& responseData, bool initEmptyArrays);
    virtual std::optional<std::string> GetObjectID() const;
    // Ids of records this one needs in the cache to be handed out; populates first.
    virtual std::optional<std::vector<std::string>> GetCacheDependecies();
    // The key map of the record's own class.
    virtual const ServerObjectMappings::KeyMap& GetKeyMap() const = 0;

    // Attaches a table and parses all of it now, or only the partial keys until Populate.
    void ParseResponse(JsonTable responseData, bool populateNow);
    // Applies a held table that was not applied yet.
    void Populate();
    // Fills a fresh record from its own written-back table (as the cache file keeps it): applied
    // at once, empty arrays kept as empty arrays. The table is not held: the fields are the
    // record, and the caller may fill the same table again for the next one.
    void RestoreFromTable(const JsonTable& table);
    // Applies a table at once without holding it (a nested record's part of its parent's table).
    void ParseNow(const JsonTable& data, bool initEmptyArrays);
    // RestoreFromTable one member at a time, for a reader that has no table: the key's place in
    // the class's key map, looked for first at `from` (the place after the last key found, where
    // a table written back puts the next one), or NOT_DECLARED; then the value for that place
    // (null leaves the field as it is); then the end, which marks the record populated.
    static constexpr std::size_t NOT_DECLARED = static_cast<std::size_t>(-1);
    std::size_t DeclaredIndexOf(std::string_view key, std::size_t from) const;
    void RestoreField(std::size_t index, const JsonValue& value);
    void EndRestore();
    bool IsPopulated() const { return m_populated; }
    const std::optional<JsonTable>& GetResponseData() const { return m_responseData; }

    // The record written back: every declared key, or only the uploadable ones.
    JsonTable GenerateHashTable(bool onlyUploadableFields = false);
    // Fills this record from another of the same class; empty arrays stay empty arrays.
    void Clone(ServerObjectBase& serverObject);

    void SetWriteToDisk() { m_writeToDisk = true; }
    bool ShouldWriteToDisk() const { return m_writeToDisk; }

    QueueItem* GetQueueItemDependancy() const { return m_dependantQueueItem; }
    void SetQueueItemDependancy(QueueItem* item) { m_dependantQueueItem = item; }

    // Debug hook; does nothing.
    void Print(std::string_view msg, int system) const;

    // Every declared key present (and not null) in the table, in declaration order.
    void ParseResponseInternal(const JsonTable& responseData, bool initEmptyArrays);
    // Only the given keys (those the class declares).
    void ParseResponseForKeys(const JsonTable& responseData, std::span<const std::string_view> keys,
                              bool initEmptyArrays);

    // Replaces `value` with the table's value at `key` only when present, not null and of
    // exactly the type T.
    template <class T>
    static void GetValue(T& value, std::string_view key, const JsonTable& responseData);

    // Conversions of a JSON value of another kind into a field's type. Integers from fractions
    // round half to even; a value out of the target's range fails (and is logged with `key`);
    // bools and tables never convert.
    static bool IsNumber(const JsonValue& value) { return value.IsNumber(); }
    static bool TryToCast(const JsonValue& value, std::int32_t& out, std::string_view key = {});
    static bool TryToCast(const JsonValue& value, std::int64_t& out, std::string_view key = {});
    static bool TryToCast(const JsonValue& value, float& out, std::string_view key = {});
    static bool TryToCast(const JsonValue& value, std::string& out, std::string_view key = {});
    static bool TryToCast(const JsonValue& value, bool& out, std::string_view key = {});

protected:
    // The keys of the class's key map, in declaration order; one table lookup each.
    void ParseResponseForKeys(const JsonTable& responseData,
                              std::span<const ServerObjectMappings::KeyMap::Entry> entries,
                              bool initEmptyArrays);
    // Writes every declared key (or only the uploadable ones) into `table`.
    void PopulateHashTable(JsonTable& table, bool onlyUploadableFields);

    std::optional<JsonTable> m_responseData;
    QueueItem* m_dependantQueueItem = nullptr;
    bool m_populated = false;
    bool m_writeToDisk = false;
};

template <class T>
void ServerObjectBase::GetValue(T& value, std::string_view key, const JsonTable& responseData) {
    const JsonValue* found = responseData.Find(key);
    if (!found || found->IsNull()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (found->IsBool()) value = found->AsBool();
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        if (found->IsInt32()) value = found->AsInt32();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (found->IsInt64()) value = found->AsInt64();
    } else if constexpr (std::is_same_v<T, float>) {
        if (found->IsDouble()) value = static_cast<float>(found->AsDouble());
    } else if constexpr (std::is_same_v<T, double>) {
        if (found->IsDouble()) value = found->AsDouble();
    } else if constexpr (std::is_same_v<T, std::string> ||
                         std::is_same_v<T, std::optional<std::string>>) {
        if (found->IsString()) value = std::string(found->AsString());
    } else if constexpr (std::is_same_v<T, JsonTable>) {
        if (const JsonTable* table = found->AsTable()) value = *table;
    } else if constexpr (std::is_same_v<T, JsonList>) {
        if (const JsonList* list = found->AsList()) value = *list;
    } else {
        static_assert(sizeof(T) == 0, "GetValue: unsupported value type");
    }
}

}  // namespace ZBServer::Requests
