#include "server/JSON.h"

#include "core/Debugger.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr std::uint64_t ONES = 0x0101010101010101ull;
constexpr std::uint64_t HIGHS = 0x8080808080808080ull;

// Bytes of `word` equal to zero get their high bit set; the lowest flagged byte is exact.
inline std::uint64_t ZeroBytes(std::uint64_t word) {
    return (word - ONES) & ~word & HIGHS;
}

inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

inline unsigned FirstFlaggedByte(std::uint64_t flags) {
    return static_cast<unsigned>(__builtin_ctzll(flags)) / 8;
}

struct CharTables {
    bool numberChar[256] = {};
    // Characters written unchanged inside a text: 32..126 except '"' and '\\'.
    bool plainChar[256] = {};
    CharTables() {
        for (int c = '0'; c <= '9'; ++c)
            numberChar[c] = true;
        numberChar[static_cast<unsigned char>('+')] = true;
        numberChar[static_cast<unsigned char>('-')] = true;
        numberChar[static_cast<unsigned char>('.')] = true;
        numberChar[static_cast<unsigned char>('e')] = true;
        numberChar[static_cast<unsigned char>('E')] = true;
        for (int c = 32; c <= 126; ++c)
            plainChar[c] = true;
        plainChar[static_cast<unsigned char>('"')] = false;
        plainChar[static_cast<unsigned char>('\\')] = false;
    }
};
const CharTables TABLES;

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

