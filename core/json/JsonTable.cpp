/*
 * Keeps JSON members in insertion order and finds them by key. One allocation holds the header,
 * the member array and, for capacities above LINEAR_LIMIT, a hash index with linear probing;
 * smaller tables are scanned. An index slot holds a member's position plus one, 0 meaning free, so
 * code that moves or destroys members must bring the index back in line. Growth replaces the whole
 * block, so pointers and references to values do not survive it.
 */
#include "core/json/JsonTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// 64x64 -> 128-bit multiply folded to 64 bits: a strong, cheap mixer.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(a ^ 0xa0761d6478bd642full) * (b ^ 0xe7037ed1a0b428dbull);
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t Load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// Texts past the inline limit (15 bytes or more): 8-byte words, the last one overlapping.
std::uint32_t HashLongText(std::string_view text) {
    // Needs at least 8 bytes, as the final load starts 8 before the end. With 15 bytes the loop
    // takes bytes 0 to 7 and the final load bytes 7 to 14; with 16 the two just meet.
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = Mix(n, 0x8ebc6af09c88c6e3ull);
    while (n > 8) {
        h = Mix(h ^ Load64(p), 0x589965cc75374cc3ull);
        p += 8;
        n -= 8;
    }
    h = Mix(h ^ Load64(text.data() + text.size() - 8), 0x1d8e4e27c47d124full);
    return static_cast<std::uint32_t>(h);
}

// Short texts hash their two inline words: the bytes zero-padded to 14, then the length.
inline std::uint32_t HashInlineWords(std::uint64_t low, std::uint64_t high) {
    return static_cast<std::uint32_t>(Mix(low, high));
}

// Must agree with HashOf for the same text, since lookups hash a string_view and RebuildIndex
// hashes the stored key. For "ab" the buffer holds both letters, zeros, a 2 in byte 14 and a zero
// in byte 15.
std::uint32_t HashKey(std::string_view key) {
    if (key.size() > JsonValue::INLINE_CAPACITY) return HashLongText(key);
    char words[16] = {};
    if (!key.empty()) std::memcpy(words, key.data(), key.size());
    words[JsonValue::INLINE_CAPACITY] = static_cast<char>(key.size());
    return HashInlineWords(Load64(words), Load64(words + 8));
}

// Index slots for a block of `capacity` members: none for small tables, otherwise a power of
// two at least twice the capacity, so the load factor stays at or below one half.
std::size_t IndexSlotsFor(std::size_t capacity) {
    if (capacity <= JsonTable::LINEAR_LIMIT) return 0;
    // A capacity of 20, if past the limit, needs 40 slots and gets 64. A power of two lets a mask
    // pick the slot, and the free half guarantees that a probe for an absent key ends.
    std::size_t slots = 16;
    while (slots < capacity * 2)
        slots *= 2;
    return slots;
}

}  // namespace

// Matches HashKey only while texts of up to INLINE_CAPACITY bytes are held inline. The mask clears
// the value's last byte, which is not text and which HashKey leaves zero.
std::uint32_t JsonTable::HashOf(const JsonValue& key) {
    if (key.StrLen() == JsonValue::HEAP_STRING) return HashLongText(key.AsString());
    // Bytes 0..14 of the value: the text, its zero padding and its length.
    return HashInlineWords(key.LoadAt<std::uint64_t>(0),
                           key.LoadAt<std::uint64_t>(8) & 0x00FFFFFFFFFFFFFFull);
}

JsonTable::JsonTable(std::initializer_list<std::pair<std::string_view, JsonValue>> members) {
    Reserve(members.size());
    for (const auto& [key, value] : members)
        Set(key, value);
}

JsonTable::JsonTable(const JsonTable& other) {
    if (other.Empty()) return;
    // Sized to the members, not to the source's capacity, so the copy may lack an index where the
    // source has one.
    Reserve(other.Size());
    const Member* from = other.Members();
    Member* to = Members();
    for (std::size_t i = 0; i < other.Size(); ++i) {
        new (to + i) Member{from[i].key, from[i].value};
        ++m_block->size;
    }
    if (HasIndex()) RebuildIndex();
}

