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

constexpr std::uint8_t MAGIC[4] = {'R', 'V', 'K', 'C'};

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

constexpr std::uint16_t REQUEST_SAVE_ON_EXIT = 1 << 0;
constexpr std::uint16_t REQUEST_FORCE = 1 << 1;
constexpr std::uint16_t REQUEST_REQUIRE_DEPENDENCIES = 1 << 2;
constexpr std::uint16_t REQUEST_CACHE_TO_DISK = 1 << 3;
constexpr std::uint16_t REQUEST_HEAD = 1 << 4;
constexpr std::uint16_t REQUEST_RETRY_FROM_DISK = 1 << 5;
constexpr std::uint16_t REQUEST_IGNORE_FROZEN = 1 << 6;
constexpr std::uint16_t REQUEST_HAS_UNAUTH_PAYLOAD = 1 << 7;
constexpr std::uint16_t REQUEST_HAS_ID = 1 << 8;

constexpr std::uint8_t ANSWER_HAS_CREATION_KEY = 1 << 0;
constexpr std::uint8_t ANSWER_IMPORTANT = 1 << 1;
constexpr std::uint8_t ANSWER_HAS_DELETED_DEPENDANT = 1 << 2;

// ---- writing --------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}

    void U8(std::uint8_t value) { m_out.push_back(value); }
    void U16(std::uint16_t value) { Little(value); }
    void U32(std::uint32_t value) { Little(value); }
    void I64(std::int64_t value) { Little(static_cast<std::uint64_t>(value)); }
    void Text(std::string_view text) {
        U32(static_cast<std::uint32_t>(text.size()));
        m_out.insert(m_out.end(), text.begin(), text.end());
    }
    void Texts(const std::vector<std::string>& texts) {
        U32(static_cast<std::uint32_t>(texts.size()));
        for (const std::string& text : texts)
            Text(text);
    }
    // False when the value nests deeper than MAX_DEPTH.
    bool Value(const JsonValue& value, int depth = 0) {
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
                Little(std::bit_cast<std::uint64_t>(value.AsDouble()));
                return true;
            case JsonKind::String:
                Tag(Kind::TEXT);
                Text(value.AsString());
                return true;
            case JsonKind::Table:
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
    template <class T>
    void Little(T value) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            m_out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    std::vector<std::uint8_t>& m_out;
};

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
    if (!request.requestData.requestId.empty()) flags |= REQUEST_HAS_ID;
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
    out.Texts(answer.SerializableHitObjectIDs() ? *answer.SerializableHitObjectIDs()
                                                : answer.GetHitObjectIDs().Ids());
    out.Texts(answer.SerializableHelperObjectIDs() ? *answer.SerializableHelperObjectIDs()
                                                   : answer.GetHelperObjectIDs().Ids());
}

