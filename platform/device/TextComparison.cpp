/*
 * Orders two UTF-8 texts by turning each into a list of three-level weights and comparing the
 * lists one level at a time. Decode reads a code point, AppendWeights maps it to one or more
 * weights by range or through the LATIN table, and ComparePass walks both lists on a single level.
 * A later level is looked at only when the earlier ones tie, and the raw bytes settle what is
 * left.
 */
#include "platform/device/TextComparison.h"

#include "platform/device/Device.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Platform {

namespace {

// A letter of the Latin-1 or Latin Extended-A ranges as its base letters, an
// accent (0: none; one number per kind of mark) and its case.
struct Decomposed {
    std::uint16_t codePoint;
    const char* base;  // 'a'..'z'; '|' is thorn, a letter of its own after z
    // Only the order of the numbers matters: a lower one sorts first, so "à" (1) comes before "á"
    // (2).
    std::uint8_t accent;
    bool upper;
};

// Must stay sorted by codePoint, because AppendWeights finds entries by binary search. The signs ×
// (U+00D7) and ÷ (U+00F7) have no entry and are weighed as punctuation.
constexpr Decomposed LATIN[] = {
    {0x00C0, "a", 1, true},   {0x00C1, "a", 2, true},   {0x00C2, "a", 3, true},
    {0x00C3, "a", 4, true},   {0x00C4, "a", 5, true},   {0x00C5, "a", 6, true},
    {0x00C6, "ae", 0, true},  {0x00C7, "c", 7, true},   {0x00C8, "e", 1, true},
    {0x00C9, "e", 2, true},   {0x00CA, "e", 3, true},   {0x00CB, "e", 5, true},
    {0x00CC, "i", 1, true},   {0x00CD, "i", 2, true},   {0x00CE, "i", 3, true},
    {0x00CF, "i", 5, true},   {0x00D0, "d", 8, true},   {0x00D1, "n", 4, true},
    {0x00D2, "o", 1, true},   {0x00D3, "o", 2, true},   {0x00D4, "o", 3, true},
    {0x00D5, "o", 4, true},   {0x00D6, "o", 5, true},   {0x00D8, "o", 8, true},
    {0x00D9, "u", 1, true},   {0x00DA, "u", 2, true},   {0x00DB, "u", 3, true},
    {0x00DC, "u", 5, true},   {0x00DD, "y", 2, true},   {0x00DE, "|", 0, true},
    {0x00DF, "ss", 0, false}, {0x00E0, "a", 1, false},  {0x00E1, "a", 2, false},
    {0x00E2, "a", 3, false},  {0x00E3, "a", 4, false},  {0x00E4, "a", 5, false},
    {0x00E5, "a", 6, false},  {0x00E6, "ae", 0, false}, {0x00E7, "c", 7, false},
    {0x00E8, "e", 1, false},  {0x00E9, "e", 2, false},  {0x00EA, "e", 3, false},
    {0x00EB, "e", 5, false},  {0x00EC, "i", 1, false},  {0x00ED, "i", 2, false},
    {0x00EE, "i", 3, false},  {0x00EF, "i", 5, false},  {0x00F0, "d", 8, false},
    {0x00F1, "n", 4, false},  {0x00F2, "o", 1, false},  {0x00F3, "o", 2, false},
    {0x00F4, "o", 3, false},  {0x00F5, "o", 4, false},  {0x00F6, "o", 5, false},
    {0x00F8, "o", 8, false},  {0x00F9, "u", 1, false},  {0x00FA, "u", 2, false},
    {0x00FB, "u", 3, false},  {0x00FC, "u", 5, false},  {0x00FD, "y", 2, false},
    {0x00FE, "|", 0, false},  {0x00FF, "y", 5, false},  {0x0100, "a", 10, true},
    {0x0101, "a", 10, false}, {0x0102, "a", 11, true},  {0x0103, "a", 11, false},
    {0x0104, "a", 12, true},  {0x0105, "a", 12, false}, {0x0106, "c", 2, true},
    {0x0107, "c", 2, false},  {0x0108, "c", 3, true},   {0x0109, "c", 3, false},
    {0x010A, "c", 13, true},  {0x010B, "c", 13, false}, {0x010C, "c", 9, true},
    {0x010D, "c", 9, false},  {0x010E, "d", 9, true},   {0x010F, "d", 9, false},
    {0x0110, "d", 8, true},   {0x0111, "d", 8, false},  {0x0112, "e", 10, true},
    {0x0113, "e", 10, false}, {0x0114, "e", 11, true},  {0x0115, "e", 11, false},
    {0x0116, "e", 13, true},  {0x0117, "e", 13, false}, {0x0118, "e", 12, true},
    {0x0119, "e", 12, false}, {0x011A, "e", 9, true},   {0x011B, "e", 9, false},
    {0x011C, "g", 3, true},   {0x011D, "g", 3, false},  {0x011E, "g", 11, true},
    {0x011F, "g", 11, false}, {0x0120, "g", 13, true},  {0x0121, "g", 13, false},
    {0x0122, "g", 7, true},   {0x0123, "g", 7, false},  {0x0124, "h", 3, true},
    {0x0125, "h", 3, false},  {0x0126, "h", 8, true},   {0x0127, "h", 8, false},
    {0x0128, "i", 4, true},   {0x0129, "i", 4, false},  {0x012A, "i", 10, true},
    {0x012B, "i", 10, false}, {0x012C, "i", 11, true},  {0x012D, "i", 11, false},
    {0x012E, "i", 12, true},  {0x012F, "i", 12, false}, {0x0130, "i", 13, true},
    {0x0131, "i", 16, false}, {0x0132, "ij", 0, true},  {0x0133, "ij", 0, false},
    {0x0134, "j", 3, true},   {0x0135, "j", 3, false},  {0x0136, "k", 7, true},
    {0x0137, "k", 7, false},  {0x0138, "k", 16, false}, {0x0139, "l", 2, true},
    {0x013A, "l", 2, false},  {0x013B, "l", 7, true},   {0x013C, "l", 7, false},
    {0x013D, "l", 9, true},   {0x013E, "l", 9, false},  {0x013F, "l", 13, true},
    {0x0140, "l", 13, false}, {0x0141, "l", 8, true},   {0x0142, "l", 8, false},
    {0x0143, "n", 2, true},   {0x0144, "n", 2, false},  {0x0145, "n", 7, true},
    {0x0146, "n", 7, false},  {0x0147, "n", 9, true},   {0x0148, "n", 9, false},
    {0x0149, "n", 17, false}, {0x014A, "n", 16, true},  {0x014B, "n", 16, false},
    {0x014C, "o", 10, true},  {0x014D, "o", 10, false}, {0x014E, "o", 11, true},
    {0x014F, "o", 11, false}, {0x0150, "o", 14, true},  {0x0151, "o", 14, false},
    {0x0152, "oe", 0, true},  {0x0153, "oe", 0, false}, {0x0154, "r", 2, true},
    {0x0155, "r", 2, false},  {0x0156, "r", 7, true},   {0x0157, "r", 7, false},
    {0x0158, "r", 9, true},   {0x0159, "r", 9, false},  {0x015A, "s", 2, true},
    {0x015B, "s", 2, false},  {0x015C, "s", 3, true},   {0x015D, "s", 3, false},
    {0x015E, "s", 7, true},   {0x015F, "s", 7, false},  {0x0160, "s", 9, true},
    {0x0161, "s", 9, false},  {0x0162, "t", 7, true},   {0x0163, "t", 7, false},
    {0x0164, "t", 9, true},   {0x0165, "t", 9, false},  {0x0166, "t", 8, true},
    {0x0167, "t", 8, false},  {0x0168, "u", 4, true},   {0x0169, "u", 4, false},
    {0x016A, "u", 10, true},  {0x016B, "u", 10, false}, {0x016C, "u", 11, true},
    {0x016D, "u", 11, false}, {0x016E, "u", 6, true},   {0x016F, "u", 6, false},
    {0x0170, "u", 14, true},  {0x0171, "u", 14, false}, {0x0172, "u", 12, true},
    {0x0173, "u", 12, false}, {0x0174, "w", 3, true},   {0x0175, "w", 3, false},
    {0x0176, "y", 3, true},   {0x0177, "y", 3, false},  {0x0178, "y", 5, true},
    {0x0179, "z", 2, true},   {0x017A, "z", 2, false},  {0x017B, "z", 13, true},
    {0x017C, "z", 13, false}, {0x017D, "z", 9, true},   {0x017E, "z", 9, false},
    {0x017F, "s", 16, false}};

// Primary weights: punctuation and symbols, then digits, then letters, then everything else.
constexpr std::uint32_t PUNCTUATION = 0x100;
// The ranges must not overlap. Punctuation ends at 0x1F7 (÷), digits fill 0x1000 to 0x1009,
// letters 0x2000 to 0x201A, and other scripts start at 0x10180.
constexpr std::uint32_t DIGITS = 0x1000;
constexpr std::uint32_t LETTERS = 0x2000;
constexpr std::uint32_t OTHER = 0x10000;

// One sorting element: the letter, its accent, then its case (0 lower, 1 upper). A character may
// give two of them, as "æ" does.
struct Weight {
    std::uint32_t primary;
    std::uint8_t secondary;
    std::uint8_t tertiary;
};

// Reads one code point; `p` must be before `end`. The lead byte is consumed at once, the following
// bytes only when the whole sequence is valid. A broken sequence therefore costs one byte and the
// rest is decoded afresh: E2 82 at the end of a text gives U+FFFD twice. Each call advances, so
// the caller's loop ends.
std::uint32_t Decode(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        // For C3 A9 the lead byte leaves 3, and the next byte makes (3 << 6) | 0x29 = 0xE9, "é".
        // `min` is the smallest value that needs this many bytes.
        extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
        // A continuation byte without a lead, or a byte from 0xF8 up, which starts no sequence.
        return 0xFFFD;
    }
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i) {
        if (q == end || (*q & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (*q++ & 0x3F);
    }
    // Refuses overlong forms (C0 AF would give 0x2F, below the minimum 0x80), values past the end
    // of Unicode and surrogate halves.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    p = q;
    return cp;
}

std::uint32_t LetterPrimary(char base) {
    // Thorn gets 0x201A, the next weight after z at 0x2019.
    return base == '|' ? LETTERS + 26 : LETTERS + static_cast<std::uint32_t>(base - 'a');
}

void AppendWeights(std::uint32_t cp, std::vector<Weight>& out) {
    if (cp >= 'a' && cp <= 'z') {
        out.push_back({LETTERS + (cp - 'a'), 0, 0});
    } else if (cp >= 'A' && cp <= 'Z') {
        out.push_back({LETTERS + (cp - 'A'), 0, 1});
    } else if (cp >= '0' && cp <= '9') {
        out.push_back({DIGITS + (cp - '0'), 0, 0});
    } else if (cp < 0xC0) {
        // Spaces, controls, ASCII signs and the Latin-1 signs below U+00C0 keep their code point
        // order: "_" (0x5F) becomes 0x15F.
        out.push_back({PUNCTUATION + cp, 0, 0});
    } else if (cp < 0x180) {
        const auto* found = std::lower_bound(
            std::begin(LATIN), std::end(LATIN), cp,
            [](const Decomposed& d, std::uint32_t value) { return d.codePoint < value; });
        if (found == std::end(LATIN) || found->codePoint != cp) {
            out.push_back({PUNCTUATION + cp, 0, 0});  // × and ÷
            return;
        }
        // Every base letter takes the accent and case of the whole character: "Æ" gives an
        // upper-case a and an upper-case e.
        for (const char* b = found->base; *b; ++b)
            out.push_back({LetterPrimary(*b), found->accent,
                           static_cast<std::uint8_t>(found->upper ? 1 : 0)});
    } else {
        out.push_back({OTHER + cp, 0, 0});
    }
}

std::vector<Weight> Weights(std::string_view text) {
    std::vector<Weight> out;
    // Enough without growing: a character never gives more weights than it has bytes, since those
    // that expand to two letters take two bytes.
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
        AppendWeights(Decode(p, end), out);
    return out;
}

// Compares one level, picked by `key`; when one list is the start of the other, the shorter comes
// first. Lists that tie on the primary level have equal lengths, so the length decides only in
// that first pass.
template <class Key>
int ComparePass(const std::vector<Weight>& a, const std::vector<Weight>& b, Key key) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = key(a[i]);
        const auto y = key(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

// An accent outweighs case wherever it stands: "Eb" and "éb" tie on letters, then accent 0 against
// 2 puts "Eb" first although it is upper case.
int TextComparison::Compare(std::string_view a, std::string_view b, const CultureInfo&) {
    if (a == b) return 0;
    const std::vector<Weight> wa = Weights(a);
    const std::vector<Weight> wb = Weights(b);
    if (int c = ComparePass(wa, wb, [](const Weight& w) { return w.primary; })) return c;
    if (int c = ComparePass(wa, wb, [](const Weight& w) { return w.secondary; })) return c;
    if (int c = ComparePass(wa, wb, [](const Weight& w) { return w.tertiary; })) return c;
    // Reached by different texts with equal weights, such as "ss" and "ß", or two different
    // malformed bytes. The texts are known to differ here, so the answer is never 0.
    return a < b ? -1 : 1;
}

int TextComparison::Compare(std::string_view a, std::string_view b) {
    return Compare(a, b, Device::CurrentCulture());
}

}  // namespace Platform
