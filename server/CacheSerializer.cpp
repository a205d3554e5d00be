/*
 * Turns a cache snapshot into bytes and back, and packs those bytes for storage. Serialize writes
 * a magic, a version and three counted sections (records, requests, answers) through Writer;
 * Deserialize reads the same sequence through Reader and gives nothing if any part is malformed.
 * Numbers are little-endian, and texts and containers start with a 32-bit count. The fields of a
 * request or an answer are known by position alone, so the paired write and read functions have to
 * change together, along with FORMAT_VERSION. Compress puts the plain length before a gzip stream,
 * and Decompress checks that length before it inflates.
 */
#include "server/CacheSerializer.h"

#include "server/FieldCodec.h"

#include "core/Debugger.h"
#include "core/Utils/Compression.h"
#include "core/Utils/Utf8.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerObjectFactory.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <typeindex>

namespace ZBServer {

namespace {

// Compared before anything else is read, so foreign bytes are refused before a count in them is
// believed.
constexpr std::uint8_t MAGIC[4] = {'R', 'V', 'K', 'C'};

// The byte ahead of a stored value. These numbers are part of the format, so changing one makes
// existing snapshots read wrongly. True and false have a byte each and nothing after it.
enum class Kind : std::uint8_t {
    NUL = 0,
    FALSE_VALUE = 1,
    TRUE_VALUE = 2,
    INT32 = 3,
    INT64 = 4,
    DOUBLE = 5,
    TEXT = 6,
    TABLE = 7,
    LIST = 8,
};

constexpr std::uint8_t RECORD_TEMPORARY = 1;

// Room made ahead for a container: a count is only a claim until its members have been read.
constexpr std::uint32_t MAX_RESERVE = 1024;

// Bits of a request's 16-bit flag word. The last two say that an optional field follows: 0x0108
// means cacheToDisk is set and a request id comes after the flags.
constexpr std::uint16_t REQUEST_SAVE_ON_EXIT = 1 << 0;
constexpr std::uint16_t REQUEST_FORCE = 1 << 1;
constexpr std::uint16_t REQUEST_REQUIRE_DEPENDENCIES = 1 << 2;
constexpr std::uint16_t REQUEST_CACHE_TO_DISK = 1 << 3;
constexpr std::uint16_t REQUEST_HEAD = 1 << 4;
constexpr std::uint16_t REQUEST_RETRY_FROM_DISK = 1 << 5;
constexpr std::uint16_t REQUEST_IGNORE_FROZEN = 1 << 6;
constexpr std::uint16_t REQUEST_HAS_UNAUTH_PAYLOAD = 1 << 7;
constexpr std::uint16_t REQUEST_HAS_ID = 1 << 8;

// Bits of an answer's flag byte. The first and third announce a text that follows; the second is a
// plain yes or no.
constexpr std::uint8_t ANSWER_HAS_CREATION_KEY = 1 << 0;
constexpr std::uint8_t ANSWER_IMPORTANT = 1 << 1;
constexpr std::uint8_t ANSWER_HAS_DELETED_DEPENDANT = 1 << 2;

// ---- writing --------------------------------------------------------------------------------

// Writes into room made ahead in large steps (`expected` bytes at first), so each value costs a
// copy and no check of its own growth.
class Writer {
public:
    // The size of m_out is the room and m_size the bytes used, so m_out's own size means nothing
    // until Take trims it. The floor of 4096 spares a small snapshot its first few growths.
    explicit Writer(std::size_t expected) : m_out(std::max<std::size_t>(expected, 4096)) {}

