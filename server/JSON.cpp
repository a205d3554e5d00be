/*
 * Converts between JsonValue trees and the backend's wire text. JsonEncode walks the tree through
 * a Writer, whose table and list methods call back into SerializeValue for each member; the text
 * grows in a scratch buffer owned by the thread and is copied out at the end. Decoding is left to
 * JsonReader, with the overloads here settling how absent text and failure are reported.
 * FormatDouble shares the Writer's number formatting, so both give the same digits.
 */
#include "server/JSON.h"

#include "core/Debugger.h"
#include "core/Utils/Utf8.h"
#include "core/json/JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using ZBCore::Utils::Utf8;

struct WriterTables {
    // Characters written unchanged inside a text: 32..126 except '"' and '\\'.
    bool plainChar[256] = {};
    // The letter after the backslash for characters with a short escape, else 0.
    char shortEscape[256] = {};
    constexpr WriterTables() {
        for (int c = 32; c <= 126; ++c)
            plainChar[c] = true;
        plainChar[static_cast<unsigned char>('"')] = false;
        plainChar[static_cast<unsigned char>('\\')] = false;
        shortEscape[static_cast<unsigned char>('"')] = '"';
        shortEscape[static_cast<unsigned char>('\\')] = '\\';
        shortEscape[static_cast<unsigned char>('\b')] = 'b';
        shortEscape[static_cast<unsigned char>('\f')] = 'f';
        shortEscape[static_cast<unsigned char>('\n')] = 'n';
        shortEscape[static_cast<unsigned char>('\r')] = 'r';
        shortEscape[static_cast<unsigned char>('\t')] = 't';
    }
};
constexpr WriterTables TABLES;

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    // Writes into the thread's scratch buffer, which keeps its size between calls so a large
    // text does not pay for growing (and zero-filling) a fresh buffer every time.
    Writer() : m_out(ScratchBuffer()) {
        // The string's size serves as capacity, while m_size counts the text. It must start above
        // zero, since Room grows by doubling and would loop forever from 0.
        if (m_out.size() < static_cast<std::size_t>(JSON::BUILDER_CAPACITY)) {
            m_out.resize(JSON::BUILDER_CAPACITY);
        }
        m_data = m_out.data();
    }
    ~Writer() {
        // Take has copied the text out by now. A buffer above 4 MiB is given back, so one huge
        // value does not hold that memory for the rest of the thread's life.
        if (m_out.size() > MAX_KEPT_SCRATCH) {
            m_out.clear();
            m_out.shrink_to_fit();
        }
    }
    // A copy would write into the same scratch buffer. For the same reason only one Writer may be
    // live on a thread at a time.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool SerializeValue(const JsonValue& value) {
        switch (value.Kind()) {
            case JsonKind::String:
                SerializeString(value.AsString());
                return true;
            case JsonKind::Table:
                return SerializeObject(*value.AsTable());
            case JsonKind::List:
                return SerializeArray(*value.AsList());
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
            default:
                break;
        }
        // The number kinds arrive here through the default case; any other kind left over fails,
        // which ends the whole encode.
        if (!IsNumeric(value)) return false;
        SerializeNumber(value);
        return true;
    }

    std::string Take() const { return std::string(m_data, m_size); }

    // Every number kind is written; a non-finite double as null (see SerializeNumber).
    static bool IsNumeric(const JsonValue& value) { return value.IsNumber(); }

    bool WroteNonFinite() const { return m_nonFinite; }

private:
    // Makes space for count more characters and returns where they go, without moving m_size; the
    // caller does that after writing. With 1990 of 2000 used, asking for 32 needs 2022 and doubles
    // the buffer to 4000. Growing may move the buffer, so a pointer from an earlier call must not
    // be used after a new one.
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
        // The outermost table or list is depth 1, so 512 levels are written and the 513th fails. A
        // failure leaves m_depth raised and the text cut short; JsonEncode then discards the
        // writer.
        if (++m_depth > JSON::MAX_ENCODE_DEPTH) return false;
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
        if (++m_depth > JSON::MAX_ENCODE_DEPTH) return false;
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
        // Worst case per input byte is six output bytes ("\u0001"); room for it all up front
        // lets the loop write through a local pointer.
        char* out = Room(text.size() * 6 + 2);
        *out++ = '"';
        while (p < end) {
#if defined(__SSE2__)
            // Copies plain characters 16 at a time. The bound keeps the unaligned load inside the
            // text, and a shorter tail is left to the table loop below.
            while (end - p >= 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                // Signed compares: bytes >= 0x80 are negative and so count as below 0x20.
                const __m128i special =
                    _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)),
                                              _mm_cmpeq_epi8(chunk, _mm_set1_epi8(0x7F))),
                                 _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                              _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
                // Bit i is set when byte i needs an escape, so the lowest set bit counts the plain
                // bytes before it. If the chunk starts with ab and then a quote, that is 2, and
                // both pointers move on by 2.
                const int mask = _mm_movemask_epi8(special);
                if (mask != 0) {
                    const unsigned plain =
                        static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask)));
                    std::memcpy(out, p, 16);  // room allows it; only `plain` bytes count
                    out += plain;
                    p += plain;
                    break;
                }
                std::memcpy(out, p, 16);
                out += 16;
                p += 16;
            }
