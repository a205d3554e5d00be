/*
 * Checks the particle system through its particle counts, positions, colours and drawn pixels.
 * Most tests make an emitter with MakeEmitter, set its values and then move it on with Step or
 * Run, so time passes only when the test says so. The tests of the engine's own frame and of
 * drawing use the fixture's host and Draw instead, which step enabled emitters themselves. Seeds
 * are fixed, so a failing run can be repeated exactly.
 */
#include "RenderTestSupport.h"

#include "platform/device/Log.h"
#include "platform/engine/Templates.h"
#include "platform/render/ParticleSimulation.h"
#include "platform/render/ParticleSystem.h"

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>
#include <vector>

using Engine::Color;
using Engine::GameObject;
using Engine::ParticleSystem;
using Engine::Vector3;
using RenderTest::Near;

namespace {

using Preset = ParticleSystem::Preset;
constexpr float FRAME = 1.0f / 60.0f;

// Emitters stepped by hand (headless, nothing drawn) unless a test draws.
class ParticleTest : public RenderTest::RenderFixture {
protected:
    // The seed is set before the first step, so everything the emitter gives out follows from it.
    // The caller does not delete the returned pointer.
    ParticleSystem* MakeEmitter(std::uint32_t seed, const Vector3& at = {}) {
        auto* g = GameObject::Create("Emitter");
        g->transform().SetPosition(at);
        auto* p = g->AddComponent<ParticleSystem>();
        p->SetSeed(seed);
        return p;
    }
    // Returns copies, so a list taken before Restart or a further step still holds the old
    // positions.
    static std::vector<Vector3> Positions(const ParticleSystem& p) {
        std::vector<Vector3> out;
        for (const auto& particle : p.particles())
            out.push_back(particle.position);
        return out;
    }
    static void Run(ParticleSystem& p, float seconds) {
        // Rounds to the nearest whole number of frames: 0.25 s is 15 steps and 0.1 s is 6. Plain
        // truncation could lose a step when the float division lands just under a whole number.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / FRAME)); i < n; ++i)
            p.Step(FRAME);
    }
};

class PresetTest : public ParticleTest, public ::testing::WithParamInterface<Preset> {};

// The same seed plays the same particles; another seed other ones.
TEST_P(PresetTest, OneSeedGivesTheSamePositionsTwice) {
    ParticleSystem* a = MakeEmitter(7);
    ParticleSystem* b = MakeEmitter(7);
    ParticleSystem* other = MakeEmitter(8);
    for (ParticleSystem* p : {a, b, other}) {
        p->ApplyPreset(GetParam());
        // Replaces the preset's rate. At 30 a second, 15 steps give about 7 particles from the
        // rate alone, enough for the check of more than 5 below.
        p->SetRate(30);
        Run(*p, 0.25f);
    }
    // Two empty lists would compare equal, so the comparisons mean something only once particles
    // exist.
    ASSERT_GT(a->particleCount(), 5u);
    EXPECT_EQ(Positions(*a), Positions(*b));
    EXPECT_NE(Positions(*a), Positions(*other));
    // Restart goes back to the seed.
    const std::vector<Vector3> first = Positions(*a);
    a->Restart();
    Run(*a, 0.25f);
    EXPECT_EQ(Positions(*a), first);
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetTest,
                         ::testing::Values(Preset::Taser, Preset::Crash, Preset::CoinBurst),
                         [](const ::testing::TestParamInfo<Preset>& info) {
                             // The suffixes must differ, as GoogleTest refuses duplicate test
                             // names. A preset added to the values needs its own case, or it too
                             // would be called coin_burst.
                             switch (info.param) {
                                 case Preset::Taser:
                                     return "taser";
                                 case Preset::Crash:
                                     return "crash";
                                 default:
                                     return "coin_burst";
                             }
                         });

struct RateCase {
    const char* name;
    float rate;
    float seconds;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class RateTest : public ParticleTest, public ::testing::WithParamInterface<RateCase> {};

// At 7 a second a frame is worth only 7/60 of a particle, so the fractions must add up from step
// to step to reach 21 after 3 seconds. At 1000 a second one frame has to give out 16 or 17.
TEST_P(RateTest, RateTimesTimeParticlesComeOut) {
    const RateCase& c = GetParam();
    ParticleSystem* p = MakeEmitter(3);
    p->SetRate(c.rate);
    p->SetLife(100);  // none dies
    // The largest case makes 1500 particles, so the pool must be well above that or it would cap
    // the count.
    p->SetMaxParticles(100000);
    Run(*p, c.seconds);
    EXPECT_NEAR(static_cast<double>(p->particleCount()), c.rate * c.seconds, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RateTest,
                         ::testing::Values(RateCase{"slower_than_the_frames", 7, 3},
                                           RateCase{"one_a_frame", 60, 2},
                                           RateCase{"many_a_frame", 1000, 1.5f},
                                           RateCase{"none", 0, 2}));

TEST_F(ParticleTest, ParticlesDieAfterTheirLife) {
    ParticleSystem* p = MakeEmitter(1);
    p->SetRate(0);
    p->SetBurst(20);
    p->SetLife(0.5f);
    // Gives out the burst. With the 27 steps that follow, 28 frames or about 0.47 s have passed,
    // still within the 0.5 s life; 6 more make about 0.57 s, past it.
    p->Step(FRAME);
    EXPECT_EQ(p->particleCount(), 20u);
    Run(*p, 0.45f);
    EXPECT_EQ(p->particleCount(), 20u);
    Run(*p, 0.1f);
    EXPECT_EQ(p->particleCount(), 0u);
    // Their size and colour went from the start values towards the end ones.
    p->SetSizes(1, 0);
    p->SetColors(Color::red(), Color::blue());
    // The argument is an age in seconds, not a fraction of the life: 0.25 s of 0.5 s is halfway,
    // so size 1 to 0 gives 0.5. An age of 0.5 s is the end, fully blue.
    EXPECT_FLOAT_EQ(p->SizeAt(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(p->ColorAt(0.5f).b, 1.0f);
    EXPECT_FLOAT_EQ(p->ColorAt(0.0f).r, 1.0f);
}

TEST_F(ParticleTest, GravityPullsDown) {
    ParticleSystem* still = MakeEmitter(1, {0, 10, 0});
    ParticleSystem* pulled = MakeEmitter(1, {0, 10, 0});
    for (ParticleSystem* p : {still, pulled}) {
        p->SetRate(0);
        p->SetBurst(5);
        p->SetSpeed(0);
        p->SetLife(5);
    }
    pulled->SetGravity(10);
    // This step only brings the burst out. The 60 steps after it do the falling, so the speed ends
    // at 10 and not a frame's worth more.
    still->Step(FRAME);
    pulled->Step(FRAME);
    Run(*still, 1);
    Run(*pulled, 1);
    for (const auto& particle : still->particles())
        EXPECT_EQ(particle.position, Vector3(0, 10, 0));
    for (const auto& particle : pulled->particles()) {
        // Half g t squared, give or take a frame's step.
        EXPECT_NEAR(particle.position.y, 10 - 5, 0.1f);
        EXPECT_NEAR(particle.velocity.y, -10, 1e-3f);
        EXPECT_EQ(particle.position.x, 0);
    }
}

TEST_F(ParticleTest, ABurstAndEmitComeOutAtOnceUpToThePool) {
    ParticleSystem* p = MakeEmitter(1);
    p->SetRate(0);
    p->SetBurst(25);
    p->SetMaxParticles(30);
    p->SetSpeed(2);
    p->SetSpread(0);
    p->Step(FRAME);
    EXPECT_EQ(p->particleCount(), 25u);
    // Emit needs no step: the count goes from 25 to 28 at once. Ten more would make 38, so only 2
    // of them fit in the pool of 30.
    p->Emit(3);
    EXPECT_EQ(p->particleCount(), 28u);
    p->Emit(10);
    EXPECT_EQ(p->particleCount(), 30u) << "the pool is full";
    // No spread: straight up the emitter's axis.
    p->Step(FRAME);
    for (const auto& particle : p->particles())
        EXPECT_NEAR(particle.velocity.x, 0, 1e-5f);
    // The burst comes once per enable.
    Run(*p, 0.5f);
    EXPECT_EQ(p->particleCount(), 30u);
    p->SetEnabled(false);
    p->Restart();
    p->SetEnabled(true);
    p->Step(FRAME);
    // Exactly 25, not a full pool of 30: the old particles are gone and the burst has come out
    // again.
    EXPECT_EQ(p->particleCount(), 25u);
}

// A file asking for a negative life or pool: a default, one line, no crash.
TEST_F(ParticleTest, BadValuesGetADefaultAndOneLine) {
    Platform::LogCapture log;
    auto* g = GameObject::Create("Broken");
    // Inactive while the bad values go in, so all three are already set when the object is
    // switched on.
    g->SetActive(false);
    auto* p = g->AddComponent<ParticleSystem>();
    p->SetLife(-1);
    p->SetMaxParticles(-5);
    // NaN compares false with everything, so a plain test for a negative rate would not catch it.
    p->SetRate(std::nanf(""));
    g->SetActive(true);
    Run(*p, 0.5f);
    EXPECT_EQ(p->life(), 1.0f);
    EXPECT_EQ(p->maxParticles(), 1000);
    EXPECT_EQ(p->rate(), 0.0f);
    int lines = 0;
    for (const auto& line : log.Lines())
        lines += line.message.find("particles 'Broken'") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(ParticleTest, FilesSetEveryField) {
    Platform::LogCapture log;
    GameObject* g = Engine::Templates::Instantiate("Prefabs/Sparks");
    ASSERT_NE(g, nullptr);
    auto* p = g->GetComponent<ParticleSystem>();
    ASSERT_NE(p, nullptr);
    // These numbers mirror the Sparks prefab among the render fixtures; change both together.
    EXPECT_EQ(p->rate(), 12.0f);
    EXPECT_EQ(p->burst(), 4);
    EXPECT_EQ(p->life(), 0.75f);
    EXPECT_EQ(p->speed(), 3.0f);
    EXPECT_EQ(p->spread(), 30.0f);
    EXPECT_EQ(p->gravity(), 2.0f);
    EXPECT_EQ(p->seed(), 99u);
    EXPECT_EQ(p->maxParticles(), 50);
    EXPECT_FALSE(p->emitting());
    EXPECT_FLOAT_EQ(p->SizeAt(0.375f), 0.3f);
    EXPECT_FLOAT_EQ(p->ColorAt(0.75f).r, 0.0f);
    EXPECT_EQ(p->materialColor(), Color(0.5f, 0.5f, 1, 1));
    // Not emitting: only the burst comes out.
    Run(*p, 1.0f / 3.0f);
    EXPECT_EQ(p->particleCount(), 4u);
    for (const auto& line : log.Lines())
        ADD_FAILURE() << line.message;
}

// The engine's frame moves enabled emitters; a disabled one stays.
TEST_F(ParticleTest, TheFrameStepsEnabledEmitters) {
    ParticleSystem* on = MakeEmitter(1);
    ParticleSystem* off = MakeEmitter(1);
    on->SetRate(60);
    off->SetRate(60);
    off->SetEnabled(false);
    for (int i = 0; i < 30; ++i)
        host.Step();
    EXPECT_NEAR(static_cast<double>(on->particleCount()), 30, 1.0);
    EXPECT_EQ(off->particleCount(), 0u);
}

// A coin burst in front of the camera shows gold, in one draw of two triangles a coin.
TEST_F(ParticleTest, ABurstIsDrawnInItsColour) {
    RenderTest::MakeCamera({0, 0, -10});
    ParticleSystem* coins = MakeEmitter(5);
    coins->ApplyPreset(Preset::CoinBurst);
    coins->SetSizes(1, 1);
    // Draw steps the host one frame first, and that frame brings the burst out.
    Draw();
    // Just out: every coin at the emitter, its start colour.
    ASSERT_EQ(coins->particleCount(), 30u);
    EXPECT_EQ(m_surface->stats().faces, 60u);
    const Vector3 s = Engine::Camera::main()->WorldToScreenPoint({0, 0, 0});
    EXPECT_TRUE(Near(At(static_cast<int>(s.x), static_cast<int>(s.y)), {255, 214, 0}));
    // Spread out a moment later: gold-ish pixels away from the middle, none while off.
    for (int i = 0; i < 15; ++i)
        host.Step();
    auto goldPixels = [&] {
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const RenderTest::Rgb c = At(x, y);
                // The start colour passes: 214 is 0.84 of 255, between the two green limits, and
                // blue is 0. The black background fails on red.
                n += c.r > 100 && c.g > c.r * 0.6 && c.g < c.r * 0.95 && c.b < c.r * 0.3;
            }
        return n;
    };
    Draw();
    EXPECT_GT(goldPixels(), 200);
    coins->SetEnabled(false);
    Draw();
    EXPECT_EQ(goldPixels(), 0);
}

}  // namespace
