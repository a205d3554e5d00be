/*
 * Wraps OpenSSL's block coder, which works on int lengths and whole groups of 3 bytes and 4
 * characters. The code around it checks sizes, strips blanks and corrects the lengths the coder
 * reports.
 */
#include "core/Utils/Base64.h"

#include <openssl/evp.h>

#include <limits>

namespace ZBCore::Utils {

namespace {

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    // Keeps the encoded length, 4 characters for each 3 bytes, within the int that EVP_EncodeBlock
    // takes and returns. Larger input gives an empty string, the same result as empty input.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4 * 3)) {
        return {};
    }
    // The extra byte holds the terminating zero EVP_EncodeBlock writes: one input byte needs 5
    // here, and the resize below keeps 4.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::string Base64::Encode(std::string_view bytes) {
    return Encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        clean += c;
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    if (clean.empty()) return std::vector<std::uint8_t>{};
    if (clean.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    // At most two '=' count as padding. In "A===" the third one is left to the alphabet check,
    // which refuses it. The text has at least four characters here, so the index stays in range.
    while (padding < 2 && clean[clean.size() - 1 - padding] == '=')
        ++padding;
    for (std::size_t i = 0; i < clean.size() - padding; ++i) {
        if (!IsAlphabet(clean[i])) return std::nullopt;
    }
    std::vector<std::uint8_t> out(clean.size() / 4 * 3);
    const int written =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                        static_cast<int>(clean.size()));
    if (written < 0 || static_cast<std::size_t>(written) != out.size()) return std::nullopt;
    // The decoder counts the bytes the padding stands for; they are not data.
    out.resize(out.size() - padding);
    return out;
}

}  // namespace ZBCore::Utils
