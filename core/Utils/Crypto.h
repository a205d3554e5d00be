#pragma once

#include <string>
#include <string_view>

namespace ZBCore::Utils {

// The backend request signature.
class Crypto {
public:
    // HMAC-SHA256 keyed with the ASCII bytes of `authCreationKey` over the ASCII bytes of
    // `requestData` (each non-ASCII UTF-16 unit becomes '?'), in standard Base64: 44 characters
    // ending in one "=". Empty when the digest cannot be made (logged).
    static std::string GetHMAC(std::string_view authCreationKey, std::string_view requestData);
};

}  // namespace ZBCore::Utils
