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
// left-aligned when negative); "{{" and "}}" stand for single braces. Numbers
// take the formats N (digit grouping), F (fixed point; a half is rounded away
// from zero) and D (least number of digits, whole numbers only), each with an
// optional precision ("N0", "F2", "D3"; N and F default to 2); other format
// texts leave the argument in its default form (texts as they are, whole
// numbers in decimal, floating numbers in their shortest exact form, flags as
// "True" or "False").
//
// Returns none when the format is malformed: an unmatched brace, an index
// that is not a number or has no argument, an alignment that is not a number,
// D asked of a floating number.
// Callers decide what to show then (the game facade shows the text unformatted).
std::optional<std::string> FormatComposite(std::string_view format,
                                           std::span<const FormatArg> args);

}  // namespace ZBCore::Utils
