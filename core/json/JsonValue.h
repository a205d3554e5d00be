#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

class JsonTable;
class JsonList;

enum class JsonKind : std::uint8_t { Null, Bool, Int32, Int64, Double, String, Table, List };

const char* ToString(JsonKind kind);

// One generic JSON value: null, bool, 32-bit int, 64-bit int, double, text, table (string-keyed,
// insertion-ordered) or list. Sixteen bytes; texts of up to 14 bytes live inside the value, longer
// ones in one exact-size heap block. Moves are a 16-byte copy. Texts are UTF-8.
class JsonValue {
public:
    static constexpr std::size_t INLINE_CAPACITY = 14;

    JsonValue() noexcept { m_kind = JsonKind::Null; }
    JsonValue(std::nullptr_t) noexcept : JsonValue() {}
    JsonValue(bool value) noexcept {
        m_kind = JsonKind::Bool;
        m_data[0] = value ? 1 : 0;
    }
    JsonValue(std::int32_t value) noexcept { Store(JsonKind::Int32, value); }
    JsonValue(std::int64_t value) noexcept { Store(JsonKind::Int64, value); }
    // Other integer types: 32-bit signed ones stay Int32, everything wider or unsigned is Int64.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, std::int32_t> &&
             !std::same_as<T, std::int64_t> && !std::same_as<T, char>) JsonValue(T value)
    noexcept {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
            Store(JsonKind::Int32, static_cast<std::int32_t>(value));
        } else {
            Store(JsonKind::Int64, static_cast<std::int64_t>(value));
        }
    }
    JsonValue(double value) noexcept { Store(JsonKind::Double, value); }
    // A float is widened through its shortest decimal form, so 0.1f becomes the double 0.1 and
    // writes back as "0.1" rather than its binary expansion.
    JsonValue(float value) noexcept;
    JsonValue(std::string_view text) { AssignString(text.data(), text.size()); }
    JsonValue(const char* text) { AssignString(text, std::strlen(text)); }
    JsonValue(const std::string& text) { AssignString(text.data(), text.size()); }
    JsonValue(JsonTable table);
    JsonValue(JsonList list);

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept {
        std::memcpy(static_cast<void*>(this), &other, sizeof(JsonValue));
        other.m_kind = JsonKind::Null;
    }
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(static_cast<void*>(this), &other, sizeof(JsonValue));
            other.m_kind = JsonKind::Null;
        }
        return *this;
    }
    ~JsonValue() { Release(); }

    JsonKind Kind() const { return m_kind; }
    bool IsNull() const { return m_kind == JsonKind::Null; }
    bool IsBool() const { return m_kind == JsonKind::Bool; }
    bool IsInt32() const { return m_kind == JsonKind::Int32; }
    bool IsInt64() const { return m_kind == JsonKind::Int64; }
    bool IsDouble() const { return m_kind == JsonKind::Double; }
    bool IsInteger() const { return m_kind == JsonKind::Int32 || m_kind == JsonKind::Int64; }
    bool IsNumber() const {
        return m_kind == JsonKind::Int32 || m_kind == JsonKind::Int64 || m_kind == JsonKind::Double;
    }
    bool IsString() const { return m_kind == JsonKind::String; }
    bool IsTable() const { return m_kind == JsonKind::Table; }
    bool IsList() const { return m_kind == JsonKind::List; }

    // Raw accessors: only valid for the matching kind.
    bool AsBool() const { return m_data[0] != 0; }
    std::int32_t AsInt32() const { return Load<std::int32_t>(); }
    std::int64_t AsInt64() const { return Load<std::int64_t>(); }
    double AsDouble() const { return Load<double>(); }
    std::string_view AsString() const {
        if (m_strLen != HEAP_STRING) return {m_data, m_strLen};
        return {Load<const char*>(), LoadAt<std::uint32_t>(8)};
    }
    // Null unless the value is a table / list.
    const JsonTable* AsTable() const { return IsTable() ? Load<JsonTable*>() : nullptr; }
    JsonTable* AsTable() { return IsTable() ? Load<JsonTable*>() : nullptr; }
    const JsonList* AsList() const { return IsList() ? Load<JsonList*>() : nullptr; }
    JsonList* AsList() { return IsList() ? Load<JsonList*>() : nullptr; }

    // Typed getters with defaults. Integers are not taken from doubles; a 64-bit value is an int
    // only when it fits.
    bool GetBool(bool def = false) const { return IsBool() ? AsBool() : def; }
    std::int32_t GetInt(std::int32_t def = 0) const;
    std::int64_t GetLong(std::int64_t def = 0) const;
    double GetDouble(double def = 0.0) const;
    std::string_view GetString(std::string_view def = {}) const {
        return IsString() ? AsString() : def;
    }

    // Same kind and same content; tables compare as maps (member order ignored), lists in order.
    bool operator==(const JsonValue& other) const;

    // Debug text (compact JSON-like form, not the wire form).
    std::string DebugString() const;

private:
    static constexpr std::uint8_t HEAP_STRING = 0xFF;

    template <class T>
    T Load() const {
        T value;
        std::memcpy(&value, m_data, sizeof(T));
        return value;
    }
    template <class T>
    T LoadAt(std::size_t offset) const {
        T value;
        std::memcpy(&value, m_data + offset, sizeof(T));
        return value;
    }
    template <class T>
    void Store(JsonKind kind, T value) {
        m_kind = kind;
        std::memcpy(m_data, &value, sizeof(T));
    }
    void AssignString(const char* text, std::size_t length);
    void CopyFrom(const JsonValue& other);
    bool OwnsHeap() const {
        return m_kind > JsonKind::String || (m_kind == JsonKind::String && m_strLen == HEAP_STRING);
    }
    void Release() {
        if (OwnsHeap()) ReleaseHeap();
        m_kind = JsonKind::Null;
    }
    void ReleaseHeap();

    alignas(8) char m_data[INLINE_CAPACITY];
    std::uint8_t m_strLen = 0;
    JsonKind m_kind;
};

static_assert(sizeof(JsonValue) == 16);

// For test failure messages.
std::ostream& operator<<(std::ostream& out, const JsonValue& value);
std::ostream& operator<<(std::ostream& out, const JsonTable& table);
std::ostream& operator<<(std::ostream& out, const JsonList& list);

// The containers complete the value tree; including this header gives all three.
#include "core/json/JsonList.h"
#include "core/json/JsonTable.h"
