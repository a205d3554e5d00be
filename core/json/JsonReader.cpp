#include "core/json/JsonReader.h"

#include "core/Utils/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using ZBCore::Utils::Utf8;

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

// Built at compile time, so a read during another file's static start-up finds them filled.
struct CharTables {
    bool numberChar[256] = {};
    bool fractionChar[256] = {};  // '.', 'e', 'E'
    bool whitespace[256] = {};
    // The token a character starts, TOKEN_NONE for the rest (words are matched apart).
    std::uint8_t token[256] = {};
    constexpr CharTables() {
        for (int c = '0'; c <= '9'; ++c)
            numberChar[c] = true;
        for (char c : {'+', '-', '.', 'e', 'E'})
            numberChar[static_cast<unsigned char>(c)] = true;
        for (char c : {'.', 'e', 'E'})
            fractionChar[static_cast<unsigned char>(c)] = true;
        for (char c : {' ', '\t', '\n', '\r'})
            whitespace[static_cast<unsigned char>(c)] = true;
        token[static_cast<unsigned char>('{')] = JsonTokens::TOKEN_CURLY_OPEN;
        token[static_cast<unsigned char>('}')] = JsonTokens::TOKEN_CURLY_CLOSE;
        token[static_cast<unsigned char>('[')] = JsonTokens::TOKEN_SQUARED_OPEN;
        token[static_cast<unsigned char>(']')] = JsonTokens::TOKEN_SQUARED_CLOSE;
        token[static_cast<unsigned char>(',')] = JsonTokens::TOKEN_COMMA;
        token[static_cast<unsigned char>(':')] = JsonTokens::TOKEN_COLON;
        token[static_cast<unsigned char>('"')] = JsonTokens::TOKEN_STRING;
        token[static_cast<unsigned char>('-')] = JsonTokens::TOKEN_NUMBER;
        for (int c = '0'; c <= '9'; ++c)
            token[c] = JsonTokens::TOKEN_NUMBER;
    }
};
constexpr CharTables TABLES;

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of the well-formed character at `p`, or 0 when its sequence is malformed.
inline int Utf8Length(const char* p, const char* end) {
    const char* next = p;
    const std::uint32_t codePoint = Utf8::Decode(next, end);
    const int length = static_cast<int>(next - p);
    return codePoint == Utf8::REPLACEMENT && length == 1 ? 0 : length;
}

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

    // Each thread keeps its stack between reads: growing it anew every time would make large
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

