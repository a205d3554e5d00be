/*
 * Checks the random source through its static calls: seeding, whole-number and float ranges, and
 * what an engine reset does to the seed. The generator's state is shared by the whole process, so
 * a test that relies on exact draws seeds it first. Whole-number ranges leave out their maximum,
 * while float ranges may return it.
 */
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

using Engine::Random;

class RandomTest : public ::testing::Test {
protected:
    // Draws move shared state on, so it is reset after each test and the next one does not inherit
    // a seed.
    void TearDown() override { Engine::HeadlessHost::Reset(); }
};

std::vector<int> Draws(std::uint32_t seed, int n, int min, int max) {
    Random::InitState(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Random::Range(min, max));
    return out;
}

TEST_F(RandomTest, ASeedRepeatsItsDrawsExactly) {
    EXPECT_EQ(Draws(7, 50, 0, 100), Draws(7, 50, 0, 100));
    EXPECT_NE(Draws(7, 50, 0, 100), Draws(8, 50, 0, 100));
    // The sequence is this platform-independent generator's own.
    EXPECT_EQ(Draws(1, 1, 0, 100), std::vector<int>{74});
    EXPECT_EQ(Draws(4, 1, 0, 100), std::vector<int>{40});
}

TEST_F(RandomTest, WholeNumbersStayInTheirRangeAndCoverIt) {
    Random::InitState(123);
    std::array<int, 10> seen{};
    for (int i = 0; i < 10'000; ++i) {
        const int v = Random::Range(-3, 7);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 7);
        // Draws run from -3 to 6, so adding 3 gives the indexes 0 to 9.
        ++seen[static_cast<std::size_t>(v + 3)];
    }
    for (int count : seen) {
        EXPECT_GT(count, 800);  // about 1,000 each
        EXPECT_LT(count, 1200);
    }
}

TEST_F(RandomTest, EdgeRanges) {
    Random::InitState(5);
    EXPECT_EQ(Random::Range(4, 4), 4);
    // With the bounds the wrong way round the first argument comes back.
    EXPECT_EQ(Random::Range(9, 2), 9);
    // This span is wider than an int can hold, so subtracting the bounds as ints would overflow.
    const int wide =
        Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
    for (int i = 0; i < 1000; ++i) {
        const float f = Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST_F(RandomTest, AnEngineResetForgetsTheSeed) {
    const std::vector<int> seeded = Draws(11, 20, 0, 1'000'000);
    Random::InitState(11);
    Engine::HeadlessHost::Reset();
    std::vector<int> after;
    for (int i = 0; i < 20; ++i)
        after.push_back(Random::Range(0, 1'000'000));
    EXPECT_NE(after, seeded);
}

}  // namespace
