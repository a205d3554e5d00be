/*
 * Hashes text with a single OpenSSL call and spells the digest out in hexadecimal; a failed digest
 * is logged and gives an empty string.
 */
#include "core/Utils/Encryption.h"

#include "core/Debugger.h"
#include "core/Utils/Utf8.h"

#include <openssl/evp.h>

namespace ZBCore::Utils {

std::string Encryption::CalculateMD5Hash(std::string_view input) {
    const std::string ascii = Utf8::ToAscii(input);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(ascii.data(), ascii.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        Debugger::Error("MD5 digest failed", SharedSystems::CORE);
        return {};
    }
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0x3F becomes 3 then F, and 0x0A keeps its leading zero.
        out += DIGITS[digest[i] >> 4];
        out += DIGITS[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace ZBCore::Utils
