/*
 * Writes JsonValue trees as JSON text and hands decoding to JsonReader in its lenient dialect. A
 * Writer walks the tree recursively and appends to a single string, counting the tables and lists
 * that are open. Nesting beyond MAX_ENCODE_DEPTH makes it return false, and that result climbs
 * back to the entry point, which drops the partial text or cuts it off again. A Writer serves one
 * document, since a failed one leaves its depth counter raised.
 */
#include "core/json/JsonSerializer.h"

#include "core/Utils/Utf8.h"
#include "core/json/JsonReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace ZBCore::Utils {

namespace {

using J = JsonSerializer;

// ---------------------------------------------------------------------------------------------
// Writing

// Culture-like order for the indented form: letters compare without case first, and at the
// first difference of case alone the lower-case letter goes first.
bool KeyBefore(std::string_view a, std::string_view b) {
    const auto fold = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char x = fold(a[i]);
        const char y = fold(b[i]);
        // Compared unsigned, so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    // A key that is a prefix of the other, case aside, goes first: "AB" before "abc". Case decides
    // only between keys of equal length, as in "apple" before "Apple".
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return a[i] > b[i];  // 'a' (0x61) before 'A' (0x41)
    }
    return false;
}

class Writer {
public:
    // Appends to `out`.
    explicit Writer(std::string& out) : m_out(out) {}

    // False means a container nested too deep or a kind the switch does not know; text appended
    // before that stays in the output for the entry point to discard. The level only sets
    // indentation and is ignored in compact form.
    bool SerializeValue(const JsonValue& value, bool pretty, int level) {
        switch (value.Kind()) {
            case JsonKind::Null:
                m_out += "null";
                return true;
            case JsonKind::String:
                J::SerializeString(m_out, value.AsString());
                return true;
            case JsonKind::Table:
                return SerializeObject(*value.AsTable(), pretty, level);
            case JsonKind::List:
                return SerializeArray(*value.AsList());
            // Integers as their digits: through a double, one of 16 digits or more would come
            // back changed (and, written with an exponent, as a float).
            case JsonKind::Int32:
                AppendInteger(value.AsInt32());
                return true;
            case JsonKind::Int64:
                AppendInteger(value.AsInt64());
                return true;
            case JsonKind::Double:
                AppendNumber(value.AsDouble());
                return true;
            case JsonKind::Bool:
                m_out += value.AsBool() ? "true" : "false";
                return true;
        }
        return false;
    }

    // Depth is raised before anything is written and lowered only on success. With a limit of 512,
    // the 512th nested container is written and the 513th fails.
    bool SerializeObject(const JsonTable& table, bool pretty, int level) {
        if (++m_depth > J::MAX_ENCODE_DEPTH) return false;
        if (pretty) {
            if (!SerializePrettyObject(table, level)) return false;
        } else {
            m_out += '{';
            bool first = true;
            for (const auto& [key, member] : table) {
                if (!first) m_out += ", ";
                first = false;
                J::SerializeString(m_out, key);
                m_out += ':';
                if (!SerializeValue(member, false, 0)) return false;
            }
            m_out += '}';
        }
        --m_depth;
        return true;
    }

private:
    // Sorts positions, so the table keeps its own order. At level 1 a key stands after six blanks
    // and the closing brace after three; the opening brace gets none because it follows its key on
    // the same line.
    bool SerializePrettyObject(const JsonTable& table, int level) {
        std::vector<std::size_t> order(table.Size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return KeyBefore(table.KeyAt(a), table.KeyAt(b));
        });
        m_out += "{\n";
        bool first = true;
        for (std::size_t index : order) {
            if (!first) m_out += ",\n";
            first = false;
            m_out.append(static_cast<std::size_t>(3 * (level + 1)), ' ');
            J::SerializeString(m_out, table.KeyAt(index));
            m_out += ": ";
            if (!SerializeValue(table.ValueAt(index), true, level + 1)) return false;
        }
        m_out += '\n';
        m_out.append(static_cast<std::size_t>(3 * level), ' ');
        m_out += '}';
        return true;
    }

    // Lists are compact at any level, and so is everything inside them.
    bool SerializeArray(const JsonList& list) {
        // Shares the counter with tables, so mixed nesting is limited as a whole.
        if (++m_depth > J::MAX_ENCODE_DEPTH) return false;
        m_out += '[';
        bool first = true;
        for (const JsonValue& item : list) {
            if (!first) m_out += ", ";
            first = false;
            if (!SerializeValue(item, false, 0)) return false;
        }
        m_out += ']';
        --m_depth;
        return true;
    }

    // Zero and non-finite values take SerializeNumber's form; the rest are formatted straight into
    // the output without a temporary string. A whole double loses its fraction: 42.0 becomes "42"
    // and reads back as an integer.
    void AppendNumber(double number) {
        if (!std::isfinite(number) || number == 0.0) {
            m_out += J::SerializeNumber(number);
            return;
        }
        // The longest result is 22 characters: a sign, 15 digits, a point and an exponent such as
        // e-308.
        char buffer[40];
        char* end =
            std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::general, 15)
                .ptr;
        std::replace(buffer, end, 'e', 'E');
        m_out.append(buffer, end);
    }
    void AppendInteger(std::int64_t number) {
        // The smallest 64-bit value takes 20 characters with its sign, so to_chars cannot run out
        // of room.
        char buffer[24];
        m_out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    }

    std::string& m_out;
    int m_depth = 0;
};

}  // namespace

