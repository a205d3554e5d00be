#pragma once

#include "core/json/JsonValue.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Ordered list of JSON values. A single pointer to one block holding the size, the capacity and
// the items, so a list costs one allocation and fits inside a JsonValue.
// Adding or removing items may move them: pointers and references into the list do not survive
// it. Note: JsonList{other} makes a list holding `other`; copy with JsonList(other) or `= other`.
class JsonList {
public:
    using iterator = JsonValue*;
    using const_iterator = const JsonValue*;

    JsonList() noexcept = default;
    JsonList(std::initializer_list<JsonValue> items);
    JsonList(const JsonList& other);
    JsonList(JsonList&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    JsonList& operator=(const JsonList& other);
    JsonList& operator=(JsonList&& other) noexcept;
    ~JsonList() { Release(); }

    std::size_t Size() const { return m_block ? m_block->size : 0; }
    bool Empty() const { return Size() == 0; }
    std::size_t Capacity() const { return m_block ? m_block->capacity : 0; }
    void Reserve(std::size_t count);
    void Clear() { Release(); }
    // Removes every item but keeps the room made for them, for a list filled again and again.
    void RemoveAll() noexcept;

    JsonValue& Add(JsonValue value);
    // Moves `count` values from `first` onwards to the end of the list (the decoder's path).
    void MoveAppend(JsonValue* first, std::size_t count);
    void RemoveAt(std::size_t index);

    const JsonValue& operator[](std::size_t index) const { return Items()[index]; }
    JsonValue& operator[](std::size_t index) { return Items()[index]; }

    iterator begin() { return Items(); }
    iterator end() { return Items() + Size(); }
    const_iterator begin() const { return Items(); }
    const_iterator end() const { return Items() + Size(); }

    bool operator==(const JsonList& other) const;

private:
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
    };

    JsonValue* Items() const {
        return m_block ? reinterpret_cast<JsonValue*>(m_block + 1) : nullptr;
    }
    void Release() noexcept;
    void Grow(std::size_t minimum);

    Block* m_block = nullptr;
};

// Defined here, where the container is complete.
inline const JsonList* JsonValue::AsList() const {
    return IsList() ? std::launder(reinterpret_cast<const JsonList*>(m_data)) : nullptr;
}
inline JsonList* JsonValue::AsList() {
    return IsList() ? std::launder(reinterpret_cast<JsonList*>(m_data)) : nullptr;
}
