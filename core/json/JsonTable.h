#pragma once

#include "core/json/JsonValue.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// String-keyed table of JSON values. Members keep insertion order (that order is the wire order
// of the backend codec); setting a key that is already present replaces its value in place.
// Small tables are searched linearly; from LINEAR_LIMIT members on, a hash index makes lookups
// and insertions constant time.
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

    JsonTable() = default;
    JsonTable(std::initializer_list<std::pair<std::string_view, JsonValue>> members);
    JsonTable(const JsonTable& other);
    JsonTable(JsonTable&& other) noexcept = default;
    JsonTable& operator=(const JsonTable& other);
    JsonTable& operator=(JsonTable&& other) noexcept = default;
    ~JsonTable() = default;

    std::size_t Size() const { return m_members.size(); }
    bool Empty() const { return m_members.empty(); }
    void Reserve(std::size_t count) { m_members.reserve(count); }
    void Clear();

    bool Contains(std::string_view key) const { return IndexOf(key) != NOT_FOUND; }
    // The value under `key`, or null when absent.
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);

    // Inserts at the end, or replaces the value of an existing key in place.
    JsonValue& Set(std::string_view key, JsonValue value);
    // Same, taking a key that is already a text value (the decoder's path).
    JsonValue& SetKeyValue(JsonValue&& key, JsonValue&& value);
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
    std::string_view KeyAt(std::size_t index) const { return m_members[index].key.AsString(); }
    const JsonValue& ValueAt(std::size_t index) const { return m_members[index].value; }
    JsonValue& ValueAt(std::size_t index) { return m_members[index].value; }

    iterator begin() { return iterator(m_members.data()); }
    iterator end() { return iterator(m_members.data() + m_members.size()); }
    const_iterator begin() const { return const_iterator(m_members.data()); }
    const_iterator end() const { return const_iterator(m_members.data() + m_members.size()); }

    // Same keys with equal values; member order is ignored.
    bool operator==(const JsonTable& other) const;

private:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    std::size_t IndexOf(std::string_view key) const;
    std::size_t IndexOf(std::string_view key, std::uint32_t hash) const;
    void InsertIntoIndex(std::uint32_t hash, std::size_t memberIndex);
    void RebuildIndex(std::size_t capacity);
    JsonValue& Append(JsonValue&& key, JsonValue&& value, std::uint32_t hash);

    std::vector<Member> m_members;
    // Open-addressed slots: high 32 bits the key's hash, low 32 bits the member index + 1.
    std::unique_ptr<std::uint64_t[]> m_index;
    std::uint32_t m_indexMask = 0;
};
