#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCore::Utils {

// Text packed as Base64 of one gzip stream: how save records carry their data.
class Compression {
public:
    // The UTF-8 bytes of the text, gzipped, in standard Base64. Nothing when zlib fails.
    static std::optional<std::string> CompressStringGZip(std::string_view inputString);
    // Base64-decoded, gunzipped and read as text (a byte-order mark picks the encoding and is
    // dropped; malformed UTF-8 becomes U+FFFD). Nothing, with a log line, when the Base64 or the
    // gzip stream is damaged or cut short.
    static std::optional<std::string> DecompressStringGZip(std::string_view compressedString);

    // zlib's default: level 6.
    static constexpr int DEFAULT_LEVEL = -1;

    // Raw bytes as one gzip stream (how binary files are packed), at a zlib level from 1
    // (fastest) to 9 (smallest). Nothing when zlib fails. Every level reads back the same way.
    static std::optional<std::vector<std::uint8_t>> CompressGZip(
        std::span<const std::uint8_t> bytes, int level = DEFAULT_LEVEL);
    // The bytes of one whole gzip stream, its trailer checked. Nothing when the stream is damaged
    // or cut short, or would inflate to more than `maxBytes` (a guard against tiny files that
    // inflate to huge ones). Logs nothing: the caller knows what the bytes were.
    //
    // `expectedBytes` (a length the caller's file header gives) sizes the output once, so a
    // stream of that length inflates in place with no regrowth; it is only a hint, capped at
    // `maxBytes`: a stream that turns out longer grows the buffer, one that turns out shorter is
    // returned as it is.
    static std::optional<std::vector<std::uint8_t>> DecompressGZip(
        std::span<const std::uint8_t> bytes, std::size_t maxBytes, std::size_t expectedBytes = 0);
};

}  // namespace ZBCore::Utils
