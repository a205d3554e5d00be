#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

class JsonTable;
class JsonList;

enum class JsonKind : std::uint8_t { Null, Bool, Int32, Int64, Double, String, Table, List };

const char* ToString(JsonKind kind);

// One generic JSON value: null, bool, 32-bit int, 64-bit int, double, text, table (string-keyed,
// insertion-ordered) or list. Sixteen bytes; texts of up to 14 bytes live inside the value, longer
// ones in one exact-size heap block; a table or list is a one-pointer handle held inside the
// value. Moves relocate those bytes (a 16-byte copy). Texts are UTF-8.
class JsonValue {
public:
    static constexpr std::size_t INLINE_CAPACITY = 14;

    JsonValue() noexcept = default;
    JsonValue(std::nullptr_t) noexcept : JsonValue() {}
    JsonValue(bool value) noexcept {
        SetKind(JsonKind::Bool);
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
    // A float is widened exactly: 0.1f becomes 0.100000001490116..., which is what the wire
    // carries for a float field (15 significant digits of the widened value).
    JsonValue(float value) noexcept { Store(JsonKind::Double, static_cast<double>(value)); }
    JsonValue(std::string_view text) { AssignString(text.data(), text.size()); }
    // A null pointer gives the null value.
    JsonValue(const char* text) {
        if (text) AssignString(text, std::strlen(text));
    }
    JsonValue(const std::string& text) { AssignString(text.data(), text.size()); }
    // A text whose first 16 bytes may all be read, whatever its length (a decoder reading from
    // the middle of a larger buffer); short texts are then copied as two words.
    struct PaddedText {
        const char* text;
        std::size_t length;
    };
    explicit JsonValue(PaddedText text);
    JsonValue(JsonTable table);
    JsonValue(JsonList list);

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept {
        std::memcpy(static_cast<void*>(this), &other, sizeof(JsonValue));
        other.MarkEmpty();
    }
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(static_cast<void*>(this), &other, sizeof(JsonValue));
            other.MarkEmpty();
        }
        return *this;
    }
    ~JsonValue() {
        if (OwnsHeap()) ReleaseHeap();
    }

    JsonKind Kind() const { return static_cast<JsonKind>(m_data[KIND_BYTE]); }
    bool IsNull() const { return Kind() == JsonKind::Null; }
    bool IsBool() const { return Kind() == JsonKind::Bool; }
    bool IsInt32() const { return Kind() == JsonKind::Int32; }
    bool IsInt64() const { return Kind() == JsonKind::Int64; }
    bool IsDouble() const { return Kind() == JsonKind::Double; }
    bool IsInteger() const { return Kind() == JsonKind::Int32 || Kind() == JsonKind::Int64; }
    bool IsNumber() const {
        return Kind() == JsonKind::Int32 || Kind() == JsonKind::Int64 || Kind() == JsonKind::Double;
    }
    bool IsString() const { return Kind() == JsonKind::String; }
    bool IsTable() const { return Kind() == JsonKind::Table; }
    bool IsList() const { return Kind() == JsonKind::List; }

    // Raw accessors: only valid for the matching kind.
    bool AsBool() const { return m_data[0] != 0; }
    std::int32_t AsInt32() const { return Load<std::int32_t>(); }
    std::int64_t AsInt64() const { return Load<std::int64_t>(); }
    double AsDouble() const { return Load<double>(); }
    std::string_view AsString() const {
        if (StrLen() != HEAP_STRING) return {m_data, StrLen()};
        return {Load<const char*>(), LoadAt<std::uint32_t>(8)};
    }
    // Null unless the value is a table / list.
    inline const JsonTable* AsTable() const;
    inline JsonTable* AsTable();
    inline const JsonList* AsList() const;
    inline JsonList* AsList();

    // Typed getters with defaults. Integers are not taken from doubles; a 64-bit value is an int
    // only when it fits.
    bool GetBool(bool def = false) const { return IsBool() ? AsBool() : def; }
    std::int32_t GetInt(std::int32_t def = 0) const;
    std::int64_t GetLong(std::int64_t def = 0) const;
    double GetDouble(double def = 0.0) const;
    std::string_view GetString(std::string_view def = {}) const {
        return IsString() ? AsString() : def;
    }

    // Both values are texts with the same bytes. Inline texts keep their unused bytes zero, so
    // two of them compare as two words.
    bool TextEquals(const JsonValue& other) const {
        if (StrLen() != HEAP_STRING && other.StrLen() != HEAP_STRING) {
            return LoadAt<std::uint64_t>(0) == other.LoadAt<std::uint64_t>(0) &&
                   LoadAt<std::uint64_t>(8) == other.LoadAt<std::uint64_t>(8);
        }
        return AsString() == other.AsString();
    }

    // Same kind and same content; tables compare as maps (member order ignored), lists in order.
    bool operator==(const JsonValue& other) const;

    // Debug text (compact JSON-like form, not the wire form).
    std::string DebugString() const;

private:
    friend class JsonTable;  // hashes keys from their inline words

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
        SetKind(kind);
        std::memcpy(m_data, &value, sizeof(T));
    }
    void AssignString(const char* text, std::size_t length);
    void CopyFrom(const JsonValue& other);
    bool OwnsHeap() const {
        return Kind() > JsonKind::String || (Kind() == JsonKind::String && StrLen() == HEAP_STRING);
    }
    // Both tag bytes in one go: the destructor reads them as one word right after a move, and a
    // lone byte store there stalls store forwarding.
    void MarkEmpty() {
        const std::uint16_t empty = 0;
        std::memcpy(m_data + STRLEN_BYTE, &empty, sizeof(empty));
    }
    void Release() {
        if (OwnsHeap()) ReleaseHeap();
        MarkEmpty();
    }
    void ReleaseHeap();

    std::uint8_t StrLen() const { return static_cast<std::uint8_t>(m_data[STRLEN_BYTE]); }
    void SetStrLen(std::uint8_t length) { m_data[STRLEN_BYTE] = static_cast<char>(length); }
    void SetKind(JsonKind kind) { m_data[KIND_BYTE] = static_cast<char>(kind); }

    // Bytes 0..13: the payload (inline text, number, pointer and length, container handle);
    // byte 14: the inline text's length or HEAP_STRING; byte 15: the kind. One array, so the
    // whole value can be read and written as two words.
    static constexpr std::size_t STRLEN_BYTE = 14;
    static constexpr std::size_t KIND_BYTE = 15;
    alignas(8) char m_data[16] = {};
};

static_assert(sizeof(JsonValue) == 16);

// For test failure messages.
std::ostream& operator<<(std::ostream& out, const JsonValue& value);
std::ostream& operator<<(std::ostream& out, const JsonTable& table);
std::ostream& operator<<(std::ostream& out, const JsonList& list);

// The containers complete the value tree; including this header gives all three.
#include "core/json/JsonList.h"
#include "core/json/JsonTable.h"
