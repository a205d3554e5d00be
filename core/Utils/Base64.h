#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZBCore::Utils {

// Standard Base64 ("+", "/", "=" padding, no line breaks), the form every digest and compressed
// text of the services layer is written in.
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    static std::string Encode(std::string_view bytes);
    // Blanks and line breaks are skipped; anything else that is not Base64 (a bad character,
    // padding in the middle, a length that is not a multiple of four) gives nothing.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace ZBCore::Utils
