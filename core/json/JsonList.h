#pragma once

#include "core/json/JsonValue.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

// Ordered list of JSON values.
class JsonList {
public:
    using iterator = std::vector<JsonValue>::iterator;
    using const_iterator = std::vector<JsonValue>::const_iterator;

    JsonList() = default;
    JsonList(std::initializer_list<JsonValue> items) : m_items(items) {}
    explicit JsonList(std::vector<JsonValue> items) : m_items(std::move(items)) {}

    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    void Reserve(std::size_t count) { m_items.reserve(count); }
    void Clear() { m_items.clear(); }

    JsonValue& Add(JsonValue value) { return m_items.emplace_back(std::move(value)); }
    void RemoveAt(std::size_t index) {
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    }

    const JsonValue& operator[](std::size_t index) const { return m_items[index]; }
    JsonValue& operator[](std::size_t index) { return m_items[index]; }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    std::vector<JsonValue>& Items() { return m_items; }
    const std::vector<JsonValue>& Items() const { return m_items; }

    bool operator==(const JsonList& other) const { return m_items == other.m_items; }

private:
    std::vector<JsonValue> m_items;
};
