#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ZBCore::Utils {

// The text conversions the utilities share. Texts in memory are UTF-8; the
// formats they are written to think in UTF-16 code units (JSON escapes, the
// ASCII bytes that are hashed), so a character beyond the basic plane counts
// as two units wherever a unit is replaced or escaped.
class Utf8 {
public:
    static constexpr std::uint32_t REPLACEMENT = 0xFFFD;

    // One code point from `p`, which moves past it; a malformed sequence gives
    // REPLACEMENT for its first byte alone. `p` must be before `end`.
    static std::uint32_t Decode(const char*& p, const char* end);
    static void Append(std::string& out, std::uint32_t codePoint);

    // One byte per UTF-16 unit: ASCII as it is, every other unit (and every
    // malformed byte) as '?'.
    static std::string ToAscii(std::string_view text);

    // Bytes of a text file or stream: a UTF-8, UTF-16 or UTF-32 byte-order mark
    // picks the encoding and is dropped; without one the bytes are UTF-8.
    // Malformed sequences become REPLACEMENT.
    static std::string FromBytesWithBom(std::span<const std::uint8_t> bytes);

    // Whether the text is well-formed UTF-8.
    static bool IsValid(std::string_view text);
    // The text with every malformed byte replaced by REPLACEMENT (as Decode reads it).
    static std::string ReplaceMalformed(std::string_view text);
};

}  // namespace ZBCore::Utils
