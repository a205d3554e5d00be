#include "core/json/JsonValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

// Containers live inside a value's payload and are moved by copying their bytes.
static_assert(sizeof(JsonTable) <= JsonValue::INLINE_CAPACITY && alignof(JsonTable) <= 8);
static_assert(sizeof(JsonList) <= JsonValue::INLINE_CAPACITY && alignof(JsonList) <= 8);

const char* ToString(JsonKind kind) {
    switch (kind) {
        case JsonKind::Null:
            return "null";
        case JsonKind::Bool:
            return "bool";
        case JsonKind::Int32:
            return "int32";
        case JsonKind::Int64:
            return "int64";
        case JsonKind::Double:
            return "double";
        case JsonKind::String:
            return "string";
        case JsonKind::Table:
            return "table";
        case JsonKind::List:
            return "list";
    }
    return "unknown";
}

JsonValue::JsonValue(float value) noexcept {
    double widened = static_cast<double>(value);
    if (std::isfinite(value)) {
        char buffer[32];
        auto written = std::to_chars(buffer, buffer + sizeof(buffer), value);
        if (written.ec == std::errc()) {
            double shortest = 0.0;
            auto read = std::from_chars(buffer, written.ptr, shortest);
            if (read.ec == std::errc()) widened = shortest;
        }
    }
    Store(JsonKind::Double, widened);
}

JsonValue::JsonValue(JsonTable table) {
    new (m_data) JsonTable(std::move(table));
    m_kind = JsonKind::Table;
}

JsonValue::JsonValue(JsonList list) {
    new (m_data) JsonList(std::move(list));
    m_kind = JsonKind::List;
}

JsonValue::JsonValue(const JsonValue& other) {
    m_kind = JsonKind::Null;
    CopyFrom(other);
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        // Copy first: `other` may live inside this value's own tree.
        JsonValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void JsonValue::AssignString(const char* text, std::size_t length) {
    m_kind = JsonKind::String;
    if (length <= INLINE_CAPACITY) {
        std::memset(m_data, 0, sizeof(m_data));
        if (length > 0) std::memcpy(m_data, text, length);
        m_strLen = static_cast<std::uint8_t>(length);
        return;
    }
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        m_kind = JsonKind::Null;
        throw std::length_error("JsonValue text longer than 4 GiB");
    }
    char* block = static_cast<char*>(::operator new(length));
    std::memcpy(block, text, length);
    const auto length32 = static_cast<std::uint32_t>(length);
    std::memcpy(m_data, &block, sizeof(block));
    std::memcpy(m_data + 8, &length32, sizeof(length32));
    m_strLen = HEAP_STRING;
}

void JsonValue::CopyFrom(const JsonValue& other) {
    switch (other.m_kind) {
        case JsonKind::String:
            if (other.m_strLen == HEAP_STRING) {
                const std::string_view text = other.AsString();
                AssignString(text.data(), text.size());
                return;
            }
            break;
        case JsonKind::Table:
            new (m_data) JsonTable(*other.AsTable());
            m_kind = JsonKind::Table;
            return;
        case JsonKind::List:
            new (m_data) JsonList(*other.AsList());
            m_kind = JsonKind::List;
            return;
        default:
            break;
    }
    std::memcpy(static_cast<void*>(this), &other, sizeof(JsonValue));
}

void JsonValue::ReleaseHeap() {
    switch (m_kind) {
        case JsonKind::String:
            ::operator delete(Load<char*>());
            break;
        case JsonKind::Table:
            AsTable()->~JsonTable();
            break;
        case JsonKind::List:
            AsList()->~JsonList();
            break;
        default:
            break;
    }
}

std::int32_t JsonValue::GetInt(std::int32_t def) const {
    if (m_kind == JsonKind::Int32) return AsInt32();
    if (m_kind == JsonKind::Int64) {
        const std::int64_t value = AsInt64();
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(value);
        }
    }
    return def;
}

std::int64_t JsonValue::GetLong(std::int64_t def) const {
    if (m_kind == JsonKind::Int32) return AsInt32();
    if (m_kind == JsonKind::Int64) return AsInt64();
    return def;
}

double JsonValue::GetDouble(double def) const {
    switch (m_kind) {
        case JsonKind::Int32:
            return AsInt32();
        case JsonKind::Int64:
            return static_cast<double>(AsInt64());
        case JsonKind::Double:
            return AsDouble();
        default:
            return def;
    }
}

bool JsonValue::operator==(const JsonValue& other) const {
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
        case JsonKind::Null:
            return true;
        case JsonKind::Bool:
            return AsBool() == other.AsBool();
        case JsonKind::Int32:
            return AsInt32() == other.AsInt32();
        case JsonKind::Int64:
            return AsInt64() == other.AsInt64();
        case JsonKind::Double:
            return AsDouble() == other.AsDouble();
        case JsonKind::String:
            return AsString() == other.AsString();
        case JsonKind::Table:
            return *AsTable() == *other.AsTable();
        case JsonKind::List:
            return *AsList() == *other.AsList();
    }
    return false;
}

namespace {

void AppendDebug(std::string& out, const JsonValue& value) {
    switch (value.Kind()) {
        case JsonKind::Null:
            out += "null";
            break;
        case JsonKind::Bool:
            out += value.AsBool() ? "true" : "false";
            break;
        case JsonKind::Int32:
            out += std::to_string(value.AsInt32());
            break;
        case JsonKind::Int64:
            out += std::to_string(value.AsInt64()) + "L";
            break;
        case JsonKind::Double: {
            char buffer[32];
            auto written = std::to_chars(buffer, buffer + sizeof(buffer), value.AsDouble());
            out.append(buffer, written.ptr);
            out += 'd';
            break;
        }
        case JsonKind::String:
            out += '"';
            out += value.AsString();
            out += '"';
            break;
        case JsonKind::Table: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : *value.AsTable()) {
                if (!first) out += ", ";
                first = false;
                out += '"';
                out += key;
                out += "\": ";
                AppendDebug(out, member);
            }
            out += '}';
            break;
        }
        case JsonKind::List: {
            out += '[';
            bool first = true;
            for (const JsonValue& item : *value.AsList()) {
                if (!first) out += ", ";
                first = false;
                AppendDebug(out, item);
            }
            out += ']';
            break;
        }
    }
}

}  // namespace

std::string JsonValue::DebugString() const {
    std::string out;
    AppendDebug(out, *this);
    return out;
}

std::ostream& operator<<(std::ostream& out, const JsonValue& value) {
    return out << value.DebugString();
}

std::ostream& operator<<(std::ostream& out, const JsonTable& table) {
    return out << JsonValue(table).DebugString();
}

std::ostream& operator<<(std::ostream& out, const JsonList& list) {
    return out << JsonValue(list).DebugString();
}