class Parser {
public:
    explicit Parser(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool ParseValue(JsonValue& out) {
        switch (LookAhead()) {
            case JSON::TOKEN_CURLY_OPEN:
                return ParseObject(out);
            case JSON::TOKEN_SQUARED_OPEN:
                return ParseArray(out);
            case JSON::TOKEN_STRING:
                return ParseString(out);
            case JSON::TOKEN_NUMBER:
                return ParseNumber(out);
            case JSON::TOKEN_TRUE:
                m_p += 4;
                out = JsonValue(true);
                return true;
            case JSON::TOKEN_FALSE:
                m_p += 5;
                out = JsonValue(false);
                return true;
            case JSON::TOKEN_NULL:
                m_p += 4;
                out = JsonValue();
                return true;
            default:
                return false;
        }
    }

private:
    void EatWhitespace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) {
            ++m_p;
        }
    }

    // The kind of the next token, leaving the position at its first character.
    int LookAhead() {
        EatWhitespace();
        if (m_p == m_end) return JSON::TOKEN_NONE;
        switch (*m_p) {
            case '{':
                return JSON::TOKEN_CURLY_OPEN;
            case '}':
                return JSON::TOKEN_CURLY_CLOSE;
            case '[':
                return JSON::TOKEN_SQUARED_OPEN;
            case ']':
                return JSON::TOKEN_SQUARED_CLOSE;
            case ',':
                return JSON::TOKEN_COMMA;
            case ':':
                return JSON::TOKEN_COLON;
            case '"':
                return JSON::TOKEN_STRING;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return JSON::TOKEN_NUMBER;
            default:
                break;
        }
        const std::size_t remaining = static_cast<std::size_t>(m_end - m_p);
        if (remaining >= 5 && std::memcmp(m_p, "false", 5) == 0) return JSON::TOKEN_FALSE;
        if (remaining >= 4 && std::memcmp(m_p, "true", 4) == 0) return JSON::TOKEN_TRUE;
        if (remaining >= 4 && std::memcmp(m_p, "null", 4) == 0) return JSON::TOKEN_NULL;
        return JSON::TOKEN_NONE;
    }

    // Consumes the next token when it is a single character.
    int NextToken() {
        const int token = LookAhead();
        if (token >= JSON::TOKEN_CURLY_OPEN && token <= JSON::TOKEN_COMMA) ++m_p;
        return token;
    }

    bool Enter() { return ++m_depth <= JSON::MAX_DEPTH; }

    bool ParseObject(JsonValue& out) {
        ++m_p;  // '{'
        if (!Enter()) return false;
        const std::size_t base = m_stack.size();
        for (;;) {
            switch (LookAhead()) {
                case JSON::TOKEN_NONE:
                    return false;
                case JSON::TOKEN_COMMA:
                    ++m_p;
                    continue;
                case JSON::TOKEN_CURLY_CLOSE: {
                    ++m_p;
                    const std::size_t count = (m_stack.size() - base) / 2;
                    JsonTable table;
                    table.Reserve(count);
                    for (std::size_t i = base; i < m_stack.size(); i += 2) {
                        table.SetKeyValue(std::move(m_stack[i]), std::move(m_stack[i + 1]));
                    }
                    m_stack.resize(base);
                    out = JsonValue(std::move(table));
                    --m_depth;
                    return true;
                }
                case JSON::TOKEN_STRING: {
                    JsonValue name;
                    if (!ParseString(name)) return false;
                    if (NextToken() != JSON::TOKEN_COLON) return false;
                    JsonValue value;
                    if (!ParseValue(value)) return false;
                    m_stack.push_back(std::move(name));
                    m_stack.push_back(std::move(value));
                    continue;
                }
                default:
                    return false;
            }
        }
    }

    bool ParseArray(JsonValue& out) {
        ++m_p;  // '['
        if (!Enter()) return false;
        const std::size_t base = m_stack.size();
        for (;;) {
            switch (LookAhead()) {
                case JSON::TOKEN_NONE:
                    return false;
                case JSON::TOKEN_COMMA:
                    ++m_p;
                    continue;
                case JSON::TOKEN_SQUARED_CLOSE: {
                    ++m_p;
                    std::vector<JsonValue> items(
                        std::make_move_iterator(m_stack.begin() + static_cast<long>(base)),
                        std::make_move_iterator(m_stack.end()));
                    m_stack.resize(base);
                    out = JsonValue(JsonList(std::move(items)));
                    --m_depth;
                    return true;
                }
                default: {
                    JsonValue value;
                    if (!ParseValue(value)) return false;
                    m_stack.push_back(std::move(value));
                    continue;
                }
            }
        }
    }

    bool ParseString(JsonValue& out) {
        ++m_p;  // opening quote
        const char* start = m_p;
        // Fast scan for the closing quote or the first backslash, eight bytes at a time.
        while (m_end - m_p >= 8) {
            const std::uint64_t word = LoadWord(m_p);
            const std::uint64_t flags =
                ZeroBytes(word ^ (ONES * '"')) | ZeroBytes(word ^ (ONES * '\\'));
            if (flags != 0) {
                m_p += FirstFlaggedByte(flags);
                break;
            }
            m_p += 8;
        }
        while (m_p < m_end && *m_p != '"' && *m_p != '\\')
            ++m_p;
        if (m_p == m_end) return false;
        if (*m_p == '"') {
            out = JsonValue(std::string_view(start, static_cast<std::size_t>(m_p - start)));
            ++m_p;
            return true;
        }
        m_scratch.assign(start, m_p);
        return ParseEscapedRest(out);
    }

    // From the first backslash on, one character at a time.
    bool ParseEscapedRest(JsonValue& out) {
        while (m_p < m_end) {
            const char c = *m_p++;
            if (c == '"') {
                out = JsonValue(std::string_view(m_scratch));
                return true;
            }
            if (c != '\\') {
                m_scratch += c;
                continue;
            }
            if (m_p == m_end) return false;
            const char escaped = *m_p++;
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    m_scratch += escaped;
                    break;
                case 'b':
                    m_scratch += '\b';
                    break;
                case 'f':
                    m_scratch += '\f';
                    break;
                case 'n':
                    m_scratch += '\n';
                    break;
                case 'r':
                    m_scratch += '\r';
                    break;
                case 't':
                    m_scratch += '\t';
                    break;
                case 'u': {
                    std::uint32_t unit = 0;
                    if (!ReadHex4(unit)) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        // The next six characters are the low half's escape; its backslash and
                        // 'u' are skipped without a check.
                        if (m_end - m_p < 6) return false;
                        m_p += 2;
                        std::uint32_t low = 0;
                        if (!ReadHex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return false;
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        return false;
                    }
                    AppendUtf8(m_scratch, unit);
                    break;
                }
                default:
                    break;  // unknown escape: both characters dropped
            }
        }
        return false;
    }

    bool ReadHex4(std::uint32_t& unit) {
        if (m_end - m_p < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(m_p[i]);
            if (digit < 0) return false;
            unit = (unit << 4) | static_cast<std::uint32_t>(digit);
        }
        m_p += 4;
        return true;
    }

    // The run of number characters; its form decides the kind: a fraction or exponent makes a
    // double, otherwise the run's length picks 32 or 64 bits.
    bool ParseNumber(JsonValue& out) {
        const char* start = m_p;
        bool fractional = false;
        while (m_p < m_end && TABLES.numberChar[static_cast<unsigned char>(*m_p)]) {
            const char c = *m_p;
            fractional |= (c == '.' || c == 'e' || c == 'E');
            ++m_p;
        }
        const std::string_view run(start, static_cast<std::size_t>(m_p - start));
        const bool ok = fractional ? ParseDouble(run, out) : ParseInteger(run, out);
        if (!ok) out = JsonValue(0);
        return ok;
    }

    static bool ParseInteger(std::string_view run, JsonValue& out) {
        std::size_t i = 0;
        bool negative = false;
        if (run[0] == '-' || run[0] == '+') {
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
        if (run.size() <= 9 || (run.size() <= 11 && magnitude <= 2147483647u)) {
            out = JsonValue(static_cast<std::int32_t>(value));
        } else {
            out = JsonValue(value);
        }
        return true;
    }

    static bool ParseDouble(std::string_view run, JsonValue& out) {
        const char* first = run.data();
        const char* last = run.data() + run.size();
        if (*first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
        double value = 0.0;
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ptr != last) return false;
        if (result.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero (or a subnormal); overflow is not a number we can hold.
            const std::string copy(first, last);
            value = std::strtod(copy.c_str(), nullptr);
            if (!std::isfinite(value)) return false;
        } else if (result.ec != std::errc()) {
            return false;
        }
        out = JsonValue(value);
        return true;
    }

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
    // Members and items of the containers being read; each container takes its exact share
    // when it closes.
    std::vector<JsonValue> m_stack;
    std::string m_scratch;
};

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    Writer() {
        m_out.resize(JSON::BUILDER_CAPACITY);
        m_data = m_out.data();
    }

    bool SerializeValue(const JsonValue& value) {
        switch (value.Kind()) {
            case JsonKind::String:
                SerializeString(value.AsString());
                return true;
            case JsonKind::Table:
                return SerializeObject(*value.AsTable());
            case JsonKind::List:
                return SerializeArray(*value.AsList());
            case JsonKind::Int32:
            case JsonKind::Int64:
            case JsonKind::Double:
                SerializeNumber(value);
                return true;
            case JsonKind::Null:
                Append("null", 4);
                return true;
            case JsonKind::Bool:
                if (value.AsBool()) {
                    Append("true", 4);
                } else {
                    Append("false", 5);
                }
                return true;
        }
        return false;
    }

    std::string Take() {
        m_out.resize(m_size);
        return std::move(m_out);
    }

    bool WroteNonFinite() const { return m_nonFinite; }

