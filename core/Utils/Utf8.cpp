/*
 * Reads and writes UTF-8 one code point at a time and builds the other text conversions on that.
 * Decode is the one place that judges whether a sequence is well formed; cleaning, validating and
 * the ASCII form all go through it. UTF-16 and UTF-32 input is decoded separately and written with
 * Append. Malformed input does not stop a conversion: it is replaced and reading goes on.
 */
#include "core/Utils/Utf8.h"

#include <cstring>

namespace ZBCore::Utils {

namespace {

bool IsSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

std::string Utf8Cleaned(const char* p, const char* end) {
    std::string out;
    out.reserve(static_cast<std::size_t>(end - p));
    while (p < end) {
        const char* start = p;
        const std::uint32_t codePoint = Utf8::Decode(p, end);
        // A genuine U+FFFD in the text takes three bytes, so REPLACEMENT with an advance of one
        // byte can only mean a malformed one. IsValid relies on the same test.
        if (codePoint == Utf8::REPLACEMENT && p - start == 1) {
            Utf8::Append(out, codePoint);
        } else {
            out.append(start, p);
        }
    }
    return out;
}

std::string FromUtf16(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](std::size_t i) -> std::uint32_t {
        return bigEndian ? (std::uint32_t{bytes[i]} << 8) | bytes[i + 1]
                         : (std::uint32_t{bytes[i + 1]} << 8) | bytes[i];
    };
    std::size_t i = 0;
    // Needs both bytes of a unit, so an odd last byte is left for the check after the loop.
    while (i + 1 < bytes.size()) {
        const std::uint32_t unit = unitAt(i);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
            const std::uint32_t low = unitAt(i);
            // The second unit is consumed only if it completes the pair; otherwise the lone high
            // surrogate is replaced and that unit is read again by itself.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                Utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        Utf8::Append(out, IsSurrogate(unit) ? Utf8::REPLACEMENT : unit);
    }
    if (i < bytes.size()) Utf8::Append(out, Utf8::REPLACEMENT);
    return out;
}

std::string FromUtf32(std::span<const std::uint8_t> bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 3 < bytes.size(); i += 4) {
        std::uint32_t codePoint = 0;
        for (int b = 0; b < 4; ++b) {
            // Picks the most significant byte first in either byte order, so the shift below
            // serves both.
            const std::uint32_t byte = bytes[i + (bigEndian ? b : 3 - b)];
            codePoint = (codePoint << 8) | byte;
        }
        const bool valid = codePoint <= 0x10FFFF && !IsSurrogate(codePoint);
        Utf8::Append(out, valid ? codePoint : Utf8::REPLACEMENT);
    }
    // One to three leftover bytes become a single REPLACEMENT.
    if (i < bytes.size()) Utf8::Append(out, Utf8::REPLACEMENT);
    return out;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    if (bytes.size() < mark.size()) return false;
    std::size_t i = 0;
    for (std::uint8_t b : mark) {
        if (bytes[i++] != b) return false;
    }
    return true;
}

}  // namespace

std::uint32_t Utf8::Decode(const char*& p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    int length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t minimum = 0;
    // C0 and C1 could only start overlong forms, and leads above F4 only values past 0x10FFFF, so
    // they fall through to the malformed case.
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
        return REPLACEMENT;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end is not read
    // past it.
    if (end - p < length) {
        ++p;
        return REPLACEMENT;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(p[i]);
        if ((next & 0xC0) != 0x80) {
            // Moves on by one byte only, so a valid character that follows a broken sequence is
            // still found.
            ++p;
            return REPLACEMENT;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // `minimum` refuses overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (codePoint < minimum || codePoint > 0x10FFFF || IsSurrogate(codePoint)) {
        ++p;
        return REPLACEMENT;
    }
    p += length;
    return codePoint;
}

// Does not check its argument: callers pass at most 0x10FFFF and replace surrogates first.
void Utf8::Append(std::string& out, std::uint32_t codePoint) {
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

std::string Utf8::ToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const std::uint32_t codePoint = Decode(p, end);
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else {
            out += codePoint >= 0x10000 ? "??" : "?";
        }
    }
    return out;
}

std::string Utf8::FromBytesWithBom(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        const auto* text = reinterpret_cast<const char*>(bytes.data());
        return Utf8Cleaned(text + 3, text + bytes.size());
    }
    // The UTF-32 little-endian mark begins with the UTF-16 one (FF FE), so it has to be tested
    // first.
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return FromUtf32(bytes.subspan(4), false);
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return FromUtf32(bytes.subspan(4), true);
    if (StartsWith(bytes, {0xFF, 0xFE})) return FromUtf16(bytes.subspan(2), false);
    if (StartsWith(bytes, {0xFE, 0xFF})) return FromUtf16(bytes.subspan(2), true);
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    return Utf8Cleaned(text, text + bytes.size());
}

bool Utf8::IsValid(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Runs of ASCII, the usual text, eight bytes at a time.
        std::uint64_t word;
        // The mask tests the top bit of all eight bytes at once, whatever the byte order; memcpy
        // allows `p` to be unaligned.
        if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ull) == 0)) {
            p += 8;
            continue;
        }
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        const char* start = p;
        if (Decode(p, end) == REPLACEMENT && p - start == 1) return false;
    }
    return true;
}

std::string Utf8::ReplaceMalformed(std::string_view text) {
    return Utf8Cleaned(text.data(), text.data() + text.size());
}

}  // namespace ZBCore::Utils
