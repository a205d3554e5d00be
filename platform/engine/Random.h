#pragma once

#include <cstdint>

namespace Engine {

// The engine's shared random source, for gameplay draws (which reward to
// offer, whether a chance comes up). One generator for the process, seeded
// from the operating system's entropy when first used; InitState gives a
// fixed seed, after which the draws repeat exactly (tests, replays). Not for
// secrets. Main thread only.
class Random {
public:
    Random() = delete;

    // Restarts the sequence from `seed`.
    static void InitState(std::uint32_t seed);

    // A whole number from minInclusive up to maxExclusive, every value equally
    // likely; minInclusive itself when the range is empty (max <= min).
    static int Range(int minInclusive, int maxExclusive);
    // A number from minInclusive to maxInclusive (either order).
    static float Range(float minInclusive, float maxInclusive);
    // A number from 0 to 1, both included.
    static float value();

    // Forgets the sequence: the next draw seeds again from entropy (engine reset).
    static void Reset();
};

}  // namespace Engine
