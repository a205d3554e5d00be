#pragma once

#include "core/Debugger.h"
#include "server/FieldBinding.h"
#include "server/ServerObjectBase.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace ZBServer {

template <class D>
const ServerObjectMappings::KeyMap& EnsureMappings();

// How each supported field type is read from JSON and written back. The declared C++ type of a
// field decides its kind:
//   std::unique_ptr<R>                 nested record (R derives from ServerObjectBase)
//   std::map<std::string, V>           map; V any kind here (records, maps, arrays, scalars)
//   std::optional<std::vector<E>>      array that can be absent (written as null); E any kind
//                                      but a map
//   std::vector<E>                     array where absent and empty are the same
//   std::string / std::optional<std::string>, bool, std::int32_t, std::int64_t, float
//   std::optional<JsonTable>           raw table, stored unchanged
namespace FieldCodecs {

template <class T>
struct IsRecordPtr : std::false_type {};
template <class R>
struct IsRecordPtr<std::unique_ptr<R>> : std::is_base_of<Requests::ServerObjectBase, R> {};

template <class T>
struct IsMap : std::false_type {};
template <class V, class C, class A>
struct IsMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class E, class A>
struct IsArray<std::vector<E, A>> : std::true_type {};
template <class E, class A>
struct IsArray<std::optional<std::vector<E, A>>> : std::true_type {};

template <class F>
struct Codec {
    static_assert(sizeof(F) == 0, "unsupported server object field type");
};

// While one lives on this thread, a nested record that is absent is written as null rather
// than as an empty table. The cache snapshot needs that: an empty table reads back as a record
// of defaults, so a section the backend never sent would come back after a restart as a
// configured one. The written-back form used by cache searches and Clone keeps empty tables.
class AbsentRecordsAsNull {
public:
    AbsentRecordsAsNull() : m_previous(s_active) { s_active = true; }
    ~AbsentRecordsAsNull() { s_active = m_previous; }
    AbsentRecordsAsNull(const AbsentRecordsAsNull&) = delete;
    AbsentRecordsAsNull& operator=(const AbsentRecordsAsNull&) = delete;
    static bool Active() { return s_active; }

private:
    static inline thread_local bool s_active = false;
    bool m_previous;
};

inline void LogNotATable(std::string_view key) {
    ZBCore::Debugger::Warning(
        fmt::format("Server object: an element of key \"{}\" is not a table; no record built", key),
        SharedSystems::SERVER_OBJECT);
}

// ---- scalars ---------------------------------------------------------------------------------

template <class T, FieldKind K>
struct ScalarCodec {
    static constexpr FieldKind KIND = K;
    static void AppendElementKinds(std::vector<FieldKind>&) {}
    static void Declare() {}
    static bool Read(T& field, const JsonValue& value, bool, std::string_view key) {
        return Requests::ServerObjectBase::TryToCast(value, field, key);
    }
    static JsonValue Write(const T& field, bool) { return JsonValue(field); }
};

template <>
struct Codec<bool> : ScalarCodec<bool, FieldKind::BOOL> {};
template <>
struct Codec<std::int32_t> : ScalarCodec<std::int32_t, FieldKind::INT> {};
template <>
struct Codec<std::int64_t> : ScalarCodec<std::int64_t, FieldKind::LONG> {};
template <>
struct Codec<float> : ScalarCodec<float, FieldKind::FLOAT> {};
template <>
struct Codec<std::string> : ScalarCodec<std::string, FieldKind::TEXT> {};

template <>
struct Codec<std::optional<std::string>> {
    static constexpr FieldKind KIND = FieldKind::TEXT;
    static void AppendElementKinds(std::vector<FieldKind>&) {}
    static void Declare() {}
    static bool Read(std::optional<std::string>& field, const JsonValue& value, bool,
                     std::string_view key) {
        std::string text;
        if (!Requests::ServerObjectBase::TryToCast(value, text, key)) return false;
        field = std::move(text);
        return true;
    }
    static JsonValue Write(const std::optional<std::string>& field, bool) {
        return field ? JsonValue(*field) : JsonValue();
    }
};

template <>
struct Codec<std::optional<JsonTable>> {
    static constexpr FieldKind KIND = FieldKind::TABLE;
    static void AppendElementKinds(std::vector<FieldKind>&) {}
    static void Declare() {}
    static bool Read(std::optional<JsonTable>& field, const JsonValue& value, bool,
                     std::string_view) {
        const JsonTable* table = value.AsTable();
        if (!table) return false;
        field = *table;
        return true;
    }
    static JsonValue Write(const std::optional<JsonTable>& field, bool) {
        return field ? JsonValue(*field) : JsonValue();
    }
};

// ---- nested records --------------------------------------------------------------------------

template <class R>
struct Codec<std::unique_ptr<R>> {
    static_assert(std::is_base_of_v<Requests::ServerObjectBase, R>,
                  "a std::unique_ptr field must hold a server object");
    static constexpr FieldKind KIND = FieldKind::RECORD;
    static void AppendElementKinds(std::vector<FieldKind>&) {}
    static void Declare() { EnsureMappings<R>(); }
    // A field reuses the record it holds, keeping the values of keys the new table lacks; a
    // value that is not a table reads as an empty one.
    static bool Read(std::unique_ptr<R>& field, const JsonValue& value, bool, std::string_view) {
        if (!field) field = std::make_unique<R>();
        static const JsonTable EMPTY;
        const JsonTable* table = value.AsTable();
        field->ParseNow(table ? *table : EMPTY, false);
        return true;
    }
    static JsonValue Write(std::unique_ptr<R>& field, bool onlyUploadableFields) {
        if (field) return JsonValue(field->GenerateHashTable(onlyUploadableFields));
        return AbsentRecordsAsNull::Active() ? JsonValue() : JsonValue(JsonTable());
    }
};

// ---- arrays ----------------------------------------------------------------------------------

template <class E>
struct Element;

// Fills an array already sized to the list, element by element.
template <class E>
void ParseArray(std::vector<E>& array, const JsonList& list, bool initEmptyArrays,
                std::string_view key) {
    for (std::size_t i = 0; i < list.Size(); ++i) {
        Element<E>::Read(array[i], list[i], initEmptyArrays, key);
    }
}

template <class E>
struct ArrayCodecBase {
    static constexpr FieldKind KIND = FieldKind::ARRAY;
    static void AppendElementKinds(std::vector<FieldKind>& kinds) {
        kinds.push_back(Element<E>::KIND);
        Element<E>::AppendElementKinds(kinds);
    }
    static void Declare() { Element<E>::Declare(); }
    // A new array of the list's length, or nothing for an empty list unless asked for.
    static std::optional<std::vector<E>> Build(const JsonValue& value, bool initEmptyArrays,
                                               std::string_view key) {
        static const JsonList EMPTY;
        const JsonList* list = value.AsList();
        if (!list) list = &EMPTY;
        if (list->Empty() && !initEmptyArrays) return std::nullopt;
        std::vector<E> array(list->Size());
        ParseArray(array, *list, initEmptyArrays, key);
        return array;
    }
    static JsonValue WriteArray(std::vector<E>& array, bool onlyUploadableFields) {
        JsonList list;
        list.Reserve(array.size());
        for (E& element : array)
            list.Add(Element<E>::Write(element, onlyUploadableFields));
        return JsonValue(std::move(list));
    }
};

template <class E, class A>
struct Codec<std::optional<std::vector<E, A>>> : ArrayCodecBase<E> {
    static bool Read(std::optional<std::vector<E>>& field, const JsonValue& value,
                     bool initEmptyArrays, std::string_view key) {
        if (auto array = ArrayCodecBase<E>::Build(value, initEmptyArrays, key)) {
            field = std::move(array);
        }
        return true;
    }
    static JsonValue Write(std::optional<std::vector<E>>& field, bool onlyUploadableFields) {
        return field ? ArrayCodecBase<E>::WriteArray(*field, onlyUploadableFields) : JsonValue();
    }
};

template <class E, class A>
struct Codec<std::vector<E, A>> : ArrayCodecBase<E> {
    static bool Read(std::vector<E>& field, const JsonValue& value, bool initEmptyArrays,
                     std::string_view key) {
        if (auto array = ArrayCodecBase<E>::Build(value, initEmptyArrays, key)) {
            field = std::move(*array);
        }
        return true;
    }
    static JsonValue Write(std::vector<E>& field, bool onlyUploadableFields) {
        return ArrayCodecBase<E>::WriteArray(field, onlyUploadableFields);
    }
};

// Array elements: records are always new, inner arrays are built only when non-empty (or when
// asked for), scalars that do not convert keep their default.
template <class E>
struct Element {
    static_assert(!IsMap<E>::value, "arrays of maps are not supported");
    static constexpr FieldKind KIND = Codec<E>::KIND;
    static void AppendElementKinds(std::vector<FieldKind>& kinds) {
        Codec<E>::AppendElementKinds(kinds);
    }
    static void Declare() { Codec<E>::Declare(); }
    static void Read(E& slot, const JsonValue& value, bool initEmptyArrays, std::string_view key) {
        if constexpr (IsRecordPtr<E>::value) {
            const JsonTable* table = value.AsTable();
            if (!table) {
                if (!value.IsNull()) LogNotATable(key);
                return;
            }
            slot = std::make_unique<typename E::element_type>();
            slot->ParseNow(*table, false);
        } else if constexpr (IsArray<E>::value) {
            Codec<E>::Read(slot, value, initEmptyArrays, key);
        } else {
            if (!value.IsNull()) Codec<E>::Read(slot, value, initEmptyArrays, key);
        }
    }
    static JsonValue Write(E& slot, bool onlyUploadableFields) {
        if constexpr (IsRecordPtr<E>::value) {
            return slot ? JsonValue(slot->GenerateHashTable(onlyUploadableFields)) : JsonValue();
        } else {
            return Codec<E>::Write(slot, onlyUploadableFields);
        }
    }
};

// ---- maps ------------------------------------------------------------------------------------

template <class V, class C, class A>
struct Codec<std::map<std::string, V, C, A>> {
    using Map = std::map<std::string, V, C, A>;
    static constexpr FieldKind KIND = FieldKind::MAP;
    static void AppendElementKinds(std::vector<FieldKind>& kinds) {
        kinds.push_back(Codec<V>::KIND);
        Codec<V>::AppendElementKinds(kinds);
    }
    static void Declare() { Codec<V>::Declare(); }

