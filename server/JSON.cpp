#include "server/JSON.h"

#include "core/Debugger.h"
#include "core/Utils/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    bool fractionChar[256] = {};  // '.', 'e', 'E'
    bool whitespace[256] = {};
    // The token a character starts, TOKEN_NONE for the rest (words are matched apart).
    std::uint8_t token[256] = {};
    // Characters written unchanged inside a text: 32..126 except '"' and '\\'.
    bool plainChar[256] = {};
    // The letter after the backslash for characters with a short escape, else 0.
    char shortEscape[256] = {};
    CharTables() {
        for (int c = '0'; c <= '9'; ++c)
            numberChar[c] = true;
        numberChar[static_cast<unsigned char>('+')] = true;
        numberChar[static_cast<unsigned char>('-')] = true;
        numberChar[static_cast<unsigned char>('.')] = true;
        numberChar[static_cast<unsigned char>('e')] = true;
        numberChar[static_cast<unsigned char>('E')] = true;
        fractionChar[static_cast<unsigned char>('.')] = true;
        fractionChar[static_cast<unsigned char>('e')] = true;
        fractionChar[static_cast<unsigned char>('E')] = true;
        for (char c : {' ', '\t', '\n', '\r'})
            whitespace[static_cast<unsigned char>(c)] = true;
        token[static_cast<unsigned char>('{')] = JSON::TOKEN_CURLY_OPEN;
        token[static_cast<unsigned char>('}')] = JSON::TOKEN_CURLY_CLOSE;
        token[static_cast<unsigned char>('[')] = JSON::TOKEN_SQUARED_OPEN;
        token[static_cast<unsigned char>(']')] = JSON::TOKEN_SQUARED_CLOSE;
        token[static_cast<unsigned char>(',')] = JSON::TOKEN_COMMA;
        token[static_cast<unsigned char>(':')] = JSON::TOKEN_COLON;
        token[static_cast<unsigned char>('"')] = JSON::TOKEN_STRING;
        token[static_cast<unsigned char>('-')] = JSON::TOKEN_NUMBER;
        for (int c = '0'; c <= '9'; ++c)
            token[c] = JSON::TOKEN_NUMBER;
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
const CharTables TABLES;

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

using ZBCore::Utils::Utf8;

// The bytes of the well-formed character at `p`, or 0 when its sequence is malformed.
inline int Utf8Length(const char* p, const char* end) {
    const char* next = p;
    const std::uint32_t codePoint = Utf8::Decode(next, end);
    const int length = static_cast<int>(next - p);
    return codePoint == 0xFFFD && length == 1 ? 0 : length;
}

// ---------------------------------------------------------------------------------------------
// Reading

// Values read but not yet placed in their container; every value is read straight into its
// slot here. Slots that were moved out are dropped without running destructors: a moved-from
// value holds nothing.
class ValueStack {
public:
    ValueStack() = default;
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;
    ~ValueStack() {
        Clear();
        ::operator delete(m_data);
    }

    // Each thread keeps its stack between decodes: growing it anew every time would make large
    // allocations in the middle of many small ones, which costs the allocator dearly.
    static ValueStack& ForThisThread() {
        thread_local ValueStack t_stack;
        return t_stack;
    }

    // Empties the stack, giving back the memory of an unusually large one.
    void Clear() {
        for (std::size_t i = 0; i < m_size; ++i)
            m_data[i].~JsonValue();
        m_size = 0;
        if (m_capacity > MAX_KEPT) {
            ::operator delete(m_data);
            m_data = nullptr;
            m_capacity = 0;
        }
    }

    std::size_t Size() const { return m_size; }
    JsonValue& At(std::size_t index) { return m_data[index]; }
    // A new null slot on top; its index.
    std::size_t Push() {
        if (m_size == m_capacity) Grow();
        new (m_data + m_size) JsonValue();
        return m_size++;
    }
    void DropMovedFrom(std::size_t base) { m_size = base; }

private:
    void Grow() {
        const std::size_t capacity = m_capacity == 0 ? 256 : m_capacity * 2;
        auto* data = static_cast<JsonValue*>(::operator new(capacity * sizeof(JsonValue)));
        for (std::size_t i = 0; i < m_size; ++i)
            new (data + i) JsonValue(std::move(m_data[i]));
        ::operator delete(m_data);
        m_data = data;
        m_capacity = capacity;
    }

    static constexpr std::size_t MAX_KEPT = 64 * 1024;  // values

    JsonValue* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Builds a value in place of a null one (no temporary to copy from).
template <class... A>
void Emplace(JsonValue& slot, A&&... args) {
    slot.~JsonValue();
    new (&slot) JsonValue(std::forward<A>(args)...);
}

class Parser {
public:
    explicit Parser(std::string_view text)
        : m_p(text.data()), m_end(text.data() + text.size()), m_stack(ValueStack::ForThisThread()) {
        m_stack.Clear();
    }
    ~Parser() { m_stack.Clear(); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The whole text's value; false on failure, with `out` what was produced.
    bool Parse(JsonValue& out) {
        const std::size_t slot = m_stack.Push();
        const bool ok = ParseValue(slot);
        out = std::move(m_stack.At(slot));
        return ok;
    }

private:
    bool ParseValue(std::size_t slot) {
        switch (LookAhead()) {
            case JSON::TOKEN_CURLY_OPEN:
                return ParseObject(slot);
            case JSON::TOKEN_SQUARED_OPEN:
                return ParseArray(slot);
            case JSON::TOKEN_STRING:
                return ParseString(slot);
            case JSON::TOKEN_NUMBER:
                return ParseNumber(slot);
            case JSON::TOKEN_TRUE:
                m_p += 4;
                Emplace(m_stack.At(slot), true);
                return true;
            case JSON::TOKEN_FALSE:
                m_p += 5;
                Emplace(m_stack.At(slot), false);
                return true;
            case JSON::TOKEN_NULL:
                m_p += 4;
                return true;
            default:
                return false;
        }
    }

    void EatWhitespace() {
        const char* p = m_p;
        while (p < m_end && TABLES.whitespace[static_cast<unsigned char>(*p)])
            ++p;
        m_p = p;
    }

    // The kind of the next token, leaving the position at its first character.
    int LookAhead() {
        // The wire form puts no whitespace or one space before a token: both cases are decided
        // from the next two characters, loaded together.
        if (m_end - m_p >= 2) {
            const auto c0 = static_cast<unsigned char>(m_p[0]);
            const auto c1 = static_cast<unsigned char>(m_p[1]);
            if (c0 > ' ') return TokenAt(c0);
            if (c0 == ' ' && c1 > ' ') {
                ++m_p;
                return TokenAt(c1);
            }
        }
        EatWhitespace();
        if (m_p == m_end) return JSON::TOKEN_NONE;
        return TokenAt(static_cast<unsigned char>(*m_p));
    }

    int TokenAt(unsigned char c) const {
        const int token = TABLES.token[c];
        if (token != JSON::TOKEN_NONE) return token;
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

    bool Enter() { return ++m_depth <= JSON::MAX_DECODE_DEPTH; }

    bool ParseObject(std::size_t slot) {
        ++m_p;  // '{'
        if (!Enter()) return false;
        const std::size_t base = m_stack.Size();
        for (;;) {
            switch (LookAhead()) {
                case JSON::TOKEN_NONE:
                    return false;
                case JSON::TOKEN_COMMA:
                    ++m_p;
                    continue;
                case JSON::TOKEN_CURLY_CLOSE: {
                    ++m_p;
                    JsonTable table;
                    table.MoveAppendMembers(&m_stack.At(base), (m_stack.Size() - base) / 2);
                    m_stack.DropMovedFrom(base);
                    Emplace(m_stack.At(slot), std::move(table));
                    --m_depth;
                    return true;
                }
                case JSON::TOKEN_STRING: {
                    if (!ParseString(m_stack.Push())) return false;
                    if (NextToken() != JSON::TOKEN_COLON) return false;
                    if (!ParseValue(m_stack.Push())) return false;
                    continue;
                }
                default:
                    return false;
            }
        }
    }

    bool ParseArray(std::size_t slot) {
        ++m_p;  // '['
        if (!Enter()) return false;
        const std::size_t base = m_stack.Size();
        for (;;) {
            switch (LookAhead()) {
                case JSON::TOKEN_NONE:
                    return false;
                case JSON::TOKEN_COMMA:
                    ++m_p;
                    continue;
                case JSON::TOKEN_SQUARED_CLOSE: {
                    ++m_p;
                    JsonList list;
                    list.MoveAppend(&m_stack.At(base), m_stack.Size() - base);
                    m_stack.DropMovedFrom(base);
                    Emplace(m_stack.At(slot), std::move(list));
                    --m_depth;
                    return true;
                }
                default:
                    if (!ParseValue(m_stack.Push())) return false;
                    continue;
            }
        }
    }

    // Texts are read as UTF-8; a malformed byte becomes U+FFFD here, so a decoded tree never holds
    // invalid UTF-8 and encoding it again gives the same text (the writer would otherwise replace
    // such bytes one at a time, which can make distinct keys equal only on the wire).
    bool ParseString(std::size_t slot) {
        const char* p = m_p + 1;  // past the opening quote
        const char* run = p;
        bool nonAscii = false;
        p = ScanToQuoteOrBackslash(p, m_end, nonAscii);
        if (p == m_end) return false;
        if (*p == '"') {
            const auto length = static_cast<std::size_t>(p - run);
            if (nonAscii &&
                !Utf8::IsValid(std::string_view(run, static_cast<std::size_t>(p - run)))) {
                Emplace(m_stack.At(slot), Utf8::ReplaceMalformed(std::string_view(run, length)));
            } else if (m_end - run >= 16) {
                Emplace(m_stack.At(slot), JsonValue::PaddedText{run, length});
            } else {
                Emplace(m_stack.At(slot), std::string_view(run, length));
            }
            m_p = p + 1;
            return true;
        }
        // With escapes: runs between them are copied whole.
        m_scratch.clear();
        for (;;) {
            m_scratch.append(run, p);
            if (p == m_end) return false;
            if (*p == '"') {
                // Escapes only add whole characters, so checking the joined text is the same
                // as checking each run.
                if (nonAscii && !Utf8::IsValid(m_scratch)) {
                    m_scratch = Utf8::ReplaceMalformed(m_scratch);
                }
                Emplace(m_stack.At(slot), std::string_view(m_scratch));
                m_p = p + 1;
                return true;
            }
            if (!ReadEscape(p)) return false;
            run = p;
            p = ScanToQuoteOrBackslash(p, m_end, nonAscii);
        }
    }

    // The first '"' or '\\' at or after `p`, or `end`. `nonAscii` is set when a byte above 127
    // may lie before it (bytes read past it can set it too: it only asks for a closer look).
    static const char* ScanToQuoteOrBackslash(const char* p, const char* end, bool& nonAscii) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        __m128i seen = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            seen = _mm_or_si128(seen, chunk);
            const int mask = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
            if (mask != 0) {
                nonAscii |= _mm_movemask_epi8(seen) != 0;
                return p + __builtin_ctz(static_cast<unsigned>(mask));
            }
            p += 16;
        }
        nonAscii |= _mm_movemask_epi8(seen) != 0;
#endif
        std::uint64_t high = 0;
        while (end - p >= 8) {
            const std::uint64_t word = LoadWord(p);
            high |= word;
            const std::uint64_t flags =
                ZeroBytes(word ^ (ONES * '"')) | ZeroBytes(word ^ (ONES * '\\'));
            if (flags != 0) {
                nonAscii |= (high & HIGHS) != 0;
                return p + FirstFlaggedByte(flags);
            }
            p += 8;
        }
        while (p < end && *p != '"' && *p != '\\') {
            high |= static_cast<unsigned char>(*p);
            ++p;
        }
        nonAscii |= (high & HIGHS) != 0;
        return p;
    }

    // One escape at `p` (its backslash), appended to the scratch text; `p` moves past it.
    bool ReadEscape(const char*& p) {
        ++p;
        if (p == m_end) return false;
        const char escaped = *p++;
        switch (escaped) {
            case '"':
            case '\\':
            case '/':
                m_scratch += escaped;
                return true;
            case 'b':
                m_scratch += '\b';
                return true;
            case 'f':
                m_scratch += '\f';
                return true;
            case 'n':
                m_scratch += '\n';
                return true;
            case 'r':
                m_scratch += '\r';
                return true;
            case 't':
                m_scratch += '\t';
                return true;
            case 'u': {
                std::uint32_t unit = 0;
                if (!ReadHex4(p, unit)) return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // The next six characters are the low half's escape; its backslash and
                    // 'u' are skipped without a check.
                    if (m_end - p < 6) return false;
                    p += 2;
                    std::uint32_t low = 0;
                    if (!ReadHex4(p, low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    return false;
                }
                Utf8::Append(m_scratch, unit);
                return true;
            }
            default: {
                // Unknown escape: the backslash and the whole character after it are dropped.
                const unsigned char lead = static_cast<unsigned char>(escaped);
                if (lead >= 0x80) {
                    const int length = Utf8Length(p - 1, m_end);
                    if (length > 1) p += length - 1;
                }
                return true;
            }
        }
    }

    bool ReadHex4(const char*& p, std::uint32_t& unit) const {
        if (m_end - p < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(p[i]);
            if (digit < 0) return false;
            unit = (unit << 4) | static_cast<std::uint32_t>(digit);
        }
        p += 4;
        return true;
    }

    // The run of number characters; its form decides the kind: a fraction or exponent makes a
    // double, otherwise the run's length picks 32 or 64 bits. A failed number reads as 0.
    bool ParseNumber(std::size_t slot) {
        JsonValue& out = m_stack.At(slot);
        const char* start = m_p;
        const char* p = m_p;
        // Fast path: an optional minus and up to 18 digits, ending the run.
        const bool negative = *p == '-';
        p += negative;
        const char* digits = p;
        std::uint64_t magnitude = 0;
        while (p < m_end && static_cast<unsigned>(*p - '0') < 10u && p - digits < 18) {
            magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        if (p > digits && (p == m_end || !TABLES.numberChar[static_cast<unsigned char>(*p)])) {
            m_p = p;
            const std::size_t length = static_cast<std::size_t>(p - start);
            const auto value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
            if (length <= 9 || (length <= 11 && magnitude <= 2147483647u)) {
                Emplace(out, static_cast<std::int32_t>(value));
            } else {
                Emplace(out, value);
            }
            return true;
        }
        // Everything else: the whole run, then its form.
        bool fractional = false;
        p = GetLastIndexOfNumber(start, fractional);
        m_p = p;
        const std::string_view run(start, static_cast<std::size_t>(p - start));
        const bool ok = fractional ? ParseDouble(run, out) : ParseInteger(run, out);
        if (!ok) Emplace(out, 0);
        return ok;
    }

    // The end of the run of number characters starting at `p`; `fractional` tells whether it
    // holds a '.', 'e' or 'E'.
    const char* GetLastIndexOfNumber(const char* p, bool& fractional) const {
        while (p < m_end && TABLES.numberChar[static_cast<unsigned char>(*p)]) {
            fractional |= TABLES.fractionChar[static_cast<unsigned char>(*p)];
            ++p;
        }
        return p;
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
            Emplace(out, static_cast<std::int32_t>(value));
        } else {
            Emplace(out, value);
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
        Emplace(out, value);
        return true;
    }

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
    // Members and items of the containers being read; each container takes its exact share
    // when it closes.
    ValueStack& m_stack;
    std::string m_scratch;
};

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    // Writes into the thread's scratch buffer, which keeps its size between calls so a large
    // text does not pay for growing (and zero-filling) a fresh buffer every time.
    Writer() : m_out(ScratchBuffer()) {
        if (m_out.size() < static_cast<std::size_t>(JSON::BUILDER_CAPACITY)) {
            m_out.resize(JSON::BUILDER_CAPACITY);
        }
        m_data = m_out.data();
    }
    ~Writer() {
        if (m_out.size() > MAX_KEPT_SCRATCH) {
            m_out.clear();
            m_out.shrink_to_fit();
        }
    }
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
        if (!IsNumeric(value)) return false;
        SerializeNumber(value);
        return true;
    }

    std::string Take() const { return std::string(m_data, m_size); }

    // Every number kind is written; a non-finite double as null (see SerializeNumber).
    static bool IsNumeric(const JsonValue& value) { return value.IsNumber(); }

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
            while (end - p >= 16) {
                const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                // Signed compares: bytes >= 0x80 are negative and so count as below 0x20.
                const __m128i special =
                    _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)),
                                              _mm_cmpeq_epi8(chunk, _mm_set1_epi8(0x7F))),
                                 _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')),
                                              _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))));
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
        // Negative zero is written as plain zero: "-0" would read back as the integer 0.
        if (number == 0.0) number = 0.0;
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
    if (text.data() == nullptr) {
        success = true;
        return JsonValue();
    }
    Parser parser(text);
    JsonValue value;
    success = parser.Parse(value);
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