template <class Dialect>
class Parser {
    using T = JsonTokens;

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
            case T::TOKEN_CURLY_OPEN:
                return ParseObject(slot);
            case T::TOKEN_SQUARED_OPEN:
                return ParseArray(slot);
            case T::TOKEN_STRING:
                return ParseString(slot);
            case T::TOKEN_NUMBER:
                return ParseNumber(slot);
            case T::TOKEN_TRUE:
                m_p += 4;
                Emplace(m_stack.At(slot), true);
                return true;
            case T::TOKEN_FALSE:
                m_p += 5;
                Emplace(m_stack.At(slot), false);
                return true;
            case T::TOKEN_NULL:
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
        // Written texts put no whitespace or one space before a token: both cases are decided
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
        if (m_p == m_end) return T::TOKEN_NONE;
        return TokenAt(static_cast<unsigned char>(*m_p));
    }

    int TokenAt(unsigned char c) const {
        const int token = TABLES.token[c];
        if (token != T::TOKEN_NONE) return token;
        const std::size_t remaining = static_cast<std::size_t>(m_end - m_p);
        if (remaining >= 5 && std::memcmp(m_p, "false", 5) == 0) return T::TOKEN_FALSE;
        if (remaining >= 4 && std::memcmp(m_p, "true", 4) == 0) return T::TOKEN_TRUE;
        if (remaining >= 4 && std::memcmp(m_p, "null", 4) == 0) return T::TOKEN_NULL;
        return T::TOKEN_NONE;
    }

    // Consumes the next token when it is a single character.
    int NextToken() {
        const int token = LookAhead();
        if (token >= T::TOKEN_CURLY_OPEN && token <= T::TOKEN_COMMA) ++m_p;
        return token;
    }

    bool Enter() { return ++m_depth <= T::MAX_DECODE_DEPTH; }

    bool ParseObject(std::size_t slot) {
        ++m_p;  // '{'
        if (!Enter()) return false;
        const std::size_t base = m_stack.Size();
        for (;;) {
            switch (LookAhead()) {
                case T::TOKEN_NONE:
                    return false;
                case T::TOKEN_COMMA:
                    ++m_p;
                    continue;
                case T::TOKEN_CURLY_CLOSE: {
                    ++m_p;
                    JsonTable table;
                    table.MoveAppendMembers(&m_stack.At(base), (m_stack.Size() - base) / 2);
                    m_stack.DropMovedFrom(base);
                    Emplace(m_stack.At(slot), std::move(table));
                    --m_depth;
                    return true;
                }
                case T::TOKEN_STRING:
                    break;
                default:
                    // The name's reader skips its first character, whatever it is.
                    if (!Dialect::ANY_NAME_OPENER) return false;
                    break;
            }
            if (!ParseString(m_stack.Push())) return false;
            if (NextToken() != T::TOKEN_COLON) return false;
            if (!ParseValue(m_stack.Push())) return false;
        }
    }

    bool ParseArray(std::size_t slot) {
        ++m_p;  // '['
        if (!Enter()) return false;
        const std::size_t base = m_stack.Size();
        for (;;) {
            switch (LookAhead()) {
                case T::TOKEN_NONE:
                    return false;
                case T::TOKEN_COMMA:
                    ++m_p;
                    continue;
                case T::TOKEN_SQUARED_CLOSE: {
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

    // With REPLACE_MALFORMED_UTF8 a malformed byte becomes U+FFFD here, so a decoded tree never
    // holds invalid UTF-8 and encoding it again gives the same text (a writer would otherwise
    // replace such bytes one at a time, which can make distinct keys equal only once written).
    bool ParseString(std::size_t slot) {
        const char* p = m_p + 1;  // past the opening character
        const char* run = p;
        bool nonAscii = false;
        p = ScanToQuoteOrBackslash(p, m_end, nonAscii);
        if (p == m_end) return false;
        if (*p == '"') {
            const auto length = static_cast<std::size_t>(p - run);
            if (Dialect::REPLACE_MALFORMED_UTF8 && nonAscii &&
                !Utf8::IsValid(std::string_view(run, length))) {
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
                if (Dialect::REPLACE_MALFORMED_UTF8 && nonAscii && !Utf8::IsValid(m_scratch)) {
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
                    // The next six characters are the low half's escape.
                    if (m_end - p < 6) return false;
                    if (Dialect::CHECK_LOW_HALF_ESCAPE && (p[0] != '\\' || p[1] != 'u')) {
                        return false;
                    }
                    p += 2;
                    std::uint32_t low = 0;
                    if (!ReadHex4(p, low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    // A lone low half cannot be held in UTF-8.
                    if (!Dialect::LONE_LOW_HALF_REPLACED) return false;
                    unit = Utf8::REPLACEMENT;
                }
                Utf8::Append(m_scratch, unit);
                return true;
            }
            default: {
                // Unknown escape: dropped with its backslash.
                const unsigned char lead = static_cast<unsigned char>(escaped);
                if (Dialect::UNKNOWN_ESCAPE_DROPS_CHARACTER && lead >= 0x80) {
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

    // An integer's kind: 32 bits when its text has 11 characters or fewer and its value fits.
    static bool IsInt32(std::size_t length, bool negative, std::uint64_t magnitude) {
        const std::uint64_t limit =
            std::uint64_t{2147483647} + (Dialect::INT32_MIN_IS_INT32 && negative ? 1 : 0);
        return length <= 11 && magnitude <= limit;
    }

    // The run of number characters; its form decides the kind: a fraction makes the dialect's
    // fraction type, otherwise IsInt32 picks 32 or 64 bits. A failed number reads as 0.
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
            const auto length = static_cast<std::size_t>(p - start);
            const auto value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
            if (IsInt32(length, negative, magnitude)) {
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
        const bool ok = fractional ? ParseFraction(run, out) : ParseInteger(run, out);
        if (!ok) Emplace(out, 0);
        return ok;
    }

    // The end of the run of number characters starting at `p`; `fractional` tells whether it
    // holds a character that makes a fraction.
    const char* GetLastIndexOfNumber(const char* p, bool& fractional) const {
        while (p < m_end && TABLES.numberChar[static_cast<unsigned char>(*p)]) {
            if constexpr (Dialect::EXPONENT_MAKES_FRACTION) {
                fractional |= TABLES.fractionChar[static_cast<unsigned char>(*p)];
            } else {
                fractional |= *p == '.';
            }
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
        if (IsInt32(run.size(), negative, magnitude)) {
            Emplace(out, static_cast<std::int32_t>(value));
        } else {
            Emplace(out, value);
        }
        return true;
    }

    // Exponent allowed; a magnitude too large for the fraction type is refused, one too small
    // reads as zero (or the nearest subnormal).
    static bool ParseFraction(std::string_view run, JsonValue& out) {
        using F = typename Dialect::Fraction;
        const char* first = run.data();
        const char* last = run.data() + run.size();
        if (*first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
        F value = 0;
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        if (result.ptr != last) return false;
        if (result.ec == std::errc::result_out_of_range) {
            const std::string copy(first, last);
            if constexpr (std::is_same_v<F, float>) {
                value = std::strtof(copy.c_str(), nullptr);
            } else {
                value = std::strtod(copy.c_str(), nullptr);
            }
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

}  // namespace

template <class Dialect>
bool JsonReader::Read(std::string_view text, JsonValue& out) {
    Parser<Dialect> parser(text);
    return parser.Parse(out);
}

template <class Dialect>
bool JsonReader::ReadAscii(std::span<const std::uint8_t> bytes, JsonValue& out) {
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (char& c : text) {
        if (static_cast<unsigned char>(c) > 127) c = '?';
    }
    return Read<Dialect>(text, out);
}

template bool JsonReader::Read<LenientJsonDialect>(std::string_view, JsonValue&);
template bool JsonReader::Read<WireJsonDialect>(std::string_view, JsonValue&);
template bool JsonReader::ReadAscii<LenientJsonDialect>(std::span<const std::uint8_t>, JsonValue&);
template bool JsonReader::ReadAscii<WireJsonDialect>(std::span<const std::uint8_t>, JsonValue&);