// ---- reading --------------------------------------------------------------------------------

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_begin(bytes.data()), m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    const std::string& Error() const { return m_error; }
    bool Fail(std::string_view what) {
        if (m_error.empty()) {
            m_error = fmt::format("{} at byte {}", what, static_cast<std::size_t>(m_p - m_begin));
        }
        return false;
    }

    bool Bytes(void* out, std::size_t count) {
        if (static_cast<std::size_t>(m_end - m_p) < count) return Fail("cut short");
        std::memcpy(out, m_p, count);
        m_p += count;
        return true;
    }
    bool U8(std::uint8_t& value) { return Bytes(&value, 1); }
    bool U16(std::uint16_t& value) { return Little(value); }
    bool U32(std::uint32_t& value) { return Little(value); }
    bool I64(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!Little(raw)) return false;
        value = static_cast<std::int64_t>(raw);
        return true;
    }
    // A count of elements of at least `minBytes` each: no more than the bytes left can hold.
    bool Count(std::uint32_t& count, std::size_t minBytes) {
        if (!U32(count)) return false;
        if (count > static_cast<std::size_t>(m_end - m_p) / minBytes) {
            return Fail(fmt::format("count {} beyond the bytes left", count));
        }
        return true;
    }
    bool Text(std::string& out) {
        std::uint32_t length = 0;
        if (!U32(length)) return false;
        if (length > static_cast<std::size_t>(m_end - m_p)) {
            return Fail(fmt::format("text of {} bytes beyond the bytes left", length));
        }
        const std::string_view text(reinterpret_cast<const char*>(m_p), length);
        m_p += length;
        if (ZBCore::Utils::Utf8::IsValid(text)) {
            out.assign(text);
        } else {
            out = ZBCore::Utils::Utf8::ReplaceMalformed(text);
        }
        return true;
    }
    bool Texts(std::vector<std::string>& out) {
        std::uint32_t count = 0;
        if (!Count(count, 4)) return false;
        out.clear();
        out.reserve(std::min(count, MAX_RESERVE));
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string text;
            if (!Text(text)) return false;
            out.push_back(std::move(text));
        }
        return true;
    }
    bool Value(JsonValue& out, int depth = 0) {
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
            case Kind::TEXT: {
                std::string text;
                if (!Text(text)) return false;
                out = JsonValue(text);
                return true;
            }
            case Kind::TABLE: {
                JsonTable table;
                if (!TableBody(table, depth)) return false;
                out = JsonValue(std::move(table));
                return true;
            }
            case Kind::LIST: {
                std::uint32_t count = 0;
                if (!Count(count, 1)) return false;
                JsonList list;
                list.Reserve(std::min(count, MAX_RESERVE));
                for (std::uint32_t i = 0; i < count; ++i) {
                    JsonValue item;
                    if (!Value(item, depth + 1)) return false;
                    list.Add(std::move(item));
                }
                out = JsonValue(std::move(list));
                return true;
            }
        }
        return Fail(fmt::format("unknown value kind {}", tag));
    }
    // A value that must be a table.
    bool Table(JsonTable& out, int depth = 0) {
        std::uint8_t tag = 0;
        if (!U8(tag)) return false;
        if (static_cast<Kind>(tag) != Kind::TABLE) return Fail("table expected");
        return TableBody(out, depth);
    }

private:
    bool TableBody(JsonTable& table, int depth) {
        std::uint32_t count = 0;
        if (!Count(count, 5)) return false;  // a key's length and a kind byte at least
        table.Reserve(std::min(count, MAX_RESERVE));
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string key;
            if (!Text(key)) return false;
            JsonValue member;
            if (!Value(member, depth + 1)) return false;
            table.Set(key, std::move(member));
        }
        return true;
    }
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
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    std::string m_error;
};

