#include "core/Utils/Compression.h"

#include "core/Debugger.h"
#include "core/Utils/Base64.h"
#include "core/Utils/Utf8.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace ZBCore::Utils {

namespace {

constexpr int GZIP_WINDOW_BITS = 15 + 16;  // deflate window with a gzip header and trailer

}  // namespace

std::optional<std::vector<std::uint8_t>> Compression::CompressGZip(
    std::span<const std::uint8_t> bytes, int level) {
    static_assert(DEFAULT_LEVEL == Z_DEFAULT_COMPRESSION);
    if (bytes.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        Debugger::Error("gzip: deflateInit2 failed", SharedSystems::CORE);
        return std::nullopt;
    }
    // deflateBound already counts the gzip header and trailer. The room starts at a quarter of
    // the input (what the data packed here usually takes at most) and doubles up to the bound
    // when the stream needs more: a buffer of the whole bound would be cleared, every page of it
    // touched, for output a fraction of its size.
    const std::size_t bound = deflateBound(&stream, static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(std::min(bound, bytes.size() / 4 + 1024));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::size_t written = 0;
    int status = Z_OK;
    for (;;) {
        stream.next_out = out.data() + written;
        stream.avail_out = static_cast<uInt>(out.size() - written);
        status = deflate(&stream, Z_FINISH);
        written = out.size() - stream.avail_out;
        if (status != Z_OK && status != Z_BUF_ERROR) break;
        if (out.size() >= bound) break;  // cannot happen within the bound; never loops for ever
        out.resize(std::min(bound, out.size() * 2));
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        Debugger::Error("gzip: deflate did not finish", SharedSystems::CORE);
        return std::nullopt;
    }
    out.resize(written);
    return out;
}

std::optional<std::vector<std::uint8_t>> Compression::DecompressGZip(
    std::span<const std::uint8_t> bytes, std::size_t maxBytes, std::size_t expectedBytes) {
    if (bytes.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
    z_stream stream{};
    if (inflateInit2(&stream, GZIP_WINDOW_BITS) != Z_OK) {
        Debugger::Error("gzip: inflateInit2 failed", SharedSystems::CORE);
        return std::nullopt;
    }
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    // Inflated straight into the result: sized once from the hint, grown only when the stream
    // is longer (doubling, never past the cap). One byte more than the hint lets a stream of
    // exactly that length reach its end without a regrowth to find there is nothing left.
    constexpr std::size_t MIN_ROOM = 16384;
    const std::size_t first = expectedBytes > 0 ? expectedBytes + 1 : MIN_ROOM;
    std::vector<std::uint8_t> out(std::min(first, maxBytes == 0 ? std::size_t{1} : maxBytes));
    std::size_t produced = 0;
    // Each round has fresh room, so anything but Z_OK ends it: the stream's end, damage, or
    // (Z_BUF_ERROR) input that stops before the end.
    int status = Z_OK;
    while (status == Z_OK) {
        if (produced == out.size()) {
            if (out.size() > maxBytes) {
                status = Z_MEM_ERROR;
                break;
            }
            const std::size_t room = std::max(out.size(), MIN_ROOM);
            out.resize(out.size() + std::min(room, maxBytes + 1 - out.size()));
        }
        const std::size_t room =
            std::min<std::size_t>(out.size() - produced, std::numeric_limits<uInt>::max());
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced > maxBytes) return std::nullopt;
    out.resize(produced);
    return out;
}

std::optional<std::string> Compression::CompressStringGZip(std::string_view inputString) {
    std::optional<std::vector<std::uint8_t>> packed = CompressGZip(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(inputString.data()), inputString.size()));
    if (!packed) return std::nullopt;
    return Base64::Encode(*packed);
}

std::optional<std::string> Compression::DecompressStringGZip(std::string_view compressedString) {
    const std::optional<std::vector<std::uint8_t>> packed = Base64::Decode(compressedString);
    if (!packed) {
        Debugger::Warning("gzip: text is not Base64", SharedSystems::CORE);
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> bytes =
        DecompressGZip(*packed, std::numeric_limits<std::size_t>::max());
    if (!bytes) {
        Debugger::Warning("gzip: stream is damaged or cut short", SharedSystems::CORE);
        return std::nullopt;
    }
    return Utf8::FromBytesWithBom(*bytes);
}

}  // namespace ZBCore::Utils
