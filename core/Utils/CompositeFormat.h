#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ZBCore::Utils {

// One argument of a composite format: a text, a whole number, a floating
// number or a flag, kept as given so each is written in its own default form.
class FormatArg {
public:
    using Value = std::variant<std::string, std::int64_t, std::uint64_t, float, double, bool>;

    FormatArg(const char* text) : m_value(std::string(text ? text : "")) {}
    FormatArg(std::string_view text) : m_value(std::string(text)) {}
    FormatArg(const std::string& text) : m_value(text) {}
    FormatArg(bool flag) : m_value(flag) {}
    template <std::signed_integral T>
    FormatArg(T number) : m_value(static_cast<std::int64_t>(number)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T number)
        : m_value(static_cast<std::uint64_t>(number)) {}
    FormatArg(float number) : m_value(number) {}
    FormatArg(double number) : m_value(number) {}

    const Value& value() const { return m_value; }

private:
    Value m_value;
};

// Composite formatting of localised and editor texts: each item
// "{index[,alignment][:format]}" is replaced by the argument at `index`
// (0 is the first), padded to `alignment` characters (right-aligned, or
// left-aligned when negative); "{{" and "}}" stand for single braces. The
// format of an item is one of FormatValue's.
//
// Returns none when the format is malformed: an unmatched brace, an index
// that is not a number or has no argument, an alignment that is not a number,
// or an item format FormatValue refuses.
// Callers decide what to show then (the game facade shows the text unformatted).
std::optional<std::string> FormatComposite(std::string_view format,
                                           std::span<const FormatArg> args);

// One argument in a numeric format, the texts the game shows for amounts,
// costs and counters:
// - standard formats: N (digit grouping), F (fixed point) and D (least number
//   of digits, whole numbers only), each with an optional precision ("N0",
//   "F2", "D3"; N and F default to 2);
// - patterns: '0' (a digit always shown) and '#' (a digit shown when there is
//   one), ',' between the whole-number placeholders (digit grouping, "#,##0"),
//   the first '.' (the decimal point), text in quotes or after '\' as it is,
//   and any other character as it is ("$#,##0", "00", "0.0#");
// - anything else leaves the argument in its default form.
// Numbers are rounded to the digits shown, a half away from zero, on the
// number's exact decimal digits (0.125 with "F2" gives "0.13"; 1.005, really
// 1.00499..., gives "1.00"). The default forms: texts as they are, whole
// numbers in decimal, floating numbers in their shortest round-trip form ("1.5",
// "1E+20"), flags as "True" or "False". Patterns and standard formats leave a
// text or a flag as it is.
//
// None when D is asked of a floating number or a precision is beyond 99.
std::optional<std::string> FormatValue(const FormatArg& arg, std::string_view format);

}  // namespace ZBCore::Utils