    static bool Read(Map& map, const JsonValue& value, bool, std::string_view key) {
        if (const JsonTable* source = value.AsTable()) ParseDictionary(map, *source, key);
        return true;
    }
    static JsonValue Write(Map& map, bool onlyUploadableFields) {
        return JsonValue(PopulateDict(map, onlyUploadableFields));
    }

    // Fills the map in place: records and maps already held under a key are updated, everything
    // else is replaced; values that do not convert (and nulls) are left out.
    static void ParseDictionary(Map& map, const JsonTable& source, std::string_view key) {
        for (const auto& [name, entry] : source) {
            if constexpr (IsRecordPtr<V>::value) {
                const JsonTable* table = entry.AsTable();
                if (!table) {
                    if (!entry.IsNull()) LogNotATable(key);
                    continue;
                }
                V& slot = map[std::string(name)];
                if (!slot) slot = std::make_unique<typename V::element_type>();
                slot->ParseNow(*table, false);
            } else if constexpr (IsMap<V>::value) {
                Codec<V>::Read(map[std::string(name)], entry, false, key);
            } else if constexpr (IsArray<V>::value) {
                // Always a new array, empty lists included.
                V array{};
                Codec<V>::Read(array, entry, true, key);
                map.insert_or_assign(map.end(), std::string(name), std::move(array));
            } else {
                if (entry.IsNull()) continue;
                V converted{};
                if (Codec<V>::Read(converted, entry, false, key)) {
                    // A table written back from a map is in key order: each key goes last.
                    map.insert_or_assign(map.end(), std::string(name), std::move(converted));
                }
            }
        }
    }