#endif
            while (p < end && TABLES.plainChar[static_cast<unsigned char>(*p)])
                *out++ = *p++;
            if (p == end) break;
            const unsigned char c = static_cast<unsigned char>(*p);
            const char shortEscape = TABLES.shortEscape[c];
            if (shortEscape != 0) {
                out[0] = '\\';
                out[1] = shortEscape;
                out += 2;
                ++p;
                continue;
            }
            // Nothing else in this branch advances p, so the loop relies on Decode to move it past
            // the sequence.
            const std::uint32_t codePoint = Utf8::Decode(p, end);
            if (codePoint >= 0x10000) {
                const std::uint32_t offset = codePoint - 0x10000;
                out = WriteUnitEscape(out, 0xD800 + (offset >> 10));
                out = WriteUnitEscape(out, 0xDC00 + (offset & 0x3FF));
            } else {
                out = WriteUnitEscape(out, codePoint);
            }
        }
        *out++ = '"';
        // Measured from m_data, so it includes the text before this string. It holds because
        // nothing in the loop calls Room, which could have moved the buffer under out.
        m_size = static_cast<std::size_t>(out - m_data);
    }

    static char* WriteUnitEscape(char* out, std::uint32_t unit) {
        static constexpr char HEX[] = "0123456789abcdef";
        out[0] = '\\';
        out[1] = 'u';
        out[2] = HEX[(unit >> 12) & 0xF];
        out[3] = HEX[(unit >> 8) & 0xF];
        out[4] = HEX[(unit >> 4) & 0xF];
        out[5] = HEX[unit & 0xF];
        return out + 6;
    }

    void SerializeNumber(const JsonValue& value) {
        // Enough for the longest output: 20 characters for the lowest 64-bit integer and 22 for a
        // double of 15 digits with sign, point and exponent. That is why the error code of
        // to_chars is not checked.
        char* out = Room(32);
        char* written = out;
        if (value.IsInt32()) {
            written = std::to_chars(out, out + 32, value.AsInt32()).ptr;
        } else if (value.IsInt64()) {
            written = std::to_chars(out, out + 32, value.AsInt64()).ptr;
        } else {
            const double number = value.AsDouble();
            if (!std::isfinite(number)) {
                // Only noted here; the encode goes on and JsonEncode logs one warning at the end,
                // however many such numbers there were.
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
        // Negative zero is written as plain zero: "-0" would read back as the integer 0.
        if (number == 0.0) number = 0.0;
        // General form drops trailing zeros and uses an exponent below 0.0001 and from 1E+15 up.
        // So 0.1 + 0.2 gives "0.3", 1e14 gives "100000000000000" and 1e15 gives "1E+15". Unlike
        // printf, to_chars ignores the locale, so the decimal mark is always a point.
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
    static constexpr std::size_t MAX_KEPT_SCRATCH = 4u << 20;

    // One buffer per thread, so encodes on different threads need no lock.
    static std::string& ScratchBuffer() {
        thread_local std::string t_buffer;
        return t_buffer;
    }

    std::string& m_out;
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
    // A default-made string_view has no data pointer and stops here, while "" has one and goes on
    // to the reader. The const char* overloads turn a null pointer into the first case.
    if (text.data() == nullptr) {
        success = true;
        return JsonValue();
    }
    JsonValue value;
    success = JsonReader::Read<WireJsonDialect>(text, value);
    return value;
}

JsonValue JSON::JsonDecode(const char* text) {
    bool success = true;
    return JsonDecode(text, success);
}

JsonValue JSON::JsonDecode(const char* text, bool& success) {
    return JsonDecode(text ? std::string_view(text) : std::string_view(), success);
}

JsonValue JSON::JsonDecode(std::span<const std::uint8_t> bytes) {
    // This overload hands out no success flag, so a caller cannot tell a failed parse from a
    // document that holds null.
    JsonValue value;
    JsonReader::ReadAscii<WireJsonDialect>(bytes, value);
    return value;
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
    // Tested first because to_chars would write "inf" or "nan", which are not JSON.
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    char* end = Writer::WriteDouble(buffer, value);
    return std::string(buffer, end);
}

std::string JSON::NumberToText(const JsonValue& value) {
    switch (value.Kind()) {
        // Integers stay off the double path, whose 15 digits would round them: 9007199254740993
        // would come out as "9.00719925474099E+15".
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