JsonTable& JsonTable::operator=(const JsonTable& other) {
    if (this != &other) {
        // Copying before the old block is released leaves this table unchanged if the copy throws,
        // and lets other be a table nested inside this one.
        JsonTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

JsonTable& JsonTable::operator=(JsonTable&& other) noexcept {
    if (this != &other) {
        Release();
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

void JsonTable::Release() noexcept {
    if (!m_block) return;
    Member* members = Members();
    for (std::uint32_t i = 0; i < m_block->size; ++i)
        members[i].~Member();
    ::operator delete(m_block);
    m_block = nullptr;
}

// Keeps the block and its capacity for refilling. The slots must be cleared, or old entries would
// lead lookups to destroyed members.
void JsonTable::RemoveAll() noexcept {
    if (!m_block) return;
    Member* members = Members();
    for (std::uint32_t i = 0; i < m_block->size; ++i)
        members[i].~Member();
    m_block->size = 0;
    if (HasIndex()) {
        std::memset(Index(), 0,
                    (static_cast<std::size_t>(m_block->indexMask) + 1) * sizeof(std::uint32_t));
    }
}

void JsonTable::Grow(std::size_t minimum) {
    // Sizes and positions are stored in 32 bits; a request above 2147483647 members throws before
    // anything is changed.
    if (minimum > std::numeric_limits<std::uint32_t>::max() / 2) {
        throw std::length_error("JsonTable too large");
    }
    const std::size_t oldCapacity = m_block ? m_block->capacity : 0;
    // Single appends see capacities 4, 8, 16 and so on, while a request for 100 on a block of 8
    // gets exactly 100.
    const std::size_t capacity = std::max(minimum, std::max<std::size_t>(4, oldCapacity * 2));
    const std::size_t slots = IndexSlotsFor(capacity);
    auto* block = static_cast<Block*>(
        ::operator new(sizeof(Block) + capacity * sizeof(Member) + slots * sizeof(std::uint32_t)));
    block->size = 0;
    block->capacity = static_cast<std::uint32_t>(capacity);
    block->indexMask = slots == 0 ? 0 : static_cast<std::uint32_t>(slots - 1);
    block->reserved = 0;
    auto* to = reinterpret_cast<Member*>(block + 1);
    if (slots != 0) {
        std::memset(reinterpret_cast<std::uint32_t*>(to + capacity), 0,
                    slots * sizeof(std::uint32_t));
    }
    if (m_block) {
        Member* from = Members();
        // Moved-from members hold nothing, so the old block is freed without destroying them.
        for (std::uint32_t i = 0; i < m_block->size; ++i)
            new (to + i) Member(std::move(from[i]));
        block->size = m_block->size;
        ::operator delete(m_block);
    }
    m_block = block;
    // Old slots cannot be carried over: a new mask can send the same hash elsewhere, and a table
    // just past LINEAR_LIMIT had none.
    if (slots != 0 && m_block->size != 0) RebuildIndex();
}

void JsonTable::Reserve(std::size_t count) {
    if (count > (m_block ? m_block->capacity : 0)) Grow(count);
}

std::size_t JsonTable::IndexOf(std::string_view key) const {
    if (!HasIndex()) {
        const Member* members = Members();
        const std::size_t size = Size();
        if (key.size() <= JsonValue::INLINE_CAPACITY) {
            // Short keys compare as two words against an inline probe.
            const JsonValue probe(key);
            for (std::size_t i = 0; i < size; ++i) {
                if (members[i].key.TextEquals(probe)) return i;
            }
            return NOT_FOUND;
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (members[i].key.AsString() == key) return i;
        }
        return NOT_FOUND;
    }
    return IndexOf(key, HashKey(key));
}

// Needs an index and a hash equal to HashKey(key). The probe steps from hash & mask until it meets
// the key or a free slot: with 64 slots, hash 0x7F starts at slot 63 and continues at 0. A free
// slot proves absence, because insertion would have used it.
std::size_t JsonTable::IndexOf(std::string_view key, std::uint32_t hash) const {
    if (key.size() <= JsonValue::INLINE_CAPACITY) return IndexOf(JsonValue(key), hash);
    const std::uint32_t* index = Index();
    const Member* members = Members();
    const std::uint32_t mask = m_block->indexMask;
    std::size_t slot = hash & mask;
    for (;;) {
        const std::uint32_t entry = index[slot];
        if (entry == 0) return NOT_FOUND;
        if (members[entry - 1].key.AsString() == key) return entry - 1;
        slot = (slot + 1) & mask;
    }
}

std::size_t JsonTable::IndexOf(const JsonValue& key, std::uint32_t hash) const {
    const std::uint32_t* index = Index();
    const Member* members = Members();
    const std::uint32_t mask = m_block->indexMask;
    std::size_t slot = hash & mask;
    for (;;) {
        const std::uint32_t entry = index[slot];
        if (entry == 0) return NOT_FOUND;
        if (members[entry - 1].key.TextEquals(key)) return entry - 1;
        slot = (slot + 1) & mask;
    }
}

// The key must not be indexed yet: keys are not compared here, so a duplicate would take a second
// slot.
void JsonTable::InsertIntoIndex(std::uint32_t hash, std::size_t memberIndex) {
    std::uint32_t* index = Index();
    const std::uint32_t mask = m_block->indexMask;
    std::size_t slot = hash & mask;
    while (index[slot] != 0)
        slot = (slot + 1) & mask;
    index[slot] = static_cast<std::uint32_t>(memberIndex + 1);
}

void JsonTable::RebuildIndex() {
    std::memset(Index(), 0,
                (static_cast<std::size_t>(m_block->indexMask) + 1) * sizeof(std::uint32_t));
    const Member* members = Members();
    for (std::size_t i = 0; i < m_block->size; ++i) {
        InsertIntoIndex(HashOf(members[i].key), i);
    }
}

// The caller must have found the key absent. Tables without an index pass hashed as false; if Grow
// then creates one, the hash is worked out from the key.
JsonValue& JsonTable::Append(JsonValue&& key, JsonValue&& value, std::uint32_t hash, bool hashed) {
    if (Size() == (m_block ? m_block->capacity : 0)) {
        Grow(Size() + 1);
        hashed = hashed && HasIndex();
    }
    const std::size_t position = m_block->size;
    Member* member = new (Members() + position) Member{std::move(key), std::move(value)};
    ++m_block->size;
    if (HasIndex()) {
        // Grow indexed only the earlier members, so the new one is added here. Its hash comes from
        // member->key because key has been moved from.
        InsertIntoIndex(hashed ? hash : HashOf(member->key), position);
    }
    return member->value;
}

const JsonValue* JsonTable::Find(std::string_view key) const {
    const std::size_t index = IndexOf(key);
    return index == NOT_FOUND ? nullptr : &Members()[index].value;
}

JsonValue* JsonTable::Find(std::string_view key) {
    const std::size_t index = IndexOf(key);
    return index == NOT_FOUND ? nullptr : &Members()[index].value;
}

// An existing key keeps its place and gets the new value; a new key goes to the end. With an
// index, one hash serves both lookup and insertion.
JsonValue& JsonTable::Set(std::string_view key, JsonValue value) {
    if (!HasIndex()) {
        const std::size_t index = IndexOf(key);
        if (index != NOT_FOUND) return Members()[index].value = std::move(value);
        return Append(JsonValue(key), std::move(value), 0, false);
    }
    const std::uint32_t hash = HashKey(key);
    const std::size_t index = IndexOf(key, hash);
    if (index != NOT_FOUND) return Members()[index].value = std::move(value);
    return Append(JsonValue(key), std::move(value), hash, true);
}

// The caller's key is moved from only when it is appended; if its text is already present, it
// stays as it was.
JsonValue& JsonTable::SetKeyValue(JsonValue&& key, JsonValue&& value) {
    const std::string_view text = key.AsString();
    if (!HasIndex()) {
        const std::size_t index = IndexOf(text);
        if (index != NOT_FOUND) return Members()[index].value = std::move(value);
        return Append(std::move(key), std::move(value), 0, false);
    }
    const std::uint32_t hash = HashOf(key);
    const std::size_t index = IndexOf(key, hash);
    if (index != NOT_FOUND) return Members()[index].value = std::move(value);
    return Append(std::move(key), std::move(value), hash, true);
}

// Takes count pairs, key at 2i and value at 2i + 1. Keys a, b, a with values 1, 2, 3 on an empty
// table give a = 3, then b = 2.
void JsonTable::MoveAppendMembers(JsonValue* keysAndValues, std::size_t count) {
    if (count == 0) return;
    // Reserving for the case without duplicates keeps the block, and so members, in place through
    // either loop. It can also create the index, so HasIndex is asked afterwards.
    Reserve(Size() + count);
    Member* members = Members();
    std::size_t size = m_block->size;
    if (!HasIndex()) {
        for (std::size_t i = 0; i < count; ++i) {
            JsonValue& key = keysAndValues[2 * i];
            JsonValue& value = keysAndValues[2 * i + 1];
            std::size_t found = NOT_FOUND;
            for (std::size_t j = 0; j < size; ++j) {
                if (members[j].key.TextEquals(key)) {
                    found = j;
                    break;
                }
            }
            if (found != NOT_FOUND) {
                members[found].value = std::move(value);
                key = JsonValue();  // the caller drops the slots without destroying them
                continue;
            }
            new (members + size) Member{std::move(key), std::move(value)};
            m_block->size = static_cast<std::uint32_t>(++size);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        JsonValue& key = keysAndValues[2 * i];
        JsonValue& value = keysAndValues[2 * i + 1];
        const std::uint32_t hash = HashOf(key);
        const std::size_t found = IndexOf(key, hash);
        if (found != NOT_FOUND) {
            members[found].value = std::move(value);
            key = JsonValue();
            continue;
        }
        new (members + size) Member{std::move(key), std::move(value)};
        m_block->size = static_cast<std::uint32_t>(size + 1);
        InsertIntoIndex(hash, size);
        ++size;
    }
}

// A missing key is added with a null value, so even a read through this operator can grow the
// table.
JsonValue& JsonTable::operator[](std::string_view key) {
    if (JsonValue* found = Find(key)) return *found;
    return Set(key, JsonValue());
}

bool JsonTable::Remove(std::string_view key) {
    const std::size_t index = IndexOf(key);
    if (index == NOT_FOUND) return false;
    Member* members = Members();
    const std::size_t size = m_block->size;
    // Shifting keeps the order, at a cost that rises with the number of members after the removed
    // one.
    for (std::size_t i = index; i + 1 < size; ++i) {
        members[i].key = std::move(members[i + 1].key);
        members[i].value = std::move(members[i + 1].value);
    }
    members[size - 1].~Member();
    --m_block->size;
    // Clearing one slot is not enough: later positions have dropped by one, and a gap would cut
    // probe chains running through it.
    if (HasIndex()) RebuildIndex();
    return true;
}

// A missing key gives def; for a present one def is passed on, and the value decides whether it
// applies. The numeric getters below work alike.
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

// The view owns nothing: a short text lives inside its member, so growth or removal invalidates
// it, and def must outlive the result.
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

// Order does not count: {"a":1, "b":2} equals {"b":2, "a":1}. As keys are unique, equal sizes and
// a match for each member here leave none unmatched in other.
bool JsonTable::operator==(const JsonTable& other) const {
    if (Size() != other.Size()) return false;
    for (const auto& [key, value] : *this) {
        const JsonValue* theirs = other.Find(key);
        if (!theirs || !(*theirs == value)) return false;
    }
    return true;
}
