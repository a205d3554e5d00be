/*
 * Turns arguments into text for composite formats and for single values. FormatComposite scans the
 * format once, parses each item and hands its argument to Render, which FormatValue also calls
 * directly. Render tries a standard format first, then a pattern, then the default form. Patterns
 * are split into tokens, the number is rounded to the places those tokens show, and ApplyPattern
 * merges the two. An empty optional means a refused format and travels up unchanged, so one bad
 * item discards the whole composite text.
 */
#include "core/Utils/CompositeFormat.h"

#include "core/Utils/Utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ZBCore::Utils {

namespace {

// Beyond these a format asks for texts nobody shows: treated as malformed.
constexpr std::size_t MAX_INDEX = 1'000'000;
constexpr long MAX_ALIGNMENT = 1'000'000;
// Also bounds the precision while it is being read, so the running value in ParseNumberFormat
// cannot overflow.
constexpr int MAX_PRECISION = 99;

// A standard numeric format: a letter and an optional precision.
struct NumberFormat {
    char letter = '\0';  // 'N', 'F' or 'D'; '\0' for the default form
    int precision = -1;  // -1: the letter's default
};

// False when the letter is a known one with a precision that is not a
// number or is too large; unknown formats give the default form.
bool ParseNumberFormat(std::string_view text, NumberFormat& out) {
    out = {};
    if (text.empty()) return true;
    // Lower-case letters are accepted too, so "n0" means the same as "N0".
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter != 'N' && letter != 'F' && letter != 'D') return true;
    int precision = -1;
    for (char c : text.substr(1)) {
        // "N2x" and the like are patterns (Render tries them).
        if (c < '0' || c > '9') return true;
        // The -1 start tells "no digits" from an explicit 0: "D" leaves -1, "D0" gives 0, and
        // "D12" goes from -1 to 1 to 12.
        precision = (precision < 0 ? 0 : precision * 10) + (c - '0');
        if (precision > MAX_PRECISION) return false;
    }
    // Stored only after every character has passed, so each earlier return of true leaves the
    // default form in place, which is what sends Render on to the pattern attempt.
    out.letter = letter;
    out.precision = precision;
    return true;
}

// "1234567.5" -> "1,234,567.5"; a leading '-' stays in front.
std::string GroupDigits(const std::string& plain) {
    const std::size_t start = (!plain.empty() && plain[0] == '-') ? 1 : 0;
    std::size_t end = plain.find('.');
    if (end == std::string::npos) end = plain.size();
    std::string out = plain.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        // A comma goes in wherever a multiple of three whole digits remains. In "1234567" that is
        // before the 2 (6 left) and the 5 (3 left). The i > start test prevents a leading comma,
        // as in "-,123".
        if (i > start && (end - i) % 3 == 0) out += ',';
        out += plain[i];
    }
    out += plain.substr(end);
    return out;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// The shortest text that reads back as the same number, with an upper-case exponent.
