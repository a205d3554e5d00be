/*
 * Manages the single heap block behind a list of JSON values: a size and capacity header, then the
 * items, built by placement new in raw memory. Additions call Grow when room runs out, which moves
 * the items to a new block and frees the old one. Slots below the size hold constructed values;
 * those above it are raw memory.
 */
#include "core/json/JsonList.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

JsonList::JsonList(std::initializer_list<JsonValue> items) {
    Reserve(items.size());
    for (const JsonValue& item : items)
        Add(item);
}

JsonList::JsonList(const JsonList& other) {
    // An empty source costs no allocation, even when it has spare capacity.
    if (other.Empty()) return;
    Reserve(other.Size());
    JsonValue* items = Items();
    for (std::size_t i = 0; i < other.Size(); ++i) {
        new (items + i) JsonValue(other[i]);
        ++m_block->size;
    }
}

JsonList& JsonList::operator=(const JsonList& other) {
    if (this != &other) {
        // The copy is complete before the old items are released, so `other` may even be a list
        // nested inside this one.
        JsonList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JsonList& JsonList::operator=(JsonList&& other) noexcept {
    if (this != &other) {
        Release();
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

void JsonList::Release() noexcept {
    if (!m_block) return;
    JsonValue* items = Items();
    for (std::uint32_t i = 0; i < m_block->size; ++i)
        items[i].~JsonValue();
    ::operator delete(m_block);
    // Null makes a second Release, such as the destructor's after Clear, do nothing.
    m_block = nullptr;
}

void JsonList::RemoveAll() noexcept {
    if (!m_block) return;
    JsonValue* items = Items();
    for (std::uint32_t i = 0; i < m_block->size; ++i)
        items[i].~JsonValue();
    m_block->size = 0;
}

void JsonList::Grow(std::size_t minimum) {
    if (minimum > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("JsonList too long");
    }
    // At least 4 items, and at least double the old room. From a capacity of 4, Grow(5) gives 8
    // and Grow(20) gives 20.
    const std::size_t capacity =
        std::max<std::size_t>(minimum, std::max<std::size_t>(4, Capacity() * 2));
    auto* block = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(JsonValue)));
    block->size = 0;
    // Doubling can pass the 32-bit limit even when the minimum fits, so the recorded capacity is
    // capped.
    block->capacity = static_cast<std::uint32_t>(
        std::min<std::size_t>(capacity, std::numeric_limits<std::uint32_t>::max()));
    if (m_block) {
        JsonValue* from = Items();
        auto* to = reinterpret_cast<JsonValue*>(block + 1);
        // Moved-from values hold nothing, so the old block is freed without destroying them.
        for (std::uint32_t i = 0; i < m_block->size; ++i)
            new (to + i) JsonValue(std::move(from[i]));
        block->size = m_block->size;
        ::operator delete(m_block);
    }
    m_block = block;
}

void JsonList::Reserve(std::size_t count) {
    if (count > Capacity()) Grow(count);
}

// Taken by value, so adding one of the list's own items works: the copy exists before Grow frees
// the old block.
JsonValue& JsonList::Add(JsonValue value) {
    if (Size() == Capacity()) Grow(Size() + 1);
    JsonValue* slot = new (Items() + m_block->size) JsonValue(std::move(value));
    ++m_block->size;
    return *slot;
}

// The sources are left moved-from, not destroyed; dropping them is the caller's task. They must
// not lie in this list, since Grow may free its block.
void JsonList::MoveAppend(JsonValue* first, std::size_t count) {
    if (count == 0) return;
    if (Size() + count > Capacity()) {
        if (!m_block) {
            Grow(count);  // exact, the common case
        } else {
            Grow(Size() + count);
        }
    }
    // Read only after Grow, which may have replaced the block.
    JsonValue* to = Items() + m_block->size;
    for (std::size_t i = 0; i < count; ++i)
        new (to + i) JsonValue(std::move(first[i]));
    m_block->size += static_cast<std::uint32_t>(count);
}

// Keeps the order by shifting later items down: removing index 1 of [a, b, c] leaves [a, c]. The
// index must be below Size(); it is not checked.
void JsonList::RemoveAt(std::size_t index) {
    JsonValue* items = Items();
    const std::size_t size = Size();
    for (std::size_t i = index; i + 1 < size; ++i)
        items[i] = std::move(items[i + 1]);
    items[size - 1].~JsonValue();
    --m_block->size;
}

bool JsonList::operator==(const JsonList& other) const {
    // Needed before std::equal, which takes no end for the second range.
    if (Size() != other.Size()) return false;
    return std::equal(begin(), end(), other.begin());
}