bool ReadRequest(Reader& in, Request& request) {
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
    if (!in.Texts(order) || !in.Texts(hits) || !in.Texts(helpers)) return false;
    answer.SetOrder(std::move(order));
    answer.SetSerializableIDs(std::move(hits), std::move(helpers));
    // The id sets are still empty, so this only sets the flag; the records are marked when the
    // answer is read into the cache.
    answer.SetImportant(flags & ANSWER_IMPORTANT);
    return true;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::vector<std::uint8_t> CacheSerializer::Serialize() const {
    std::vector<std::uint8_t> out;
    out.reserve(64 * 1024);
    Writer writer(out);
    out.insert(out.end(), std::begin(MAGIC), std::end(MAGIC));
    writer.U32(FORMAT_VERSION);

    // Records: the count is patched once the writable ones are known.
    const std::size_t countAt = out.size();
    writer.U32(0);
    std::uint32_t written = 0;
    for (const auto& [id, record] : cacheObjects) {
        if (!record) continue;
        const Requests::ServerObjectDocument& document = *record;
        const std::optional<std::string> type =
            ServerObjectFactory::GetObjectType(std::type_index(typeid(document)));
        if (!type) {
            ZBCore::Debugger::Warning(
                fmt::format("Cache: record \"{}\" has no registered type; not written", id),
                SharedSystems::SERVER_CACHE);
            continue;
        }
        const std::size_t start = out.size();
        writer.Text(*type);
        writer.Text(id);
        writer.U8(record->isTempObject ? RECORD_TEMPORARY : 0);
        const FieldCodecs::AbsentRecordsAsNull absentAsNull;
        if (!writer.Table(record->GenerateHashTable(false))) {
            out.resize(start);
            ZBCore::Debugger::Warning(
                fmt::format("Cache: record \"{}\" nests too deeply; not written", id),
                SharedSystems::SERVER_CACHE);
            continue;
        }
        ++written;
    }
    for (std::size_t i = 0; i < 4; ++i)
        out[countAt + i] = static_cast<std::uint8_t>(written >> (8 * i));

    writer.U32(static_cast<std::uint32_t>(localCache.size()));
    for (const auto& [name, request] : localCache) {
        writer.Text(name);
        WriteRequest(writer, request);
    }

    std::uint32_t answers = 0;
    for (const auto& [key, answer] : cacheRequests)
        answers += answer ? 1 : 0;
    writer.U32(answers);
    for (const auto& [key, answer] : cacheRequests) {
        if (!answer) continue;
        writer.Text(key);
        WriteAnswer(writer, *answer);
    }
    return out;
}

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
    if (!in.Count(records, 4 + 4 + 1 + 5)) return failed();
    snapshot.cacheObjects.reserve(std::min(records, MAX_RESERVE));
    for (std::uint32_t i = 0; i < records; ++i) {
        std::string type, id;
        std::uint8_t flags = 0;
        JsonTable table;
        if (!in.Text(type) || !in.Text(id) || !in.U8(flags) || !in.Table(table)) return failed();
        std::unique_ptr<Requests::ServerObjectDocument> record =
            ServerObjectFactory::CreateInstance(type);
        if (!record) {
            ++skipped;
            continue;
        }
        record->RestoreFromTable(std::move(table));
        record->isTempObject = (flags & RECORD_TEMPORARY) != 0;
        snapshot.cacheObjects.emplace_back(std::move(id), DocumentPtr(std::move(record)));
    }
    if (skipped > 0) {
        ZBCore::Debugger::Warning(
            fmt::format("Cache: {} records of unregistered types skipped", skipped),
            SharedSystems::SERVER_CACHE);
    }

    std::uint32_t requests = 0;
    if (!in.Count(requests, 64)) return failed();  // a name and the fixed fields at least
    snapshot.localCache.reserve(std::min(requests, MAX_RESERVE));
    for (std::uint32_t i = 0; i < requests; ++i) {
        std::string name;
        Request request;
        if (!in.Text(name) || !ReadRequest(in, request)) return failed();
        snapshot.localCache.emplace_back(std::move(name), std::move(request));
    }

    std::uint32_t answers = 0;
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
    if (graph.size() > MAX_SNAPSHOT_BYTES) {
        ZBCore::Debugger::Error(fmt::format("Cache: snapshot of {} bytes is above the limit of {}",
                                            graph.size(), MAX_SNAPSHOT_BYTES),
                                SharedSystems::SERVER_CACHE);
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> packed =
        ZBCore::Utils::Compression::CompressGZip(graph);
    if (!packed) return std::nullopt;
    std::vector<std::uint8_t> file;
    file.reserve(4 + packed->size());
    const auto length = static_cast<std::uint32_t>(graph.size());
    for (std::size_t i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    file.insert(file.end(), packed->begin(), packed->end());
    return file;
}

std::optional<std::vector<std::uint8_t>> CacheSerializer::Decompress(
    std::span<const std::uint8_t> file, std::string* error) {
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
    if (graph->size() < static_cast<std::size_t>(length)) {
        SetError(error, fmt::format("length {} but only {} bytes inflate", length, graph->size()));
        return std::nullopt;
    }
    graph->resize(static_cast<std::size_t>(length));
    return graph;
}

}  // namespace ZBServer