    // The map written back as a table: records through their own GenerateHashTable, nested
    // maps by this same rule, everything else as it is.
    static JsonTable PopulateDict(Map& map, bool onlyUploadableFields) {
        JsonTable table;
        table.Reserve(map.size());
        for (auto& [name, entry] : map) {
            if constexpr (IsRecordPtr<V>::value) {
                table.Set(name, entry ? JsonValue(entry->GenerateHashTable(onlyUploadableFields))
                                      : JsonValue());
            } else {
                table.Set(name, Codec<V>::Write(entry, onlyUploadableFields));
            }
        }
        return table;
    }
};

}  // namespace FieldCodecs

// The binding of one member of class C (C a record class or one of its bases) of type F.
template <class C, class F>
class MemberBinding final : public FieldBinding {
public:
    explicit MemberBinding(F C::*member)
        : FieldBinding(FieldCodecs::Codec<F>::KIND, ElementKindsOf()), m_member(member) {
        // Nested record classes get their key maps now, before any record holding them is read.
        FieldCodecs::Codec<F>::Declare();
    }

    void Parse(Requests::ServerObjectBase& record, const JsonValue& value, bool initEmptyArrays,
               std::string_view key) const override {
        FieldCodecs::Codec<F>::Read(static_cast<C&>(record).*m_member, value, initEmptyArrays, key);
    }

    JsonValue Write(Requests::ServerObjectBase& record, bool onlyUploadableFields) const override {
        return FieldCodecs::Codec<F>::Write(static_cast<C&>(record).*m_member,
                                            onlyUploadableFields);
    }

private:
    static std::vector<FieldKind> ElementKindsOf() {
        std::vector<FieldKind> kinds;
        FieldCodecs::Codec<F>::AppendElementKinds(kinds);
        return kinds;
    }

    F C::*m_member;
};

}  // namespace ZBServer
