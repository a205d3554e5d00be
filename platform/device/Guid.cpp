/*
 * Fills 16 bytes from the seeded generator if there is one, else from the system, then stamps the
 * version and variant bits and prints them as hexadecimal.
 */
#include "platform/device/Guid.h"

#include <openssl/rand.h>

#include <array>
#include <memory>
#include <random>

namespace Platform {

namespace {
// Null unless Seed has run since the last Reset.
std::unique_ptr<std::mt19937_64> s_seeded;

void Fill(std::array<unsigned char, 16>& bytes) {
    if (s_seeded) {
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>((*s_seeded)() & 0xFF);
        return;
    }
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1) return;
    // OpenSSL without entropy: the standard source is still far better than a fixed GUID.
    std::random_device device;
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(device() & 0xFF);
}
}  // namespace

std::string Guid::NewGuid() {
    std::array<unsigned char, 16> bytes{};
    Fill(bytes);
    // Keeps the low four bits and sets the high ones to version 4: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits become 10, the variant, so 0xFF turns into 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += HEX[bytes[i] >> 4];
        out += HEX[bytes[i] & 0x0F];
    }
    return out;
}

void Guid::Seed(std::uint64_t seed) {
    s_seeded = std::make_unique<std::mt19937_64>(seed);
}

void Guid::Reset() {
    s_seeded.reset();
}

}  // namespace Platform
