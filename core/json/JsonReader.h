#pragma once

#include "core/json/JsonValue.h"

#include <cstdint>
#include <span>
#include <string_view>

// The token codes and the nesting limit of the JSON readers; the codecs name them as their own.
struct JsonTokens {
    static constexpr int TOKEN_NONE = 0;
    static constexpr int TOKEN_CURLY_OPEN = 1;
    static constexpr int TOKEN_CURLY_CLOSE = 2;
    static constexpr int TOKEN_SQUARED_OPEN = 3;
    static constexpr int TOKEN_SQUARED_CLOSE = 4;
    static constexpr int TOKEN_COLON = 5;
    static constexpr int TOKEN_COMMA = 6;
    static constexpr int TOKEN_STRING = 7;
    static constexpr int TOKEN_NUMBER = 8;
    static constexpr int TOKEN_TRUE = 9;
    static constexpr int TOKEN_FALSE = 10;
    static constexpr int TOKEN_NULL = 11;

    // Deeper nesting fails instead of exhausting the stack.
    static constexpr int MAX_DECODE_DEPTH = 256;
};

// What both readers share: commas between members and items may be missing or repeated, text
// after the first value is ignored, "\uXXXX" escapes (surrogate pairs joined) become UTF-8, a
// number without a fraction is a 32-bit integer when it fits in 11 characters or fewer, else a
// 64-bit one. A dialect says where they part.

// The services layer's files (save records, language files, analytics' storage): lenient the
// way older files need.
struct LenientJsonDialect {
    // A member name may open with any token character, which is skipped: {5":1} names "".
    static constexpr bool ANY_NAME_OPENER = true;
    // Text bytes are kept as they are, well-formed UTF-8 or not.
    static constexpr bool REPLACE_MALFORMED_UTF8 = false;
    // "\udc00".."\udfff" alone reads as U+FFFD.
    static constexpr bool LONE_LOW_HALF_REPLACED = true;
    // The low half after a high one must be written "\u...".
    static constexpr bool CHECK_LOW_HALF_ESCAPE = true;
    // An unknown escape drops its backslash and one byte.
    static constexpr bool UNKNOWN_ESCAPE_DROPS_CHARACTER = false;
    // Only a '.' makes a fraction ("1e5" is a malformed integer); fractions are 32-bit floats.
    static constexpr bool EXPONENT_MAKES_FRACTION = false;
    using Fraction = float;
    // "-2147483648" is a 32-bit integer.
    static constexpr bool INT32_MIN_IS_INT32 = true;
};

// The backend client's replies: names are quoted, texts always valid UTF-8 (a malformed byte
// becomes U+FFFD, so a decoded tree encodes to the same text twice), numbers as doubles.
struct WireJsonDialect {
    static constexpr bool ANY_NAME_OPENER = false;
    static constexpr bool REPLACE_MALFORMED_UTF8 = true;
    // A lone low half fails the text.
    static constexpr bool LONE_LOW_HALF_REPLACED = false;
    // The six characters after a high half are taken as the low half's escape unchecked.
    static constexpr bool CHECK_LOW_HALF_ESCAPE = false;
    // An unknown escape drops its backslash and the whole character after it.
    static constexpr bool UNKNOWN_ESCAPE_DROPS_CHARACTER = true;
    // '.', 'e' or 'E' make a 64-bit double.
    static constexpr bool EXPONENT_MAKES_FRACTION = true;
    using Fraction = double;
    // "-2147483648" is a 64-bit integer, as every text of 11 characters beyond int32's maximum.
    static constexpr bool INT32_MIN_IS_INT32 = false;
};

// One JSON reader, in the dialect given. Reads are independent; any thread (each keeps a stack
// of the values being read between reads).
class JsonReader : public JsonTokens {
public:
    // One value of `text` into `out`; false on failure, with `out` what was produced: null, or
    // 0 for a failed number at the top level. An empty text fails.
    template <class Dialect>
    static bool Read(std::string_view text, JsonValue& out);
    // The bytes read as ASCII (bytes above 127 become '?'), then as above.
    template <class Dialect>
    static bool ReadAscii(std::span<const std::uint8_t> bytes, JsonValue& out);
};

extern template bool JsonReader::Read<LenientJsonDialect>(std::string_view, JsonValue&);
extern template bool JsonReader::Read<WireJsonDialect>(std::string_view, JsonValue&);
extern template bool JsonReader::ReadAscii<LenientJsonDialect>(std::span<const std::uint8_t>,
                                                               JsonValue&);
extern template bool JsonReader::ReadAscii<WireJsonDialect>(std::span<const std::uint8_t>,
                                                            JsonValue&);