private:
    char* Room(std::size_t count) {
        if (m_size + count > m_out.size()) {
            std::size_t capacity = m_out.size() * 2;
            while (capacity < m_size + count)
                capacity *= 2;
            m_out.resize(capacity);
            m_data = m_out.data();
        }
        return m_data + m_size;
    }

    void Append(const char* text, std::size_t count) {
        std::memcpy(Room(count), text, count);
        m_size += count;
    }

    void Put(char c) {
        *Room(1) = c;
        ++m_size;
    }

    bool SerializeObject(const JsonTable& table) {
        if (++m_depth > JSON::MAX_DEPTH) return false;
        Put('{');
        bool first = true;
        for (const auto& [key, member] : table) {
            if (!first) Append(", ", 2);
            first = false;
            SerializeString(key);
            Put(':');
            if (!SerializeValue(member)) return false;
        }
        Put('}');
        --m_depth;
        return true;
    }

    bool SerializeArray(const JsonList& list) {
        if (++m_depth > JSON::MAX_DEPTH) return false;
        Put('[');
        bool first = true;
        for (const JsonValue& item : list) {
            if (!first) Append(", ", 2);
            first = false;
            if (!SerializeValue(item)) return false;
        }
        Put(']');
        --m_depth;
        return true;
    }

    // Pure ASCII out: printable characters as they are, the usual short escapes, and every
    // other UTF-16 unit as a lower-case \uXXXX.
    void SerializeString(std::string_view text) {
        const char* p = text.data();
        const char* end = p + text.size();
        // Worst case per input byte is six output bytes ("\u0001").
        Room(text.size() + 2);
        Put('"');
        while (p < end) {
            // Copy runs of plain characters eight at a time.
            while (end - p >= 8) {
                const std::uint64_t word = LoadWord(p);
                const std::uint64_t special = ((word - ONES * 0x20) & ~word) |  // below 32
                                              ZeroBytes(word ^ (ONES * '"')) |
                                              ZeroBytes(word ^ (ONES * '\\')) |
                                              ZeroBytes(word ^ (ONES * 0x7F)) | word;  // >= 127
                if ((special & HIGHS) != 0) break;
                std::memcpy(Room(8), p, 8);
                m_size += 8;
                p += 8;
            }
            if (p == end) break;
            const unsigned char c = static_cast<unsigned char>(*p);
            if (TABLES.plainChar[c]) {
                Put(static_cast<char>(c));
                ++p;
                continue;
            }
            switch (c) {
                case '"':
                    Append("\\\"", 2);
                    ++p;
                    continue;
                case '\\':
                    Append("\\\\", 2);
                    ++p;
                    continue;
                case '\b':
                    Append("\\b", 2);
                    ++p;
                    continue;
                case '\f':
                    Append("\\f", 2);
                    ++p;
                    continue;
                case '\n':
                    Append("\\n", 2);
                    ++p;
                    continue;
                case '\r':
                    Append("\\r", 2);
                    ++p;
                    continue;
                case '\t':
                    Append("\\t", 2);
                    ++p;
                    continue;
                default:
                    break;
            }
            const std::uint32_t codePoint = DecodeUtf8(p, end);
            if (codePoint >= 0x10000) {
                const std::uint32_t offset = codePoint - 0x10000;
                WriteUnitEscape(0xD800 + (offset >> 10));
                WriteUnitEscape(0xDC00 + (offset & 0x3FF));
            } else {
                WriteUnitEscape(codePoint);
            }
        }
        Put('"');
    }

    // One code point from UTF-8; a malformed sequence gives U+FFFD for its first byte.
    static std::uint32_t DecodeUtf8(const char*& p, const char* end) {
        const unsigned char lead = static_cast<unsigned char>(*p);
        if (lead < 0x80) {
            ++p;
            return lead;
        }
        int length = 0;
        std::uint32_t codePoint = 0;
        std::uint32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        } else {
            ++p;
            return 0xFFFD;
        }
        if (end - p < length) {
            ++p;
            return 0xFFFD;
        }
        for (int i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(p[i]);
            if ((next & 0xC0) != 0x80) {
                ++p;
                return 0xFFFD;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            ++p;
            return 0xFFFD;
        }
        p += length;
        return codePoint;
    }

    void WriteUnitEscape(std::uint32_t unit) {
        static constexpr char HEX[] = "0123456789abcdef";
        char* out = Room(6);
        out[0] = '\\';
        out[1] = 'u';
        out[2] = HEX[(unit >> 12) & 0xF];
        out[3] = HEX[(unit >> 8) & 0xF];
        out[4] = HEX[(unit >> 4) & 0xF];
        out[5] = HEX[unit & 0xF];
        m_size += 6;
    }

    void SerializeNumber(const JsonValue& value) {
        char* out = Room(32);
        char* written = out;
        if (value.IsInt32()) {
            written = std::to_chars(out, out + 32, value.AsInt32()).ptr;
        } else if (value.IsInt64()) {
            written = std::to_chars(out, out + 32, value.AsInt64()).ptr;
        } else {
            const double number = value.AsDouble();
            if (!std::isfinite(number)) {
                m_nonFinite = true;
                Append("null", 4);
                return;
            }
            written = WriteDouble(out, number);
        }
        m_size += static_cast<std::size_t>(written - out);
    }