template <class T>
std::string ShortestText(T value) {
    // Handled first because fmt would write "inf" and "nan" for these.
    if (!std::isfinite(value)) return NonFinite(value);
    std::string text = fmt::format("{}", value);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

// Fixed point with `precision` decimals, a half rounded away from zero on the
// number's exact decimal digits (0.125 gives "0.13", 1.005 - really
// 1.00499... - gives "1.00"). A double has at most 1074 decimals, so the
// expansion below is exact.
std::string FixedPoint(double value, int precision) {
    std::string exact = fmt::format("{:.1100f}", std::fabs(value));
    const std::size_t dot = exact.find('.');
    std::string digits = exact.substr(0, dot) + exact.substr(dot + 1, precision);
    // One digit settles the rounding, since a remainder of a half or more starts with 5 or higher.
    // The sign was removed above, so rounding up means away from zero.
    if (exact[dot + 1 + static_cast<std::size_t>(precision)] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        // Every digit was a 9 and is now 0, so the number grows by one place: 9.5 with precision 0
        // turns "9" into "0" and then "10".
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    // Measured after the carry, because the inserted '1' lengthens the whole part.
    const std::size_t whole = digits.size() - static_cast<std::size_t>(precision);
    // The sign follows the input even when the digits round to zero: -0.001 with two decimals
    // gives "-0.00". FloatingDigits, used for patterns, drops it in that case.
    std::string out = std::signbit(value) ? "-" : "";
    out += digits.substr(0, whole);
    if (precision > 0) out += "." + digits.substr(whole);
    return out;
}

std::optional<std::string> FormatFloating(double value, const NumberFormat& format,
                                          const std::string& shortest) {
    // Reached both for an empty format and for one that is neither standard nor a usable pattern.
    if (format.letter == '\0') return shortest;
    if (format.letter == 'D') return std::nullopt;  // whole numbers only
    if (!std::isfinite(value)) return NonFinite(value);
    const std::string fixed = FixedPoint(value, format.precision < 0 ? 2 : format.precision);
    return format.letter == 'N' ? GroupDigits(fixed) : fixed;
}

template <class T>
std::string FormatWhole(T value, const NumberFormat& format) {
    // Working on the decimal text avoids negating the value, which would overflow for the smallest
    // 64-bit integer.
    const std::string plain = fmt::format("{}", value);
    switch (format.letter) {
        case 'D': {
            const bool negative = plain[0] == '-';
            std::string digits = plain.substr(negative ? 1 : 0);
            // The zeros go between sign and digits: -5 with "D3" gives "-005". A plain "D" has
            // precision -1 and adds none, and a longer number is never cut.
            if (format.precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<std::size_t>(format.precision) - digits.size(), '0');
            return (negative ? "-" : "") + digits;
        }
        case 'F':
        case 'N': {
            // A whole number has no fraction to round, so the decimals are just appended zeros:
            // 1234 gives "1,234.00" with "N" and "1,234" with "N0".
            const int precision = format.precision < 0 ? 2 : format.precision;
            std::string fixed = plain;
            if (precision > 0) fixed += "." + std::string(static_cast<std::size_t>(precision), '0');
            return format.letter == 'N' ? GroupDigits(fixed) : fixed;
        }
        default:
            return plain;
    }
}

// ---- Patterns ("#,##0", "00", "0.0#")

struct PatternToken {
    enum Kind { DIGIT, OPTIONAL_DIGIT, COMMA, POINT, TEXT } kind;
    std::string text;  // TEXT only
};

// Placeholders, separators and literal text; false when a quote is not closed.
bool Tokenise(std::string_view format, std::vector<PatternToken>& out) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        switch (c) {
            case '0':
                out.push_back({PatternToken::DIGIT, {}});
                break;
            case '#':
                out.push_back({PatternToken::OPTIONAL_DIGIT, {}});
                break;
            case ',':
                out.push_back({PatternToken::COMMA, {}});
                break;
            case '.':
                out.push_back({PatternToken::POINT, {}});
                break;
            case '\'':
            case '"': {
                const std::size_t close = format.find(c, i + 1);
                if (close == std::string_view::npos) return false;
                out.push_back(
                    {PatternToken::TEXT, std::string(format.substr(i + 1, close - i - 1))});
                // Leaves i on the closing quote; the loop's own increment then steps past it.
                i = close;
                break;
            }
            case '\\':
                // A backslash at the very end has nothing to escape and is dropped.
                if (i + 1 < format.size())
                    out.push_back({PatternToken::TEXT, std::string(1, format[++i])});
                break;
            default:
                // Works byte by byte, so a multi-byte UTF-8 character becomes several TEXT tokens.
                // Their order must be kept for the character to survive.
                out.push_back({PatternToken::TEXT, std::string(1, c)});
                break;
        }
    }
    return true;
}

bool IsPlaceholder(const PatternToken& t) {
    return t.kind == PatternToken::DIGIT || t.kind == PatternToken::OPTIONAL_DIGIT;
}

