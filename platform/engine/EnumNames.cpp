/*
 * Looks names and values up by scanning the entries in table order, matching case exactly.
 */
#include "platform/engine/EnumNames.h"

namespace Engine {

std::optional<std::int64_t> EnumTable::ValueOf(std::string_view name) const {
    for (const Entry& e : m_entries) {
        if (e.name == name) return e.value;
    }
    return std::nullopt;
}

const std::string* EnumTable::NameOf(std::int64_t value) const {
    // The first match wins: with {"A", 1} and {"B", 1}, value 1 gives "A".
    for (const Entry& e : m_entries) {
        if (e.value == value) return &e.name;
    }
    return nullptr;
}

std::string EnumTable::List() const {
    std::string list;
    for (const Entry& e : m_entries) {
        if (!list.empty()) list += ", ";
        list += e.name;
    }
    return list;
}

}  // namespace Engine