public:
    // Up to 15 significant digits, at most 32 characters.
    static char* WriteDouble(char* out, double number) {
        char* written = std::to_chars(out, out + 32, number, std::chars_format::general, 15).ptr;
        for (char* c = out; c < written; ++c) {
            if (*c == 'e') {
                *c = 'E';
                break;
            }
        }
        return written;
    }

private:
    std::string m_out;
    char* m_data = nullptr;
    std::size_t m_size = 0;
    int m_depth = 0;
    bool m_nonFinite = false;
};

}  // namespace

JsonValue JSON::JsonDecode(std::string_view text) {
    bool success = true;
    return JsonDecode(text, success);
}

JsonValue JSON::JsonDecode(std::string_view text, bool& success) {
    Parser parser(text);
    JsonValue value;
    success = parser.ParseValue(value);
    return value;
}

JsonValue JSON::JsonDecode(std::span<const std::uint8_t> bytes) {
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (char& c : text) {
        if (static_cast<unsigned char>(c) > 127) c = '?';
    }
    return JsonDecode(std::string_view(text));
}

std::optional<std::string> JSON::JsonEncode(const JsonValue& value) {
    Writer writer;
    if (!writer.SerializeValue(value)) {
        ZBCore::Debugger::Warning("JSON: value nested too deeply to encode", SharedSystems::SERVER);
        return std::nullopt;
    }
    if (writer.WroteNonFinite()) {
        ZBCore::Debugger::Warning("JSON: non-finite number written as null", SharedSystems::SERVER);
    }
    return writer.Take();
}

std::string JSON::FormatDouble(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    char* end = Writer::WriteDouble(buffer, value);
    return std::string(buffer, end);
}

std::string JSON::NumberToText(const JsonValue& value) {
    switch (value.Kind()) {
        case JsonKind::Int32:
            return std::to_string(value.AsInt32());
        case JsonKind::Int64:
            return std::to_string(value.AsInt64());
        case JsonKind::Double:
            return FormatDouble(value.AsDouble());
        default:
            return {};
    }
}