// A number as the pattern sees it: its whole and fraction digits, rounded to
// what the pattern shows.
struct Digits {
    bool negative = false;
    std::string whole;     // no leading zeros ("" for 0)
    std::string fraction;  // exactly as many as the pattern's fraction placeholders
};

template <class T>
Digits WholeDigits(T value, std::size_t fractionPlaces) {
    Digits d;
    std::string plain = fmt::format("{}", value);
    if (plain[0] == '-') {
        d.negative = true;
        plain.erase(0, 1);
    }
    // Zero has no whole digits, so "#" shows nothing for it while "0" gets its digit from the
    // padding in ApplyPattern.
    d.whole = plain == "0" ? std::string() : plain;
    d.fraction.assign(fractionPlaces, '0');
    return d;
}

Digits FloatingDigits(double value, std::size_t fractionPlaces) {
    Digits d;
    // Rounded without the sign, which is decided below once the rounded digits are known: with
    // "0", -0.4 gives "0" and -0.5 gives "-1".
    const std::string fixed = FixedPoint(std::fabs(value), static_cast<int>(fractionPlaces));
    const std::size_t dot = fixed.find('.');
    d.whole = fixed.substr(0, dot);
    if (dot != std::string::npos) d.fraction = fixed.substr(dot + 1);
    const std::size_t first = d.whole.find_first_not_of('0');
    d.whole = first == std::string::npos ? std::string() : d.whole.substr(first);
    // A number that rounds to zero shows no sign.
    d.negative = std::signbit(value) &&
                 (!d.whole.empty() || d.fraction.find_first_not_of('0') != std::string::npos);
    return d;
}

