#pragma once

#include <optional>
#include <string>
#include <string_view>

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
};

}  // namespace ZBCore::Utils
