#pragma once

#include <string>
#include <string_view>

namespace ZBCore::Utils {

// Digests that name things (session ids, vendor ids): not for secrets.
class Encryption {
public:
    // MD5 of the text's ASCII bytes (each non-ASCII UTF-16 unit becomes '?'), as 32 upper-case
    // hexadecimal digits.
    static std::string CalculateMD5Hash(std::string_view input);
};

}  // namespace ZBCore::Utils
