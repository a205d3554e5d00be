#include "core/json/JsonTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Keys are short; a few multiply-xorshift rounds over 8-byte words are plenty.
std::uint32_t HashKey(std::string_view key) {
    const char* p = key.data();
    std::size_t n = key.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xff51afd7ed558ccdull);
    while (n >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < n; ++i)
            word |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        h = (h ^ word) * 0x94d049bb133111ebull;
        h ^= h >> 29;
    }
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

std::size_t IndexCapacityFor(std::size_t members) {
    std::size_t capacity = 16;
    while (capacity < members * 2)
        capacity *= 2;
    return capacity;
}

}  // namespace

JsonTable::JsonTable(std::initializer_list<std::pair<std::string_view, JsonValue>> members) {
    m_members.reserve(members.size());
    for (const auto& [key, value] : members)
        Set(key, value);
}

JsonTable::JsonTable(const JsonTable& other) : m_members(other.m_members) {
    if (other.m_index) {
        const std::size_t capacity = static_cast<std::size_t>(other.m_indexMask) + 1;
        m_index = std::make_unique<std::uint64_t[]>(capacity);
        std::memcpy(m_index.get(), other.m_index.get(), capacity * sizeof(std::uint64_t));
        m_indexMask = other.m_indexMask;
    }
}

JsonTable& JsonTable::operator=(const JsonTable& other) {
    if (this != &other) {
        JsonTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void JsonTable::Clear() {
    m_members.clear();
    m_index.reset();
    m_indexMask = 0;
}

std::size_t JsonTable::IndexOf(std::string_view key) const {
    if (!m_index) {
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (m_members[i].key.AsString() == key) return i;
        }
        return NOT_FOUND;
    }
    return IndexOf(key, HashKey(key));
}

std::size_t JsonTable::IndexOf(std::string_view key, std::uint32_t hash) const {
    std::size_t slot = hash & m_indexMask;
    for (;;) {
        const std::uint64_t entry = m_index[slot];
        if (entry == 0) return NOT_FOUND;
        if (static_cast<std::uint32_t>(entry >> 32) == hash) {
            const std::size_t member = static_cast<std::uint32_t>(entry) - 1;
            if (m_members[member].key.AsString() == key) return member;
        }
        slot = (slot + 1) & m_indexMask;
    }
}

void JsonTable::InsertIntoIndex(std::uint32_t hash, std::size_t memberIndex) {
    std::size_t slot = hash & m_indexMask;
    while (m_index[slot] != 0)
        slot = (slot + 1) & m_indexMask;
    m_index[slot] =
        (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint64_t>(memberIndex + 1);
}

void JsonTable::RebuildIndex(std::size_t capacity) {
    m_index = std::make_unique<std::uint64_t[]>(capacity);  // zeroed
    m_indexMask = static_cast<std::uint32_t>(capacity - 1);
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        InsertIntoIndex(HashKey(m_members[i].key.AsString()), i);
    }
}

JsonValue& JsonTable::Append(JsonValue&& key, JsonValue&& value, std::uint32_t hash) {
    Member& member = m_members.emplace_back(Member{std::move(key), std::move(value)});
    const std::size_t count = m_members.size();
    if (m_index) {
        if (count * 2 > static_cast<std::size_t>(m_indexMask) + 1) {
            RebuildIndex(IndexCapacityFor(count));
        } else {
            InsertIntoIndex(hash, count - 1);
        }
    } else if (count > LINEAR_LIMIT) {
        RebuildIndex(IndexCapacityFor(std::max(count, m_members.capacity())));
    }
    return member.value;
}

const JsonValue* JsonTable::Find(std::string_view key) const {
    const std::size_t index = IndexOf(key);
    return index == NOT_FOUND ? nullptr : &m_members[index].value;
}

JsonValue* JsonTable::Find(std::string_view key) {
    const std::size_t index = IndexOf(key);
    return index == NOT_FOUND ? nullptr : &m_members[index].value;
}

JsonValue& JsonTable::Set(std::string_view key, JsonValue value) {
    if (!m_index) {
        const std::size_t index = IndexOf(key);
        if (index != NOT_FOUND) return m_members[index].value = std::move(value);
        return Append(JsonValue(key), std::move(value), 0);
    }
    const std::uint32_t hash = HashKey(key);
    const std::size_t index = IndexOf(key, hash);
    if (index != NOT_FOUND) return m_members[index].value = std::move(value);
    return Append(JsonValue(key), std::move(value), hash);
}

JsonValue& JsonTable::SetKeyValue(JsonValue&& key, JsonValue&& value) {
    const std::string_view text = key.AsString();
    if (!m_index) {
        const std::size_t index = IndexOf(text);
        if (index != NOT_FOUND) return m_members[index].value = std::move(value);
        return Append(std::move(key), std::move(value), 0);
    }
    const std::uint32_t hash = HashKey(text);
    const std::size_t index = IndexOf(text, hash);
    if (index != NOT_FOUND) return m_members[index].value = std::move(value);
    return Append(std::move(key), std::move(value), hash);
}

JsonValue& JsonTable::operator[](std::string_view key) {
    if (JsonValue* found = Find(key)) return *found;
    return Set(key, JsonValue());
}

bool JsonTable::Remove(std::string_view key) {
    const std::size_t index = IndexOf(key);
    if (index == NOT_FOUND) return false;
    m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_members.size() <= LINEAR_LIMIT) {
        m_index.reset();
        m_indexMask = 0;
    } else if (m_index) {
        RebuildIndex(static_cast<std::size_t>(m_indexMask) + 1);
    }
    return true;
}

bool JsonTable::GetBool(std::string_view key, bool def) const {
    const JsonValue* value = Find(key);
    return value ? value->GetBool(def) : def;
}

std::int32_t JsonTable::GetInt(std::string_view key, std::int32_t def) const {
    const JsonValue* value = Find(key);
    return value ? value->GetInt(def) : def;
}

std::int64_t JsonTable::GetLong(std::string_view key, std::int64_t def) const {
    const JsonValue* value = Find(key);
    return value ? value->GetLong(def) : def;
}

double JsonTable::GetDouble(std::string_view key, double def) const {
    const JsonValue* value = Find(key);
    return value ? value->GetDouble(def) : def;
}

std::string_view JsonTable::GetString(std::string_view key, std::string_view def) const {
    const JsonValue* value = Find(key);
    return value ? value->GetString(def) : def;
}

const JsonTable* JsonTable::GetTable(std::string_view key) const {
    const JsonValue* value = Find(key);
    return value ? value->AsTable() : nullptr;
}

JsonTable* JsonTable::GetTable(std::string_view key) {
    JsonValue* value = Find(key);
    return value ? value->AsTable() : nullptr;
}

const JsonList* JsonTable::GetList(std::string_view key) const {
    const JsonValue* value = Find(key);
    return value ? value->AsList() : nullptr;
}

JsonList* JsonTable::GetList(std::string_view key) {
    JsonValue* value = Find(key);
    return value ? value->AsList() : nullptr;
}

bool JsonTable::operator==(const JsonTable& other) const {
    if (m_members.size() != other.m_members.size()) return false;
    for (const Member& member : m_members) {
        const JsonValue* theirs = other.Find(member.key.AsString());
        if (!theirs || !(*theirs == member.value)) return false;
    }
    return true;
}