std::optional<std::string> JsonSerializer::JsonEncode(const JsonValue& json, bool isPretty) {
    std::string out;
    out.reserve(BUILDER_CAPACITY);
    Writer writer(out);
    if (!writer.SerializeValue(json, isPretty, 0)) return std::nullopt;
    return out;
}

std::optional<std::string> JsonSerializer::JsonEncode(const JsonTable& json, bool isPretty) {
    std::string out;
    out.reserve(BUILDER_CAPACITY);
    Writer writer(out);
    if (!writer.SerializeObject(json, isPretty, 0)) return std::nullopt;
    return out;
}

bool JsonSerializer::AppendCompact(std::string& out, const JsonTable& json) {
    // The writer only appends, so the old length is enough to undo a failure and keep the earlier
    // records.
    const std::size_t size = out.size();
    Writer writer(out);
    if (writer.SerializeObject(json, false, 0)) return true;
    out.resize(size);
    return false;
}

JsonValue JsonSerializer::JsonDecode(std::string_view json, bool& success) {
    success = true;
    // Only a null data pointer counts as absent. An empty view with a real pointer goes on to the
    // reader, which refuses it.
    if (json.data() == nullptr) return JsonValue();
    JsonValue value;
    success = JsonReader::Read<LenientJsonDialect>(json, value);
    return value;
}

JsonValue JsonSerializer::JsonDecode(std::string_view json) {
    // The flag is dropped, so callers cannot tell a failed text from a literal null.
    bool success = true;
    return JsonDecode(json, success);
}

JsonValue JsonSerializer::JsonDecode(std::span<const std::uint8_t> json) {
    JsonValue value;
    JsonReader::ReadAscii<LenientJsonDialect>(json, value);
    return value;
}

// General form with precision 15 uses an exponent below 1E-4 and from 1E+15 up: 0.0001 stays
// "0.0001", while 0.00001 becomes "1E-05". Trailing zeros are not written.
std::string JsonSerializer::SerializeNumber(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
    // Negative zero is written as plain zero: "-0" would read back as the integer 0 anyway.
    if (number == 0.0) number = 0.0;
    char buffer[40];
    char* end =
        std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::general, 15).ptr;
    std::replace(buffer, end, 'e', 'E');
    return std::string(buffer, end);
}

namespace {
// Printable ASCII other than the quote and the backslash: written as it is.
constexpr auto PLAIN = [] {
    std::array<bool, 256> plain{};
    for (int c = 32; c <= 126; ++c)
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();
}  // namespace

void JsonSerializer::SerializeString(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    // Writes the low 16 bits as four lower-case hex digits, so larger code points must be split
    // first.
    const auto unitEscape = [&out](std::uint32_t unit) {
        const char escape[6] = {'\\',
                                'u',
                                HEX[(unit >> 12) & 0xF],
                                HEX[(unit >> 8) & 0xF],
                                HEX[(unit >> 4) & 0xF],
                                HEX[unit & 0xF]};
        out.append(escape, 6);
    };
    out += '"';
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Plain text goes in runs: most texts have nothing to escape.
        const char* run = p;
        while (run < end && PLAIN[static_cast<unsigned char>(*run)])
            ++run;
        if (run != p) {
            out.append(p, run);
            p = run;
            continue;
        }
        const char c = *p;
        switch (c) {
            case '"':
                out += "\\\"";
                ++p;
                continue;
            case '\\':
                out += "\\\\";
                ++p;
                continue;
            case '\b':
                out += "\\b";
                ++p;
                continue;
            case '\t':
                out += "\\t";
                ++p;
                continue;
            case '\n':
                out += "\\n";
                ++p;
                continue;
            case '\f':
                out += "\\f";
                ++p;
                continue;
            case '\r':
                out += "\\r";
                ++p;
                continue;
            default:
                break;
        }
        if (c >= 32 && c <= 126) {
            out += c;
            ++p;
            continue;
        }
        // Control bytes without a short escape, DEL and bytes from 128 up arrive here. The loop
        // relies on Decode to move p forward, as nothing else on this path does.
        const std::uint32_t codePoint = Utf8::Decode(p, end);
        // Beyond 0xFFFF a surrogate pair is needed: U+1F600 leaves offset 0xF600, whose upper ten
        // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
        if (codePoint >= 0x10000) {
            const std::uint32_t offset = codePoint - 0x10000;
            unitEscape(0xD800 + (offset >> 10));
            unitEscape(0xDC00 + (offset & 0x3FF));
        } else {
            unitEscape(codePoint);
        }
    }
    out += '"';
}

}  // namespace ZBCore::Utils
