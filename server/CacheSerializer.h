#pragma once

#include "server/JSON.h"
#include "server/Request.h"
#include "server/ServerObjectDocument.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ZBServer {

class IServerCache;
class ResponseObjectHandler;

// The snapshot of the backend cache that goes to disk: records by id, stored answers by request
// key, and the requests to send again after a restart (named "saved_request_" + n).
//
// Encoded form (the "graph"; integers little-endian):
//   "RVKC", u32 format version
//   u32 record count;  per record:  text object type, text id, u8 flags (1: temporary
//                                   document), value (the record written back, all keys)
//   u32 request count; per request: text name, the request's fields
//   u32 answer count;  per answer:  text request key, creation time, key, order, hit and helper
//                                   ids, flags
// A text is a u32 byte count and UTF-8 bytes; a value is a kind byte and its payload (tables
// and lists a u32 count and their members).
//
// Reading trusts nothing: every count and length is checked against the bytes left, nesting is
// limited, texts are made valid UTF-8, and a record is built only when its type is registered
// with the type registry (records of other types are skipped). Anything malformed fails the whole
// snapshot, which is then handled like a corrupt file. Bytes after the graph are ignored.
//
// File form: the graph's length as a 4-byte signed little-endian integer, then one gzip stream
// of the graph.
class CacheSerializer {
public:
    using DocumentPtr = std::shared_ptr<Requests::ServerObjectDocument>;
    using HandlerPtr = std::shared_ptr<ResponseObjectHandler>;

    static constexpr std::uint32_t FORMAT_VERSION = 1;
    // Neither a graph nor a cache file may be larger (a cache of a thousand records is a few
    // hundred kilobytes). Reading holds at most about 16 bytes of values per byte read.
    static constexpr std::size_t MAX_SNAPSHOT_BYTES = std::size_t{16} << 20;
    static constexpr int MAX_DEPTH = JSON::MAX_ENCODE_DEPTH;
    // The zlib level files are written at. Written on the main thread, the file is mostly
    // compression time; any level reads back the same, so files of other levels still load.
    static constexpr int COMPRESSION_LEVEL = 1;

    // Three empty tables.
    CacheSerializer() = default;

    std::vector<std::pair<std::string, DocumentPtr>> cacheObjects;
    std::vector<std::pair<std::string, HandlerPtr>> cacheRequests;
    std::vector<std::pair<std::string, Request>> localCache;

    // The graph. Answers are written from their serializable id lists when prepared
    // (PrepareForSerialize), else from their id sets. A record whose type is not registered, or
    // that nests deeper than MAX_DEPTH, is left out with a log line. A request's cache searches
    // are not kept: a request read back is sent again, not answered from the cache.
    std::vector<std::uint8_t> Serialize() const;
    // Answers are built against `cache` and still need HandlePostDeserialize. Nothing, with the
    // reason in `error`, when the graph is malformed.
    static std::optional<CacheSerializer> Deserialize(std::span<const std::uint8_t> graph,
                                                      IServerCache& cache,
                                                      std::string* error = nullptr);

    // The file form of a graph; nothing when it is too large or zlib fails.
    static std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> graph);
    // The graph in a file: the length must be within MAX_SNAPSHOT_BYTES and the gzip stream must
    // be whole (trailer checked) and inflate to at least that length; the first `length` bytes
    // are the graph. Nothing, with the reason in `error`, otherwise.
    static std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> file,
                                                               std::string* error = nullptr);
};

}  // namespace ZBServer
