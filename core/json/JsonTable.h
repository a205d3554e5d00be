#pragma once

#include "core/json/JsonValue.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

// String-keyed table of JSON values. Members keep insertion order (that order is the wire order
// of the backend codec); setting a key that is already present replaces its value in place.
// Small tables are searched linearly; from LINEAR_LIMIT members on, a hash index makes lookups
// and insertions constant time. The table is a single pointer to one block holding the members
// and the index, so it costs one allocation and fits inside a JsonValue.
// As with a vector, adding a key or removing one may move the members: pointers and references
// to values in the table, and to tables and lists nested in them, do not survive it.
class JsonTable {
public:
    static constexpr std::size_t LINEAR_LIMIT = 8;

    // A member as seen through iteration: the key and a reference to the value.
    template <class V>
    struct MemberRef {
        std::string_view key;
        V& value;
    };

    struct Member {
        JsonValue key;  // always a text
        JsonValue value;
    };

    template <class V, class M>
    class Iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = MemberRef<V>;

        Iterator() = default;
        explicit Iterator(M* member) : m_member(member) {}
        MemberRef<V> operator*() const { return {m_member->key.AsString(), m_member->value}; }
        Iterator& operator++() {
            ++m_member;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_member;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_member == other.m_member; }

    private:
        M* m_member = nullptr;
    };

    using iterator = Iterator<JsonValue, Member>;
    using const_iterator = Iterator<const JsonValue, const Member>;

    JsonTable() noexcept = default;
    JsonTable(std::initializer_list<std::pair<std::string_view, JsonValue>> members);
    JsonTable(const JsonTable& other);
    JsonTable(JsonTable&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    JsonTable& operator=(const JsonTable& other);
    JsonTable& operator=(JsonTable&& other) noexcept;
    ~JsonTable() { Release(); }

    std::size_t Size() const { return m_block ? m_block->size : 0; }
    bool Empty() const { return Size() == 0; }
    void Reserve(std::size_t count);
    void Clear() { Release(); }
    // Removes every member but keeps the room made for them, for a table filled again and again.
    void RemoveAll() noexcept;

    bool Contains(std::string_view key) const { return IndexOf(key) != NOT_FOUND; }
    // The value under `key`, or null when absent.
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);

    // Inserts at the end, or replaces the value of an existing key in place.
    JsonValue& Set(std::string_view key, JsonValue value);
    // Same, taking a key that is already a text value.
    JsonValue& SetKeyValue(JsonValue&& key, JsonValue&& value);
    // Sets `count` members from an array of alternating keys (texts) and values, moving them
    // out and leaving every slot empty; later repeats of a key replace the earlier value in
    // place (the decoder's path).
    void MoveAppendMembers(JsonValue* keysAndValues, std::size_t count);
    // The value under `key`, inserting null at the end when absent.
    JsonValue& operator[](std::string_view key);
    // Removes `key` keeping the order of the rest; false when absent.
    bool Remove(std::string_view key);

    // Typed getters: the default when the key is absent or holds another kind.
    bool GetBool(std::string_view key, bool def = false) const;
    std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
    std::int64_t GetLong(std::string_view key, std::int64_t def = 0) const;
    double GetDouble(std::string_view key, double def = 0.0) const;
    std::string_view GetString(std::string_view key, std::string_view def = {}) const;
    const JsonTable* GetTable(std::string_view key) const;
    JsonTable* GetTable(std::string_view key);
    const JsonList* GetList(std::string_view key) const;
    JsonList* GetList(std::string_view key);

    // Member at a position of the insertion order.
    std::string_view KeyAt(std::size_t index) const { return Members()[index].key.AsString(); }
    const JsonValue& ValueAt(std::size_t index) const { return Members()[index].value; }
    JsonValue& ValueAt(std::size_t index) { return Members()[index].value; }

    iterator begin() { return iterator(Members()); }
    iterator end() { return iterator(Members() + Size()); }
    const_iterator begin() const { return const_iterator(Members()); }
    const_iterator end() const { return const_iterator(Members() + Size()); }

    // Same keys with equal values; member order is ignored.
    bool operator==(const JsonTable& other) const;

private:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    // Followed in memory by `capacity` members and, when indexMask is not 0, indexMask + 1
    // open-addressed index slots, each the member index + 1 (0: empty).
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
        std::uint32_t indexMask;
        std::uint32_t reserved;
    };

    Member* Members() const { return m_block ? reinterpret_cast<Member*>(m_block + 1) : nullptr; }
    std::uint32_t* Index() const {
        return reinterpret_cast<std::uint32_t*>(Members() + m_block->capacity);
    }
    bool HasIndex() const { return m_block && m_block->indexMask != 0; }

    std::size_t IndexOf(std::string_view key) const;
    std::size_t IndexOf(std::string_view key, std::uint32_t hash) const;
    std::size_t IndexOf(const JsonValue& key, std::uint32_t hash) const;
    static std::uint32_t HashOf(const JsonValue& key);
    void InsertIntoIndex(std::uint32_t hash, std::size_t memberIndex);
    void RebuildIndex();
    void Grow(std::size_t minimum);
    JsonValue& Append(JsonValue&& key, JsonValue&& value, std::uint32_t hash, bool hashed);
    void Release() noexcept;

    Block* m_block = nullptr;
};

// Defined here, where the container is complete.
inline const JsonTable* JsonValue::AsTable() const {
    return IsTable() ? std::launder(reinterpret_cast<const JsonTable*>(m_data)) : nullptr;
}
inline JsonTable* JsonValue::AsTable() {
    return IsTable() ? std::launder(reinterpret_cast<JsonTable*>(m_data)) : nullptr;
}
