#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

// The names files give an enumeration's values ("MiddleCenter", "Filled"), so
// that a field reads as a word rather than a number. Every enumeration that is
// a field of a registered type has one (FieldCodec refuses to compile without
// it). Specialise beside the registration that uses it:
//
//     template <>
//     struct Engine::EnumNames<Engine::UI::Image::Type> {
//         using E = Engine::UI::Image::Type;
//         static constexpr EnumName<E> NAMES[] = {
//             {"Simple", E::Simple}, {"Sliced", E::Sliced}, ...};
//     };
//
// A value may have more than one name (the first is the one written); every
// name stands for one value.
template <class E>
struct EnumName {
    std::string_view name;
    E value;
};

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::NAMES;
};

// One enumeration's names without its type: what a field binding keeps, so
// that tools and tests can tell an enumeration field from a number field.
class EnumTable {
public:
    struct Entry {
        std::string name;
        std::int64_t value = 0;
    };

    explicit EnumTable(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    std::optional<std::int64_t> ValueOf(std::string_view name) const;
    // The first name of the value, or null when the value has none.
    const std::string* NameOf(std::int64_t value) const;
    // "Simple, Sliced, Tiled, Filled", for log lines.
    std::string List() const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

template <NamedEnum E>
const EnumTable& EnumTableOf() {
    static const EnumTable table = [] {
        std::vector<EnumTable::Entry> entries;
        for (const auto& n : EnumNames<E>::NAMES)
            entries.push_back({std::string(n.name), static_cast<std::int64_t>(n.value)});
        return EnumTable(std::move(entries));
    }();
    return table;
}

// The first name of a value, or "" when it has none (a value outside the table).
template <NamedEnum E>
std::string_view EnumToName(E value) {
    const std::string* name = EnumTableOf<E>().NameOf(static_cast<std::int64_t>(value));
    return name ? std::string_view(*name) : std::string_view();
}

}  // namespace Engine
