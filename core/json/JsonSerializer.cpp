#include "core/json/JsonSerializer.h"

#include "core/Utils/Utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace ZBCore::Utils {

namespace {

using J = JsonSerializer;

constexpr std::string_view NUMBER_CHARS = "0123456789+-.eE";

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNumberChar(char c) {
    return NUMBER_CHARS.find(c) != std::string_view::npos;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Reading

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    JsonValue ParseValue() {
        switch (LookAhead()) {
            case J::TOKEN_STRING:
                return ParseString();
            case J::TOKEN_NUMBER:
                return ParseNumber();
            case J::TOKEN_CURLY_OPEN:
                return ParseObject();
            case J::TOKEN_SQUARED_OPEN:
                return ParseArray();
            case J::TOKEN_TRUE:
                NextToken();
                return JsonValue(true);
            case J::TOKEN_FALSE:
                NextToken();
                return JsonValue(false);
            case J::TOKEN_NULL:
                NextToken();
                return JsonValue();
            default:
                return Fail();
        }
    }

    bool Success() const { return m_success; }

private:
    JsonValue Fail() {
        m_success = false;
        return JsonValue();
    }

    std::size_t Remaining() const { return m_text.size() - m_index; }

    void EatWhitespace() {
        while (m_index < m_text.size() && IsWhitespace(m_text[m_index]))
            ++m_index;
    }

    int LookAhead() {
        const std::size_t saved = m_index;
        const int token = NextToken();
        m_index = saved;
        return token;
    }

    // Single characters and words are consumed; a number's first character is left for the
    // number reader.
    int NextToken() {
        EatWhitespace();
        if (m_index == m_text.size()) return J::TOKEN_NONE;
        const char c = m_text[m_index];
        switch (c) {
            case '{':
                ++m_index;
                return J::TOKEN_CURLY_OPEN;
            case '}':
                ++m_index;
                return J::TOKEN_CURLY_CLOSE;
            case '[':
                ++m_index;
                return J::TOKEN_SQUARED_OPEN;
            case ']':
                ++m_index;
                return J::TOKEN_SQUARED_CLOSE;
            case ',':
                ++m_index;
                return J::TOKEN_COMMA;
            case '"':
                ++m_index;
                return J::TOKEN_STRING;
            case ':':
                ++m_index;
                return J::TOKEN_COLON;
            default:
                break;
        }
        if ((c >= '0' && c <= '9') || c == '-') return J::TOKEN_NUMBER;
        const std::string_view rest = m_text.substr(m_index);
        if (Remaining() >= 5 && rest.substr(0, 5) == "false") {
            m_index += 5;
            return J::TOKEN_FALSE;
        }
        if (Remaining() >= 4 && rest.substr(0, 4) == "true") {
            m_index += 4;
            return J::TOKEN_TRUE;
        }
        if (Remaining() >= 4 && rest.substr(0, 4) == "null") {
            m_index += 4;
            return J::TOKEN_NULL;
        }
        return J::TOKEN_NONE;
    }

    bool Enter() { return ++m_depth <= J::MAX_DECODE_DEPTH; }

    JsonValue ParseObject() {
        NextToken();  // '{'
        if (!Enter()) return Fail();
        JsonTable table;
        for (;;) {
            switch (LookAhead()) {
                case J::TOKEN_NONE:
                    return Fail();
                case J::TOKEN_COMMA:
                    NextToken();
                    continue;
                case J::TOKEN_CURLY_CLOSE:
                    NextToken();
                    --m_depth;
                    return JsonValue(std::move(table));
                default:
                    break;
            }
            JsonValue name = ParseString();
            if (!m_success) return JsonValue();
            if (NextToken() != J::TOKEN_COLON) return Fail();
            JsonValue value = ParseValue();
            if (!m_success) return JsonValue();
            table.SetKeyValue(std::move(name), std::move(value));
        }
    }

    JsonValue ParseArray() {
        NextToken();  // '['
        if (!Enter()) return Fail();
        JsonList list;
        for (;;) {
            switch (LookAhead()) {
                case J::TOKEN_NONE:
                    return Fail();
                case J::TOKEN_COMMA:
                    NextToken();
                    continue;
                case J::TOKEN_SQUARED_CLOSE:
                    NextToken();
                    --m_depth;
                    return JsonValue(std::move(list));
                default:
                    break;
            }
            JsonValue value = ParseValue();
            if (!m_success) return JsonValue();
            list.Add(std::move(value));
        }
    }

    // Skips whatever character opens the text (a member name is read this way whatever it
    // starts with), then copies up to the closing quote.
    JsonValue ParseString() {
        EatWhitespace();
        if (m_index == m_text.size()) return Fail();
        ++m_index;
        std::string out;
        for (;;) {
            if (m_index == m_text.size()) return Fail();
            const char c = m_text[m_index++];
            if (c == '"') return JsonValue(out);
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_index == m_text.size()) return Fail();
            const char escaped = m_text[m_index++];
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out += escaped;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t unit = 0;
                    if (!ReadHex4(unit)) return Fail();
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (Remaining() < 6 || m_text.substr(m_index, 2) != "\\u") return Fail();
                        m_index += 2;
                        if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return Fail();
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        // A lone low half cannot be held in UTF-8.
                        unit = Utf8::REPLACEMENT;
                    }
                    Utf8::Append(out, unit);
                    break;
                }
                default:
                    break;  // unknown escape: dropped with its backslash
            }
        }
    }

    bool ReadHex4(std::uint32_t& unit) {
        if (Remaining() < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(m_text[m_index + static_cast<std::size_t>(i)]);
            if (digit < 0) return false;
            unit = (unit << 4) | static_cast<std::uint32_t>(digit);
        }
        m_index += 4;
        return true;
    }

    // A failed number gives 0 (what the top level answers for it).
    JsonValue ParseNumber() {
        EatWhitespace();
        const std::size_t start = m_index;
        while (m_index < m_text.size() && IsNumberChar(m_text[m_index]))
            ++m_index;
        const std::string_view run = m_text.substr(start, m_index - start);
        JsonValue value;
        const bool ok = run.find('.') != std::string_view::npos ? ParseFloat(run, value)
                                                                : ParseInteger(run, value);
        if (ok) return value;
        m_success = false;
        return JsonValue(0);
    }

    // An optional sign and decimal digits; 9 characters or fewer are always a 32-bit integer,
    // 10 or 11 one when in range, longer texts 64-bit.
    static bool ParseInteger(std::string_view run, JsonValue& out) {
        std::size_t i = 0;
        bool negative = false;
        if (!run.empty() && (run[0] == '-' || run[0] == '+')) {
            negative = run[0] == '-';
            i = 1;
        }
        if (i == run.size()) return false;
        std::uint64_t magnitude = 0;
        for (; i < run.size(); ++i) {
            const char c = run[i];
            if (c < '0' || c > '9') return false;
            if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                __builtin_add_overflow(magnitude, static_cast<unsigned>(c - '0'), &magnitude)) {
                return false;
            }
        }
        const std::uint64_t limit =
            negative ? std::uint64_t{1} << 63
                     : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (magnitude > limit) return false;
        const std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude)
                                            : static_cast<std::int64_t>(magnitude);
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max() && run.size() <= 11) {
            out = JsonValue(static_cast<std::int32_t>(value));
        } else {
            out = JsonValue(value);
        }
        return true;
    }

    // A 32-bit float, exponent allowed; one too large for a float is refused, one too small
    // reads as zero (or the nearest subnormal).
    static bool ParseFloat(std::string_view run, JsonValue& out) {
        const char* first = run.data();
        const char* last = run.data() + run.size();
        if (first < last && *first == '+') {
            ++first;
            if (first < last && (*first == '+' || *first == '-')) return false;
        }
        float value = 0.0f;
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ptr != last) return false;
        if (result.ec == std::errc::result_out_of_range) {
            const std::string copy(first, last);
            value = std::strtof(copy.c_str(), nullptr);
            if (!std::isfinite(value)) return false;
        } else if (result.ec != std::errc()) {
            return false;
        }
        out = JsonValue(value);
        return true;
    }

    std::string_view m_text;
    std::size_t m_index = 0;
    int m_depth = 0;
    bool m_success = true;
};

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
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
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

    void AppendNumber(double number) {
        if (!std::isfinite(number) || number == 0.0) {
            m_out += J::SerializeNumber(number);
            return;
        }
        char buffer[40];
        char* end =
            std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::general, 15)
                .ptr;
        std::replace(buffer, end, 'e', 'E');
        m_out.append(buffer, end);
    }
    void AppendInteger(std::int64_t number) {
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
    const std::size_t size = out.size();
    Writer writer(out);
    if (writer.SerializeObject(json, false, 0)) return true;
    out.resize(size);
    return false;
}

JsonValue JsonSerializer::JsonDecode(std::string_view json, bool& success) {
    success = true;
    if (json.data() == nullptr) return JsonValue();
    Parser parser(json);
    JsonValue value = parser.ParseValue();
    success = parser.Success();
    if (!success && !value.IsInt32()) return JsonValue();
    return value;
}

JsonValue JsonSerializer::JsonDecode(std::string_view json) {
    bool success = true;
    return JsonDecode(json, success);
}

JsonValue JsonSerializer::JsonDecode(std::span<const std::uint8_t> json) {
    std::string text(reinterpret_cast<const char*>(json.data()), json.size());
    for (char& c : text) {
        if (static_cast<unsigned char>(c) > 127) c = '?';
    }
    return JsonDecode(std::string_view(text));
}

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
        const std::uint32_t codePoint = Utf8::Decode(p, end);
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
