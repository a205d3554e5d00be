/*
 * Implements the out-of-line half of a 16-byte tagged JSON value: building texts and containers in
 * place, deep work on copy and release, number conversion, equality and debug printing. The tag in
 * byte 15 decides how the payload is read, and byte 14 tells inline texts from heap ones.
 * Constructors and CopyFrom write a payload into a value that owns nothing yet, while ReleaseHeap
 * undoes that for the kinds that own memory. Comparison and printing walk nested tables and lists
 * recursively.
 */
#include "core/json/JsonValue.h"

#include <charconv>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

// Containers live inside a value's payload and are moved by copying their bytes.
static_assert(sizeof(JsonTable) <= JsonValue::INLINE_CAPACITY && alignof(JsonTable) <= 8);
// The bound is 14 rather than 16 because bytes 14 and 15 hold the tags, which a larger handle
// would overwrite. As moves skip the container's move constructor, a container must not store its
// own address.
static_assert(sizeof(JsonList) <= JsonValue::INLINE_CAPACITY && alignof(JsonList) <= 8);

// Returns string literals, so callers never free the result. With no default case, a compiler's
// switch warning can point out a newly added kind that has no name here.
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
    // Reached only when the byte holds none of the listed kinds.
    return "unknown";
}

// The move takes the block pointer out of the parameter, so its destructor at the end of the
// constructor does not free the members.
JsonValue::JsonValue(JsonTable table) {
    new (m_data) JsonTable(std::move(table));
    SetKind(JsonKind::Table);
}

JsonValue::JsonValue(JsonList list) {
    new (m_data) JsonList(std::move(list));
    SetKind(JsonKind::List);
}

JsonValue::JsonValue(const JsonValue& other) {
    SetKind(JsonKind::Null);
    CopyFrom(other);
}

// The copy is complete before the old content is released, so an exception while copying leaves
// this value unchanged.
JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        // Copy first: `other` may live inside this value's own tree.
        JsonValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Overwrites all 16 bytes without releasing anything, so the value must not own heap memory on
// entry. A text of 14 bytes stays inline; 15 bytes go to the heap, with the pointer in bytes 0 to
// 7 and the length in bytes 8 to 11. The block has no terminating zero.
void JsonValue::AssignString(const char* text, std::size_t length) {
    // Zeroing first keeps the bytes behind a short text at zero, which TextEquals relies on when
    // it compares whole words.
    char bytes[16] = {};
    if (length <= INLINE_CAPACITY) {
        if (length > 0) std::memcpy(bytes, text, length);
        bytes[STRLEN_BYTE] = static_cast<char>(length);
    } else {
        // The stored length has 32 bits; checking before the allocation means the throw leaks
        // nothing.
        if (length > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("JsonValue text longer than 4 GiB");
        }
        char* block = static_cast<char*>(::operator new(length));
        std::memcpy(block, text, length);
        const auto length32 = static_cast<std::uint32_t>(length);
        std::memcpy(bytes, &block, sizeof(block));
        std::memcpy(bytes + 8, &length32, sizeof(length32));
        bytes[STRLEN_BYTE] = static_cast<char>(HEAP_STRING);
    }
    bytes[KIND_BYTE] = static_cast<char>(JsonKind::String);
    std::memcpy(m_data, bytes, sizeof(bytes));
}

