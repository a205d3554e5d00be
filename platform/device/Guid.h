#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Random (version 4) GUIDs as 36 lower-case hexadecimal characters with hyphens (8-4-4-4-12).
// Drawn from OpenSSL's RAND_bytes; a test seeds a generator of its own for repeatable ones.
// Main thread.
class Guid {
public:
    static std::string NewGuid();
    // From now on GUIDs come from a generator seeded with `seed`.
    static void Seed(std::uint64_t seed);
    // Back to the system's random source.
    static void Reset();
};

}  // namespace Platform