    std::size_t Size() const { return m_size; }
    // Drops what was written from `size` on.
    void CutTo(std::size_t size) { m_size = std::min(size, m_size); }
    // Overwrites four bytes already written, for a count that is known after its elements. `at`
    // has to be a Size() taken just before a U32 was written.
    void PatchU32(std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            m_out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::vector<std::uint8_t> Take() {
        // Cuts off the unused room. The writer is spent after this, since its buffer has been
        // moved away.
        m_out.resize(m_size);
        return std::move(m_out);
    }

    void Bytes(const void* data, std::size_t count) {
        // An empty text may carry a null pointer, which memcpy must not be given.
        if (count == 0) return;
        std::uint8_t* to = Room(count);
        std::memcpy(to, data, count);
    }
    void U8(std::uint8_t value) { *Room(1) = value; }
    void U16(std::uint16_t value) { Little(value); }
    void U32(std::uint32_t value) { Little(value); }
    void I64(std::int64_t value) { Little(static_cast<std::uint64_t>(value)); }
    // The length, then the bytes without a terminator: "ab" becomes 02 00 00 00 61 62.
    void Text(std::string_view text) {
        U32(static_cast<std::uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Texts(const std::vector<std::string>& texts) {
        U32(static_cast<std::uint32_t>(texts.size()));
        for (const std::string& text : texts)
            Text(text);
    }
    // False when the value nests deeper than MAX_DEPTH.
    bool Value(const JsonValue& value, int depth = 0) {
        // Reader::Value has the same limit, so whatever passes here is not refused for its depth
        // when read back. On false, part of the value is already in the buffer.
        if (depth > CacheSerializer::MAX_DEPTH) return false;
        switch (value.Kind()) {
            case JsonKind::Null:
                Tag(Kind::NUL);
                return true;
            case JsonKind::Bool:
                Tag(value.AsBool() ? Kind::TRUE_VALUE : Kind::FALSE_VALUE);
                return true;
            case JsonKind::Int32:
                Tag(Kind::INT32);
                U32(static_cast<std::uint32_t>(value.AsInt32()));
                return true;
            case JsonKind::Int64:
                Tag(Kind::INT64);
                I64(value.AsInt64());
                return true;
            case JsonKind::Double:
                Tag(Kind::DOUBLE);
                // The bits themselves are stored, so no digits are lost to a decimal text.
                Little(std::bit_cast<std::uint64_t>(value.AsDouble()));
                return true;
            case JsonKind::String:
                Tag(Kind::TEXT);
                Text(value.AsString());
                return true;
            case JsonKind::Table:
                // Table writes the tag itself, so none is written here.
                return Table(*value.AsTable(), depth);
            case JsonKind::List: {
                const JsonList& list = *value.AsList();
                Tag(Kind::LIST);
                U32(static_cast<std::uint32_t>(list.Size()));
                for (const JsonValue& item : list) {
                    if (!Value(item, depth + 1)) return false;
                }
                return true;
            }
        }
        return false;
    }
    // A record written back, as the table GenerateHashTable would give, without building it.
    bool Record(Requests::ServerObjectBase& record) {
        record.Populate();
        const auto& entries = record.GetKeyMap().Entries();
        Tag(Kind::TABLE);
        U32(static_cast<std::uint32_t>(entries.size()));
        for (const auto& entry : entries) {
            Text(entry.key);
            // Members start at depth 1, as they do under Table at depth 0, so records and plain
            // tables have the same limit.
            if (!Value(entry.mapObject.field->Write(record, false), 1)) return false;
        }
        return true;
    }
    bool Table(const JsonTable& table, int depth = 0) {
        if (depth > CacheSerializer::MAX_DEPTH) return false;
        Tag(Kind::TABLE);
        U32(static_cast<std::uint32_t>(table.Size()));
        for (const auto& [key, member] : table) {
            Text(key);
            if (!Value(member, depth + 1)) return false;
        }
        return true;
    }

private:
    void Tag(Kind kind) { U8(static_cast<std::uint8_t>(kind)); }
    // Shifts instead of copying memory, so the byte order does not depend on the machine: 0x0102
    // as a U16 gives 02 01.
    template <class T>
    void Little(T value) {
        std::uint8_t* to = Room(sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            to[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    // Where `count` more bytes go; they count as written.
    std::uint8_t* Room(std::size_t count) {
        // Grows to double the size or to what is needed, whichever is more: 4096 bytes all used
        // and 10000 asked for gives 14096. Growing may move the buffer, so a pointer from an
        // earlier call must not be used after the next one.
        if (m_out.size() - m_size < count) {
            m_out.resize(std::max(m_out.size() * 2, m_size + count));
        }
        std::uint8_t* at = m_out.data() + m_size;
        m_size += count;
        return at;
    }

    std::vector<std::uint8_t> m_out;
    std::size_t m_size = 0;
};

// ReadRequest takes the fields back in exactly this order.
void WriteRequest(Writer& out, const Request& request) {
    out.Text(request.method);
    out.Text(request.endpoint);
    out.Text(request.uriObject);
    out.Text(request.action);
    out.Text(request.requestHash);
    out.Text(request.urlOverride);
    out.I64(request.utcOffset);
    out.Table(request.requestData.args);
    out.I64(request.requestData.time);
    out.Text(request.requestData.uri);
    out.Text(request.requestData.argsString);
    std::uint16_t flags = 0;
    if (request.saveRequestOnExit) flags |= REQUEST_SAVE_ON_EXIT;
    if (request.forceDoRequest) flags |= REQUEST_FORCE;
    if (request.requireCacheDependencies) flags |= REQUEST_REQUIRE_DEPENDENCIES;
    if (request.cacheToDisk) flags |= REQUEST_CACHE_TO_DISK;
    if (request.doHeadRequest) flags |= REQUEST_HEAD;
    if (request.retryRequestFromDisk) flags |= REQUEST_RETRY_FROM_DISK;
    if (request.ignoreFrozenRequestsFlag) flags |= REQUEST_IGNORE_FROZEN;
    if (request.unAuthPayload) flags |= REQUEST_HAS_UNAUTH_PAYLOAD;
    // An empty id is not written at all; the reader then leaves the field as a new Request has it.
    if (!request.requestData.requestId.empty()) flags |= REQUEST_HAS_ID;
    // The flags go ahead of the two optional fields, because the reader has to know whether those
    // are there.
    out.U16(flags);
    if (request.unAuthPayload) out.Table(*request.unAuthPayload);
    if (!request.requestData.requestId.empty()) out.Text(request.requestData.requestId);
    out.Texts(request.cacheObjectIDs);
    out.I64(request.cachedTimestamp);
}

void WriteAnswer(Writer& out, const ResponseObjectHandler& answer) {
    out.I64(answer.GetCreationTime());
    std::uint8_t flags = 0;
    if (answer.GetCreationKey()) flags |= ANSWER_HAS_CREATION_KEY;
    if (answer.IsImportant()) flags |= ANSWER_IMPORTANT;
    if (answer.DeletedDependantObjectID()) flags |= ANSWER_HAS_DELETED_DEPENDANT;
    out.U8(flags);
    if (answer.GetCreationKey()) out.Text(*answer.GetCreationKey());
    if (answer.DeletedDependantObjectID()) out.Text(*answer.DeletedDependantObjectID());
    out.Texts(answer.GetOrder());
    // An explicit list is taken when the answer has one, else the ids of its live set. ReadAnswer
    // leaves the ids in such lists while the sets are still empty, so an answer can be written
    // again before its sets are filled.
    out.Texts(answer.SerializableHitObjectIDs() ? *answer.SerializableHitObjectIDs()
                                                : answer.GetHitObjectIDs().Ids());
    out.Texts(answer.SerializableHelperObjectIDs() ? *answer.SerializableHelperObjectIDs()
                                                   : answer.GetHelperObjectIDs().Ids());
}

// ---- reading --------------------------------------------------------------------------------

class Reader {
public:
    // Reads bytes it does not own: they have to outlive the reader and the views it hands out.
    // After a read has returned false the position may be in the middle of an element, so reading
    // has to end there.
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_begin(bytes.data()), m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    const std::string& Error() const { return m_error; }
    // Keeps the first message, so a later failure cannot cover the cause. It returns false so that
    // callers can return it directly.
    bool Fail(std::string_view what) {
        if (m_error.empty()) {
            m_error = fmt::format("{} at byte {}", what, static_cast<std::size_t>(m_p - m_begin));
        }
        return false;
    }

    bool Bytes(void* out, std::size_t count) {
        // Compares with the bytes left before moving; m_p + count could point beyond the buffer.
        if (static_cast<std::size_t>(m_end - m_p) < count) return Fail("cut short");
        std::memcpy(out, m_p, count);
        m_p += count;
        return true;
    }
    bool U8(std::uint8_t& value) { return Bytes(&value, 1); }
    bool U16(std::uint16_t& value) { return Little(value); }
    bool U32(std::uint32_t& value) { return Little(value); }
    bool I64(std::int64_t& value) {
        // Put together unsigned, so that no shift touches a sign bit; the conversion then brings
        // negative numbers back.
        std::uint64_t raw = 0;
        if (!Little(raw)) return false;
        value = static_cast<std::int64_t>(raw);
        return true;
    }
    // A count of elements of at least `minBytes` each: no more than the bytes left can hold.
    bool Count(std::uint32_t& count, std::size_t minBytes) {
        if (!U32(count)) return false;
        // Bounds the count before room is made for it: with 20 bytes left and minBytes 5, a count
        // of 4 passes and 5 fails. minBytes is the divisor and must not be 0.
        if (count > static_cast<std::size_t>(m_end - m_p) / minBytes) {
            return Fail(fmt::format("count {} beyond the bytes left", count));
        }
        return true;
    }
    // Malformed UTF-8 is replaced and not refused, so one bad text does not cost the whole
    // snapshot.
    bool Text(std::string& out) {
        std::string_view text;
        if (!RawText(text)) return false;
        if (IsValidText(text)) {
            out.assign(text);
        } else {
            out = ZBCore::Utils::Utf8::ReplaceMalformed(text);
        }
        return true;
    }
    // A text as a value, straight from the bytes. Keys and short texts (the inline kind) are
    // checked as two words: a table's keys repeat record after record, and this keeps each
    // one's cost to a copy.
    bool TextValue(JsonValue& out) {
        std::string_view text;
        if (!RawText(text)) return false;
        const auto* start = reinterpret_cast<const std::uint8_t*>(text.data());
        // ShortAscii loads 16 bytes whatever the length, so a short text close to the end of the
        // input goes to the full check instead.
        if (text.size() <= JsonValue::INLINE_CAPACITY && m_end - start >= 16 &&
            ShortAscii(text.data(), text.size())) {
            out = JsonValue(JsonValue::PaddedText{text.data(), text.size()});
        } else if (ZBCore::Utils::Utf8::IsValid(text)) {
            out = JsonValue(text);
        } else {
            out = JsonValue(ZBCore::Utils::Utf8::ReplaceMalformed(text));
        }
        return true;
    }
    // A text viewed in place when it is valid UTF-8, else made valid in `replaced`.
    bool TextView(std::string_view& out, std::string& replaced) {
        // `out` ends up pointing into the input or into `replaced`; in the second case it is good
        // only until `replaced` changes.
        if (!RawText(out)) return false;
        if (!IsValidText(out)) {
            replaced = ZBCore::Utils::Utf8::ReplaceMalformed(out);
            out = replaced;
        }
        return true;
    }
    bool Texts(std::vector<std::string>& out) {
        std::uint32_t count = 0;
        // Even an empty text takes the 4 bytes of its length.
        if (!Count(count, 4)) return false;
        out.clear();
        // A larger count is still read in full; the vector then grows as the texts arrive.
        out.reserve(std::min(count, MAX_RESERVE));
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string text;
            if (!Text(text)) return false;
            out.push_back(std::move(text));
        }
        return true;
    }
    // The counterpart of Writer::Value. `out` may hold an earlier value: a table or list in it is
    // emptied and refilled, other kinds are replaced.
    bool Value(JsonValue& out, int depth = 0) {
        // Checked ahead of the tag, which bounds the recursion that nested tables and lists cause.
        if (depth > CacheSerializer::MAX_DEPTH) return Fail("nested too deeply");
        std::uint8_t tag = 0;
        if (!U8(tag)) return false;
        switch (static_cast<Kind>(tag)) {
            case Kind::NUL:
                out = JsonValue();
                return true;
            case Kind::FALSE_VALUE:
            case Kind::TRUE_VALUE:
                out = JsonValue(static_cast<Kind>(tag) == Kind::TRUE_VALUE);
                return true;
            case Kind::INT32: {
                std::uint32_t raw = 0;
                if (!U32(raw)) return false;
                out = JsonValue(static_cast<std::int32_t>(raw));
                return true;
            }
            case Kind::INT64: {
                std::int64_t value = 0;
                if (!I64(value)) return false;
                out = JsonValue(value);
                return true;
            }
            case Kind::DOUBLE: {
                std::uint64_t raw = 0;
                if (!Little(raw)) return false;
                out = JsonValue(std::bit_cast<double>(raw));
                return true;
            }
            case Kind::TEXT:
                return TextValue(out);
            case Kind::TABLE: {
                // A table or list already there is filled again in its own room.
                if (JsonTable* held = out.AsTable()) {
                    held->RemoveAll();
                    return TableBody(*held, depth);
                }
                // Built aside and moved in at the end, so a failure on this path leaves `out` as
                // it was.
                JsonTable table;
                if (!TableBody(table, depth)) return false;
                out = JsonValue(std::move(table));
                return true;
            }
            case Kind::LIST: {
                if (JsonList* held = out.AsList()) {
                    held->RemoveAll();
                    return ListBody(*held, depth);
                }
                JsonList list;
                if (!ListBody(list, depth)) return false;
                out = JsonValue(std::move(list));
                return true;
            }
        }
        // Reached when the byte matches none of the kinds above. Its length is unknown, so it
        // cannot be skipped.
        return Fail(fmt::format("unknown value kind {}", tag));
    }
    // Room a run of records reuses: one value per member place, so a member that is a table or
    // list fills the room the previous record's made.
    struct RecordRoom {
        // One mark per declared field, set back to 0 for each record, to catch a repeated key.
        std::vector<std::uint8_t> seen;
        // Indexed by a member's place in the stored record, not by its field, so places line up
        // when records of one class follow one another.
        std::vector<JsonValue> members;
        // Holds a key whose malformed bytes were replaced; the key's view then points here.
        std::string replaced;
    };
    // A value that must be a table, read into a fresh record as RestoreFromTable would apply
    // it. A key twice is malformed (the writer never repeats one).
    bool Record(Requests::ServerObjectBase& record, RecordRoom& room) {
        std::uint8_t tag = 0;
        if (!U8(tag)) return false;
        if (static_cast<Kind>(tag) != Kind::TABLE) return Fail("table expected");
        std::uint32_t count = 0;
        if (!Count(count, 5)) return false;
        room.seen.assign(record.GetKeyMap().Size(), 0);
        // Grows but does not shrink, so a short record leaves the room of a longer one in place
        // for those after it.
        if (room.members.size() < std::min(count, MAX_RESERVE)) {
            room.members.resize(std::min(count, MAX_RESERVE));
        }
        // The index after the last declared key found. Members are written in key map order, so
        // the following key is expected there.
        std::size_t next = 0;
        JsonValue spare;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string_view key;
            // The room stops at 1024 places; members from the 1025th on share `spare` one after
            // another.
            JsonValue& member = i < room.members.size() ? room.members[i] : spare;
            if (!TextView(key, room.replaced) || !Value(member, 1)) return false;
            const std::size_t index = record.DeclaredIndexOf(key, next);
            // A key the class does not declare is dropped. Its value has been read by now, so the
            // reader already stands at the next member.
            if (index == Requests::ServerObjectBase::NOT_DECLARED) continue;
            if (room.seen[index]) return Fail("a key twice in one record");
            room.seen[index] = 1;
            record.RestoreField(index, member);
            next = index + 1;
        }
        // Runs after the last member, and also for a record that has none; a failed record returns
        // before it.
        record.EndRestore();
        return true;
    }
    // A value that must be a table.
    bool Table(JsonTable& out, int depth = 0) {
        std::uint8_t tag = 0;
        if (!U8(tag)) return false;
        if (static_cast<Kind>(tag) != Kind::TABLE) return Fail("table expected");
        return TableBody(out, depth);
    }

private:
    // The bytes of a text, not yet checked.
    bool RawText(std::string_view& out) {
        std::uint32_t length = 0;
        if (!U32(length)) return false;
        // Checked before the view is made, so the view cannot reach past the end of the input.
        if (length > static_cast<std::size_t>(m_end - m_p)) {
            return Fail(fmt::format("text of {} bytes beyond the bytes left", length));
        }
        out = std::string_view(reinterpret_cast<const char*>(m_p), length);
        m_p += length;
        return true;
    }
    // Whether a text just read is valid UTF-8; a short one is checked as two words.
    bool IsValidText(std::string_view text) const {
        const auto* start = reinterpret_cast<const std::uint8_t*>(text.data());
        if (text.size() <= JsonValue::INLINE_CAPACITY && m_end - start >= 16 &&
            ShortAscii(text.data(), text.size())) {
            return true;
        }
        return ZBCore::Utils::Utf8::IsValid(text);
    }
    // Whether `length` (at most 14) bytes at `p` are ASCII; the 16 bytes from `p` are readable.
    static bool ShortAscii(const char* p, std::size_t length) {
        // Loads the text as two words and masks off the bytes beyond it. For a length of 10 on a
        // little-endian machine, `low` stays whole and `high` keeps 2 bytes, with the mask ~0 >>
        // 48, which is 0xFFFF.
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, p, 8);
        std::memcpy(&high, p + 8, 8);
        const auto keep = [](std::size_t bytes) {
            // Zero bytes are a case of their own, because a shift by the full 64 bits is
            // undefined.
            return bytes == 0 ? std::uint64_t{0} : ~std::uint64_t{0} >> (64 - 8 * bytes);
        };
        if (length < 8) {
            low &= keep(length);
            high = 0;
        } else {
            high &= keep(length - 8);
        }
        // An ASCII byte has its top bit clear, so one set bit in either word is enough to say no.
        return ((low | high) & 0x8080808080808080ull) == 0;
    }
    bool ListBody(JsonList& list, int depth) {
        std::uint32_t count = 0;
        // The smallest item is a single tag byte, as for null.
        if (!Count(count, 1)) return false;
        list.Reserve(std::min(count, MAX_RESERVE));
        for (std::uint32_t i = 0; i < count; ++i) {
            JsonValue item;
            if (!Value(item, depth + 1)) return false;
            list.Add(std::move(item));
        }
        return true;
    }
    bool TableBody(JsonTable& table, int depth) {
        std::uint32_t count = 0;
        if (!Count(count, 5)) return false;  // a key's length and a kind byte at least
        table.Reserve(std::min(count, MAX_RESERVE));
        for (std::uint32_t i = 0; i < count; ++i) {
            JsonValue key;
            if (!TextValue(key)) return false;
            JsonValue member;
            if (!Value(member, depth + 1)) return false;
            table.SetKeyValue(std::move(key), std::move(member));
        }
        return true;
    }
    // The reverse of Writer::Little: 02 01 gives 0x0102. T has to be unsigned, so the top byte can
    // be shifted into place.
    template <class T>
    bool Little(T& value) {
        std::uint8_t raw[sizeof(T)];
        if (!Bytes(raw, sizeof(T))) return false;
        value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<T>(static_cast<T>(raw[i]) << (8 * i));
        }
        return true;
    }

    const std::uint8_t* m_begin;
    // The next unread byte, kept between m_begin and m_end.
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    // Empty until the first failure.
    std::string m_error;
};

bool ReadRequest(Reader& in, Request& request) {
    // The chain fixes the order, which has to be WriteRequest's, and stops at the first failed
    // read. The request is then half filled, and the caller drops it.
    if (!in.Text(request.method) || !in.Text(request.endpoint) || !in.Text(request.uriObject) ||
        !in.Text(request.action) || !in.Text(request.requestHash) ||
        !in.Text(request.urlOverride) || !in.I64(request.utcOffset) ||
        !in.Table(request.requestData.args) || !in.I64(request.requestData.time) ||
        !in.Text(request.requestData.uri) || !in.Text(request.requestData.argsString)) {
        return false;
    }
    std::uint16_t flags = 0;
    if (!in.U16(flags)) return false;
    request.saveRequestOnExit = flags & REQUEST_SAVE_ON_EXIT;
    request.forceDoRequest = flags & REQUEST_FORCE;
    request.requireCacheDependencies = flags & REQUEST_REQUIRE_DEPENDENCIES;
    request.cacheToDisk = flags & REQUEST_CACHE_TO_DISK;
    request.doHeadRequest = flags & REQUEST_HEAD;
    request.retryRequestFromDisk = flags & REQUEST_RETRY_FROM_DISK;
    request.ignoreFrozenRequestsFlag = flags & REQUEST_IGNORE_FROZEN;
    // The payload comes before the id, and both before the cached ids; each is read only if its
    // bit says it was written.
    if (flags & REQUEST_HAS_UNAUTH_PAYLOAD) {
        JsonTable payload;
        if (!in.Table(payload)) return false;
        request.unAuthPayload = std::move(payload);
    }
    if ((flags & REQUEST_HAS_ID) && !in.Text(request.requestData.requestId)) return false;
    return in.Texts(request.cacheObjectIDs) && in.I64(request.cachedTimestamp);
}

bool ReadAnswer(Reader& in, ResponseObjectHandler& answer) {
    std::int64_t creationTime = 0;
    std::uint8_t flags = 0;
    if (!in.I64(creationTime) || !in.U8(flags)) return false;
    answer.SetCreationTime(creationTime);
    if (flags & ANSWER_HAS_CREATION_KEY) {
        std::string key;
        if (!in.Text(key)) return false;
        answer.SetCreationKey(std::move(key));
    }
    if (flags & ANSWER_HAS_DELETED_DEPENDANT) {
        std::string id;
        if (!in.Text(id)) return false;
        answer.SetDeletedDependantObjectID(std::move(id));
    }
    std::vector<std::string> order, hits, helpers;
    // The three lists look alike in the bytes, so a swapped order here or in WriteAnswer would not
    // show up as an error.
    if (!in.Texts(order) || !in.Texts(hits) || !in.Texts(helpers)) return false;
    answer.SetOrder(std::move(order));
    answer.SetSerializableIDs(std::move(hits), std::move(helpers));
    // The id sets are still empty, so this only sets the flag; the records are marked when the
    // answer is read into the cache.
    answer.SetImportant(flags & ANSWER_IMPORTANT);
    return true;
}

// A null `error` means the caller does not want the text.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::vector<std::uint8_t> CacheSerializer::Serialize() const {
    // Room for what this thread's last snapshot took and a little more: the cache is written
    // again and again at about the same size.
    thread_local std::size_t lastBytes = 64 * 1024;
    // An eighth more than last time: after a snapshot of 800000 bytes the next one starts with
    // room for 900000, and growth within that needs no copying.
    Writer writer(lastBytes + lastBytes / 8);
    writer.Bytes(MAGIC, sizeof(MAGIC));
    writer.U32(FORMAT_VERSION);

    // Records: the count is patched once the writable ones are known.
    const std::size_t countAt = writer.Size();
    // A placeholder. Null records, those without a registered type and those nested too deeply are
    // left out, so the map's size would be too high.
    writer.U32(0);
    std::uint32_t written = 0;
    // Records of one class come in runs: its name is looked up once a run.
    std::optional<std::type_index> lastClass;
    std::optional<std::string> type;
    for (const auto& [id, record] : cacheObjects) {
        if (!record) continue;
        const Requests::ServerObjectDocument& document = *record;
        // Taken through a reference to the object, so typeid gives the record's actual class and
        // not the base class.
        const std::type_index recordClass(typeid(document));
        if (recordClass != lastClass) {
            type = ServerObjectFactory::GetObjectType(recordClass);
            lastClass = recordClass;
        }
        if (!type) {
            ZBCore::Debugger::Warning(
                fmt::format("Cache: record \"{}\" has no registered type; not written", id),
                SharedSystems::SERVER_CACHE);
            continue;
        }
        // Where this record begins. One that fails halfway is cut off together with its type, id
        // and flags, so the next follows the last complete one.
        const std::size_t start = writer.Size();
        writer.Text(*type);
        writer.Text(id);
        writer.U8(record->isTempObject ? RECORD_TEMPORARY : 0);
        // Declared ahead of the write and alive until this pass ends, so it covers all fields of
        // the record.
        const FieldCodecs::AbsentRecordsAsNull absentAsNull;
        if (!writer.Record(*record)) {
            writer.CutTo(start);
            ZBCore::Debugger::Warning(
                fmt::format("Cache: record \"{}\" nests too deeply; not written", id),
                SharedSystems::SERVER_CACHE);
            continue;
        }
        ++written;
    }
    writer.PatchU32(countAt, written);

    // No request is skipped in this section, so the size can be written outright.
    writer.U32(static_cast<std::uint32_t>(localCache.size()));
    for (const auto& [name, request] : localCache) {
        writer.Text(name);
        WriteRequest(writer, request);
    }

    // Counted in a pass of its own, because null answers are skipped below and the count has to
    // match what follows.
    std::uint32_t answers = 0;
    for (const auto& [key, answer] : cacheRequests)
        answers += answer ? 1 : 0;
    writer.U32(answers);
    for (const auto& [key, answer] : cacheRequests) {
        if (!answer) continue;
        writer.Text(key);
        WriteAnswer(writer, *answer);
    }
    lastBytes = writer.Size();
    return writer.Take();
}

// `cache` is handed to the answers as they are made, while the records go into the returned
// snapshot. A failure in a late section also discards the sections already read.
std::optional<CacheSerializer> CacheSerializer::Deserialize(std::span<const std::uint8_t> graph,
                                                            IServerCache& cache,
                                                            std::string* error) {
    Reader in(graph);
    std::uint8_t magic[4] = {};
    if (!in.Bytes(magic, 4) || std::memcmp(magic, MAGIC, 4) != 0) {
        SetError(error, "not a cache snapshot");
        return std::nullopt;
    }
    std::uint32_t version = 0;
    if (!in.U32(version)) {
        SetError(error, in.Error());
        return std::nullopt;
    }
    // Other versions are not converted: an older snapshot is refused just like a newer one.
    if (version != FORMAT_VERSION) {
        SetError(error, fmt::format("snapshot format {} is not {}", version, FORMAT_VERSION));
        return std::nullopt;
    }

    CacheSerializer snapshot;
    std::size_t skipped = 0;
    const auto failed = [&]() -> std::optional<CacheSerializer> {
        SetError(error, in.Error());
        return std::nullopt;
    };

    std::uint32_t records = 0;
    // The smallest record takes 14 bytes: two empty texts, the flag byte, and the tag and count of
    // an empty table.
    if (!in.Count(records, 4 + 4 + 1 + 5)) return failed();
    snapshot.cacheObjects.reserve(std::min(records, MAX_RESERVE));
    // Each member goes straight into its field (no table is built for a record); a record of an
    // unregistered type is still read whole, into a table that keeps its room for the next.
    JsonTable skippedTable;
    std::string replaced;
    Reader::RecordRoom room;
    for (std::uint32_t i = 0; i < records; ++i) {
        // May point into `replaced`, which serves the type names alone, so it stays good for the
        // rest of this pass.
        std::string_view type;
        std::string id;
        std::uint8_t flags = 0;
        if (!in.TextView(type, replaced)) return failed();
        DocumentPtr record = ServerObjectFactory::CreateSharedInstance(type);
        if (!in.Text(id) || !in.U8(flags)) return failed();
        // Tested after the id and flags have been read, so the reader stands at the table whether
        // the type is known or not.
        if (!record) {
            skippedTable.RemoveAll();
            // A record carries no byte length, so the way past an unknown one is to parse it.
            // Damage inside it still fails the whole snapshot.
            if (!in.Table(skippedTable)) return failed();
            ++skipped;
            continue;
        }
        if (!in.Record(*record, room)) return failed();
        record->isTempObject = (flags & RECORD_TEMPORARY) != 0;
        snapshot.cacheObjects.emplace_back(std::move(id), std::move(record));
    }
    if (skipped > 0) {
        ZBCore::Debugger::Warning(
            fmt::format("Cache: {} records of unregistered types skipped", skipped),
            SharedSystems::SERVER_CACHE);
    }

    std::uint32_t requests = 0;
    // The fixed parts come to 71 bytes at least, so 64 is a slightly loose bound that turns no
    // valid count away.
    if (!in.Count(requests, 64)) return failed();  // a name and the fixed fields at least
    snapshot.localCache.reserve(std::min(requests, MAX_RESERVE));
    for (std::uint32_t i = 0; i < requests; ++i) {
        std::string name;
        Request request;
        if (!in.Text(name) || !ReadRequest(in, request)) return failed();
        snapshot.localCache.emplace_back(std::move(name), std::move(request));
    }

    std::uint32_t answers = 0;
    // An empty key, the creation time, the flag byte and three empty lists: 25 bytes.
    if (!in.Count(answers, 4 + 8 + 1 + 12)) return failed();
    snapshot.cacheRequests.reserve(std::min(answers, MAX_RESERVE));
    for (std::uint32_t i = 0; i < answers; ++i) {
        std::string key;
        if (!in.Text(key)) return failed();
        auto answer = std::make_shared<ResponseObjectHandler>(cache);
        if (!ReadAnswer(in, *answer)) return failed();
        snapshot.cacheRequests.emplace_back(std::move(key), std::move(answer));
    }
    return snapshot;
}

std::optional<std::vector<std::uint8_t>> CacheSerializer::Compress(
    std::span<const std::uint8_t> graph) {
    // Decompress refuses a length above this limit, so a larger snapshot could not be read back
    // and is not packed.
    if (graph.size() > MAX_SNAPSHOT_BYTES) {
        ZBCore::Debugger::Error(fmt::format("Cache: snapshot of {} bytes is above the limit of {}",
                                            graph.size(), MAX_SNAPSHOT_BYTES),
                                SharedSystems::SERVER_CACHE);
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> packed =
        ZBCore::Utils::Compression::CompressGZip(graph, COMPRESSION_LEVEL);
    if (!packed) return std::nullopt;
    std::vector<std::uint8_t> file;
    file.reserve(4 + packed->size());
    const auto length = static_cast<std::uint32_t>(graph.size());
    // The low byte goes first: a graph of 1000 bytes gives E8 03 00 00, and the gzip stream
    // follows.
    for (std::size_t i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    file.insert(file.end(), packed->begin(), packed->end());
    return file;
}

std::optional<std::vector<std::uint8_t>> CacheSerializer::Decompress(
    std::span<const std::uint8_t> file, std::string* error) {
    // Guards the header read below and the subspan after it, both of which need four bytes.
    if (file.size() < 4) {
        SetError(error, fmt::format("{} bytes: no length", file.size()));
        return std::nullopt;
    }
    if (file.size() > MAX_SNAPSHOT_BYTES) {
        SetError(error, fmt::format("file of {} bytes is above the limit", file.size()));
        return std::nullopt;
    }
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < 4; ++i)
        raw |= static_cast<std::uint32_t>(file[i]) << (8 * i);
    // Taken as signed: FF FF FF FF becomes -1 and fails the range check.
    const auto length = static_cast<std::int32_t>(raw);
    if (length < 0 || static_cast<std::size_t>(length) > MAX_SNAPSHOT_BYTES) {
        SetError(error, fmt::format("length {} is outside 0..{}", length, MAX_SNAPSHOT_BYTES));
        return std::nullopt;
    }
    // The header's length sizes the buffer; it was checked against the cap above, so a header
    // that lies costs at most that much before the stream shows it up.
    std::optional<std::vector<std::uint8_t>> graph = ZBCore::Utils::Compression::DecompressGZip(
        file.subspan(4), MAX_SNAPSHOT_BYTES, static_cast<std::size_t>(length));
    if (!graph) {
        SetError(error, "gzip stream is damaged or cut short");
        return std::nullopt;
    }
    // A stream that inflates cleanly but falls short of its header's length is refused, not
    // padded.
    if (graph->size() < static_cast<std::size_t>(length)) {
        SetError(error, fmt::format("length {} but only {} bytes inflate", length, graph->size()));
        return std::nullopt;
    }
    // Drops anything inflated beyond the stated length, so the caller gets exactly `length` bytes.
    graph->resize(static_cast<std::size_t>(length));
    return graph;
}

}  // namespace ZBServer
