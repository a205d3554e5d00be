#include "platform/engine/Random.h"

#include <random>

namespace Engine {

namespace {

// Marsaglia's xorshift128: small, fast and the same on every platform, so a
// seed gives the same draws everywhere (the standard distributions do not).
struct State {
    std::uint32_t x = 0, y = 0, z = 0, w = 0;
    bool seeded = false;

    void Seed(std::uint32_t seed) {
        // Spread one word over four (the multiplier is the one Mersenne Twister seeding uses);
        // an all-zero state would only ever give zeros.
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
        if ((x | y | z | w) == 0) w = 1;
        seeded = true;
    }

    std::uint32_t Next() {
        if (!seeded) Seed(std::random_device{}());
        const std::uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Random::InitState(std::uint32_t seed) {
    S().Seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                          static_cast<std::int64_t>(minInclusive));
    // Draws at or above the last whole multiple of the span are thrown back, so
    // no value is favoured.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t draw = S().Next();
    while (draw >= limit)
        draw = S().Next();
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(draw % span));
}

float Random::value() {
    // 24 bits: every step a float can hold between 0 and 1, both ends reachable.
    return static_cast<float>(S().Next() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = value();
    return minInclusive + (maxInclusive - minInclusive) * t;
}

void Random::Reset() {
    S() = State{};
}

}  // namespace Engine