// Expects digits.fraction to hold as many digits as FractionPlaces counted for the same tokens.
// The whole part is built from right to left, the fraction from left to right.
std::string ApplyPattern(const std::vector<PatternToken>& tokens, Digits digits) {
    // Stays at tokens.size() when there is no point; the whole-part loops then cover all tokens
    // and the fraction loops none.
    std::size_t point = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == PatternToken::POINT) {
            point = i;
            break;
        }
    }
    // Whole part: the placeholders from the first '0' on are always shown.
    std::size_t wholePlaces = 0, firstPlace = point, lastPlace = 0, shownFrom = 0;
    bool zeroSeen = false;
    for (std::size_t i = 0; i < point; ++i) {
        if (!IsPlaceholder(tokens[i])) continue;
        if (firstPlace == point) firstPlace = i;
        lastPlace = i;
        if (tokens[i].kind == PatternToken::DIGIT && !zeroSeen) {
            zeroSeen = true;
            shownFrom = wholePlaces;
        }
        ++wholePlaces;
    }
    // "#,##0" has four whole placeholders with the first '0' at position 3, so at least 1 digit is
    // shown; "0##" has it at position 0, so at least 3 are.
    const std::size_t minWhole = zeroSeen ? wholePlaces - shownFrom : 0;
    bool grouping = false;
    // Only a comma strictly between the first and last whole placeholders turns grouping on.
    for (std::size_t i = firstPlace + 1; wholePlaces > 1 && i < lastPlace; ++i)
        grouping = grouping || tokens[i].kind == PatternToken::COMMA;
    if (digits.whole.size() < minWhole) digits.whole.insert(0, minWhole - digits.whole.size(), '0');

    // Written right to left: each placeholder takes the next digit, the
    // leftmost one all that are left; literals stay where they stand.
    const std::string& whole = digits.whole;
    std::string reversed;
    std::size_t left = whole.size();
    // Counts the digits already written, so for 1234 the comma follows 4, 3 and 2 in the reversed
    // text and the result reads "1,234".
    auto takeDigit = [&] {
        const std::size_t fromRight = whole.size() - left;
        if (grouping && fromRight > 0 && fromRight % 3 == 0) reversed += ',';
        reversed += whole[--left];
    };
    // A pattern such as ".0" has no placeholder to carry the whole digits, so they are written
    // right before the point: 12.5 stays "12.5".
    if (wholePlaces == 0) {
        while (left > 0)
            takeDigit();
    }
    for (std::size_t i = point; i-- > 0;) {
        const PatternToken& t = tokens[i];
        if (IsPlaceholder(t)) {
            // Taking all remaining digits here keeps a number wider than its pattern intact: 123
            // with "00" gives "123", and 5551234 with "000-0000" gives "555-1234".
            if (i == firstPlace) {
                while (left > 0)
                    takeDigit();
            } else if (left > 0) {
                takeDigit();
            }
        } else if (t.kind == PatternToken::COMMA) {
            // Commas between the placeholders only switch grouping on and are not copied. One
            // outside them is literal: 1234 with "#,##0," gives "1,234,".
            if (!grouping || i < firstPlace || i > lastPlace) reversed += ',';
        } else if (t.kind == PatternToken::TEXT) {
            // Appended backwards because the whole text is reversed again below, which also
            // restores the byte order of UTF-8 characters.
            reversed.append(t.text.rbegin(), t.text.rend());
        }
    }
    // The sign precedes literals as well: -5 with "$0" gives "-$5".
    std::string out = digits.negative ? "-" : "";
    out.append(reversed.rbegin(), reversed.rend());

    // Fraction part: the placeholders up to the last '0' are always shown.
    std::size_t minFraction = 0, places = 0;
    for (std::size_t i = point + 1; i < tokens.size(); ++i) {
        if (!IsPlaceholder(tokens[i])) continue;
        ++places;
        if (tokens[i].kind == PatternToken::DIGIT) minFraction = places;
    }
    std::string fraction = digits.fraction;
    // Trailing zeros go only as far as the last '0' placeholder. With "0.0#" the minimum is 1, so
    // 1.5 drops from "50" to "5" and 2 keeps one zero as "2.0".
    while (fraction.size() > minFraction && fraction.back() == '0')
        fraction.pop_back();
    std::size_t next = 0;
    // With no fraction digits left the point goes too: 3 with "0.##" gives "3".
    if (point < tokens.size() && !fraction.empty()) out += '.';
    for (std::size_t i = point + 1; i < tokens.size(); ++i) {
        const PatternToken& t = tokens[i];
        if (IsPlaceholder(t)) {
            if (next < fraction.size()) out += fraction[next++];
        } else if (t.kind == PatternToken::TEXT) {
            out += t.text;
        } else {
            // Points after the first are literal text here, and commas in the fraction never
            // group.
            out += t.kind == PatternToken::COMMA ? ',' : '.';
        }
    }
    return out;
}

// Needed before the digits are made, because rounding depends on it. Placeholders after a second
// point still count, matching the fraction loops of ApplyPattern.
std::size_t FractionPlaces(const std::vector<PatternToken>& tokens) {
    std::size_t places = 0;
    bool afterPoint = false;
    for (const PatternToken& t : tokens) {
        if (t.kind == PatternToken::POINT && !afterPoint) {
            afterPoint = true;
        } else if (afterPoint && IsPlaceholder(t)) {
            ++places;
        }
    }
    return places;
}

// The pattern's text for a number; none when the format is not a pattern.
template <class T>
std::optional<std::string> FormatPattern(T value, std::string_view format) {
    std::vector<PatternToken> tokens;
    if (!Tokenise(format, tokens)) return std::nullopt;
    // A format of literal text alone is refused, so Render falls back to the default form instead
    // of printing text without the number.
    if (std::none_of(tokens.begin(), tokens.end(), IsPlaceholder)) return std::nullopt;
    const std::size_t places = FractionPlaces(tokens);
    if constexpr (std::is_floating_point_v<T>) {
        // Infinity and NaN have no digits to place, so the pattern's literals are left out as
        // well.
        if (!std::isfinite(value)) return NonFinite(value);
        return ApplyPattern(tokens, FloatingDigits(static_cast<double>(value), places));
    } else {
        return ApplyPattern(tokens, WholeDigits(value, places));
    }
}