JsonValue::JsonValue(PaddedText text) {
    if (text.length > INLINE_CAPACITY) {
        AssignString(text.text, text.length);
        return;
    }
    // Two word loads and masks instead of a variable-length copy.
    std::uint64_t low;
    std::uint64_t high;
    std::memcpy(&low, text.text, 8);
    std::memcpy(&high, text.text + 8, 8);
    // Mask for the lowest `bytes` bytes: 3 gives 64 - 24 = 40, so 0xFFFFFF remains. Zero needs its
    // own case because shifting a 64-bit word by 64 is undefined.
    const auto keep = [](std::size_t bytes) {
        return bytes == 0 ? std::uint64_t{0} : ~std::uint64_t{0} >> (64 - 8 * bytes);
    };
    if (text.length < 8) {
        low &= keep(text.length);
        high = 0;
    } else {
        // Length 8 clears the whole word; length 14 keeps 6 bytes, leaving the top two free for
        // the tags.
        high &= keep(text.length - 8);
    }
    // On a little-endian machine bit 48 starts byte 14 and bit 56 starts byte 15, so the result
    // has the same bytes AssignString would produce.
    high |= (static_cast<std::uint64_t>(text.length) << 48) |
            (static_cast<std::uint64_t>(JsonKind::String) << 56);
    std::memcpy(m_data, &low, 8);
    std::memcpy(m_data + 8, &high, 8);
}

// Expects a target that owns nothing, since the old payload is not released. Owning kinds must be
// duplicated: a plain byte copy would leave two values freeing one block.
void JsonValue::CopyFrom(const JsonValue& other) {
    switch (other.Kind()) {
        case JsonKind::String:
            if (other.StrLen() == HEAP_STRING) {
                const std::string_view text = other.AsString();
                AssignString(text.data(), text.size());
                return;
            }
            break;
        case JsonKind::Table:
            new (m_data) JsonTable(*other.AsTable());
            SetKind(JsonKind::Table);
            return;
        case JsonKind::List:
            new (m_data) JsonList(*other.AsList());
            SetKind(JsonKind::List);
            return;
        default:
            break;
    }
    // Null, numbers, bools and inline texts hold no pointer, so copying the bytes, tags included,
    // is a full copy.
    std::memcpy(static_cast<void*>(this), &other, sizeof(JsonValue));
}

// Call only when OwnsHeap is true: for an inline text, the String case would pass its characters
// to delete as a pointer. The tags stay as they were, so a value that lives on needs MarkEmpty
// afterwards, as Release does.
void JsonValue::ReleaseHeap() {
    switch (Kind()) {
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
    if (Kind() == JsonKind::Int32) return AsInt32();
    if (Kind() == JsonKind::Int64) {
        const std::int64_t value = AsInt64();
        // 2147483647 is returned as an int, while 2147483648 gives the default instead of being
        // cut to 32 bits.
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(value);
        }
    }
    return def;
}

std::int64_t JsonValue::GetLong(std::int64_t def) const {
    if (Kind() == JsonKind::Int32) return AsInt32();
    if (Kind() == JsonKind::Int64) return AsInt64();
    return def;
}

double JsonValue::GetDouble(double def) const {
    switch (Kind()) {
        case JsonKind::Int32:
            return AsInt32();
        case JsonKind::Int64:
            // Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
            return static_cast<double>(AsInt64());
        case JsonKind::Double:
            return AsDouble();
        default:
            return def;
    }
}

bool JsonValue::operator==(const JsonValue& other) const {
    // Numbers are not converted for comparison, so an Int32 5 and an Int64 5 differ although
    // GetLong returns 5 for both.
    if (Kind() != other.Kind()) return false;
    switch (Kind()) {
        case JsonKind::Null:
            return true;
        case JsonKind::Bool:
            return AsBool() == other.AsBool();
        case JsonKind::Int32:
            return AsInt32() == other.AsInt32();
        case JsonKind::Int64:
            return AsInt64() == other.AsInt64();
        case JsonKind::Double:
            // Floating-point rules apply: NaN is unequal even to itself, and 0.0 equals -0.0.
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

// Appends to one shared string through the whole recursion. Suffixes keep the number kinds apart:
// 5 is an Int32, 5L an Int64 and 5d a Double.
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
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double, at most 24 characters, so 32 are enough.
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
                // The separator goes before each member but the first, so an empty table prints as
                // {} and no comma trails.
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
    // DebugString belongs to JsonValue, so the table is copied into a temporary value just for
    // printing.
    return out << JsonValue(table).DebugString();
}

std::ostream& operator<<(std::ostream& out, const JsonList& list) {
    return out << JsonValue(list).DebugString();
}
