#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Backend {

// The few primitives the service needs, all over OpenSSL.
class Crypto {
public:
    // Standard Base64 (with padding) of HMAC-SHA256(key, message).
    static std::string HmacSha256Base64(std::string_view key, std::string_view message);
    static std::string Base64(std::string_view bytes);
    static std::string Sha256Hex(std::string_view bytes);
    // Lower-case hex of `byteCount` bytes from the cryptographic generator; empty on failure.
    static std::string RandomHex(std::size_t byteCount);
    // Constant time for equal lengths; different lengths compare unequal.
    static bool SecureEquals(std::string_view a, std::string_view b);
};

}  // namespace Backend