std::optional<std::string> Render(const FormatArg& arg, std::string_view formatText) {
    NumberFormat format;
    // Runs before the argument's type is looked at, so "N100" is refused even for a text or a
    // flag.
    if (!ParseNumberFormat(formatText, format)) return std::nullopt;
    return std::visit(
        [&](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return std::string(v ? "True" : "False");
            } else {
                // Standard formats win over patterns: "N0" never gets here, while "N0x" does and
                // writes 5 as "N5x".
                if (format.letter == '\0' && !formatText.empty()) {
                    if (auto patterned = FormatPattern(v, formatText)) return patterned;
                }
                if constexpr (std::is_floating_point_v<T>) {
                    // The shortest text is taken from the value in its own type. Widening a float
                    // first would show 0.1f as 0.10000000149011612.
                    return FormatFloating(static_cast<double>(v), format, ShortestText(v));
                } else {
                    return FormatWhole(v, format);
                }
            }
        },
        arg.value());
}

// Length as the formats count it: UTF-16 units.
std::size_t Units(std::string_view text) {
    std::size_t units = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    // Code points above 0xFFFF need a surrogate pair in UTF-16 and count as 2.
    while (p < end)
        units += Utf8::Decode(p, end) > 0xFFFF ? 2 : 1;
    return units;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipSpaces(std::string_view format, std::size_t& i) {
    while (i < format.size() && format[i] == ' ')
        ++i;
}

}  // namespace

std::optional<std::string> FormatComposite(std::string_view format,
                                           std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size());
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        const char c = format[i];
        // Only braces outside an item get here. An item ends at its first '}', so in "{0:0}}" the
        // second one is unmatched and the format is refused.
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }

        // A format item.
        ++i;
        // Spaces are allowed after the index but not before it, so "{ 0}" is refused like "{}".
        if (i >= n || !IsDigit(format[i])) return std::nullopt;
        std::size_t index = 0;
        while (i < n && IsDigit(format[i])) {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            // Checked after every digit, so a long run of digits stops before the index can
            // overflow.
            if (index >= MAX_INDEX) return std::nullopt;
            ++i;
        }
        SkipSpaces(format, i);

        long alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            SkipSpaces(format, i);
            const bool leftAligned = i < n && format[i] == '-';
            if (leftAligned) ++i;
            if (i >= n || !IsDigit(format[i])) return std::nullopt;
            while (i < n && IsDigit(format[i])) {
                alignment = alignment * 10 + (format[i] - '0');
                // Limits the padding one item can ask for and keeps the running value from
                // overflowing.
                if (alignment > MAX_ALIGNMENT) return std::nullopt;
                ++i;
            }
            if (leftAligned) alignment = -alignment;
            SkipSpaces(format, i);
        }

        std::string_view formatText;
        if (i < n && format[i] == ':') {
            const std::size_t from = ++i;
            while (i < n && format[i] != '}') {
                // The scan knows nothing of quotes or backslashes: a brace inside a quoted part of
                // a pattern still ends the item or refuses the format.
                if (format[i] == '{') return std::nullopt;
                ++i;
            }
            formatText = format.substr(from, i - from);
        }
        // Catches an item cut off by the end of the text and stray characters, as in "{0 x}".
        if (i >= n || format[i] != '}') return std::nullopt;
        ++i;

        if (index >= args.size()) return std::nullopt;
        std::optional<std::string> text = Render(args[index], formatText);
        if (!text) return std::nullopt;
        const std::size_t width = static_cast<std::size_t>(std::labs(alignment));
        const std::size_t units = Units(*text);
        // Padding only widens: 42 with "{0,5}" gets three spaces in front, with "{0,-5}" three
        // behind, and a text longer than the width is kept whole.
        if (units < width) {
            const std::string pad(width - units, ' ');
            *text = alignment < 0 ? *text + pad : pad + *text;
        }
        out += *text;
    }
    return out;
}

std::optional<std::string> FormatValue(const FormatArg& arg, std::string_view format) {
    return Render(arg, format);
}

}  // namespace ZBCore::Utils
