// Arbitrary bytes through the backend codec: decoding must never crash; whatever decodes must
// encode, and the encoded text must read back unchanged: decoded texts are valid UTF-8 (malformed
// bytes become U+FFFD while decoding), so already the first encode is stable.

#include "server/JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

std::string Trip(const std::string& text) {
    bool success = false;
    const JsonValue value = JSON::JsonDecode(text, success);
    if (!success) std::abort();  // the codec's own output always reads back
    std::optional<std::string> encoded = JSON::JsonEncode(value);
    if (!encoded) std::abort();
    return *encoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool success = false;
    const JsonValue value = JSON::JsonDecode(text, success);
    (void)JSON::JsonDecode(std::span<const std::uint8_t>(data, size));

    const std::optional<std::string> encoded = JSON::JsonEncode(value);
    if (!encoded) std::abort();  // decoded trees are never too deep to encode
    if (!success) return 0;

    if (Trip(*encoded) != *encoded) std::abort();
    return 0;
}
