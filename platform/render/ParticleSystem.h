#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Sparks, debris and coin showers: a pool of small quads that face the
// camera, emitted from the object's position into a cone about its up axis
// and then left to fly on their own in world space (the emitter may move
// away). Each lives `life` seconds at its emitted speed, pulled down (world
// -Y) by `gravity` units per second squared; its size and colour go from
// their start to their end values over its life. While emitting, `rate`
// particles a second come out; `burst` come out at once when it is enabled
// (and Emit(n) adds n at any time). The pool holds at most maxParticles;
// emissions past that are dropped.
//
// Seeded: one seed gives the same particles every run (Restart goes back to
// it). The particle step (ParticleSimulation) moves every enabled emitter
// once a frame by the game's delta time, headless too; drawing reads the
// pool (one draw per emitter, blended, unlit, tinted by its material's
// colour and texture).
class ParticleSystem final : public Renderer {
public:
    // What one particle is while it lives.
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0.0f;
    };
    // Ready-made looks the game uses.
    enum class Preset : int { Taser = 0, Crash = 1, CoinBurst = 2 };

    static void RegisterType();

    float rate() const { return m_rate; }
    void SetRate(float perSecond) { m_rate = perSecond; }
    int burst() const { return m_burst; }
    void SetBurst(int count) { m_burst = count; }
    float life() const { return m_life; }
    void SetLife(float seconds) { m_life = seconds; }
    float speed() const { return m_speed; }
    void SetSpeed(float unitsPerSecond) { m_speed = unitsPerSecond; }
    // Half the cone's opening, in degrees (0: straight up its axis; 180: every way).
    float spread() const { return m_spread; }
    void SetSpread(float degrees) { m_spread = degrees; }
    float gravity() const { return m_gravity; }
    void SetGravity(float unitsPerSecondSquared) { m_gravity = unitsPerSecondSquared; }
    void SetSizes(float start, float end) {
        m_startSize = start;
        m_endSize = end;
    }
    void SetColors(const Color& start, const Color& end) {
        m_startColor = start;
        m_endColor = end;
    }
    std::uint32_t seed() const { return m_seed; }
    // The stream starts again from the new seed at the next emission.
    void SetSeed(std::uint32_t seed) {
        m_seed = seed;
        m_state = 0;
    }
    int maxParticles() const { return m_maxParticles; }
    void SetMaxParticles(int n) { m_maxParticles = n; }
    bool emitting() const { return m_emitting; }
    void SetEmitting(bool on) { m_emitting = on; }

    // Takes the preset's values (seed and emitting kept).
    void ApplyPreset(Preset preset);

    // n particles now, as many as the pool has room for.
    void Emit(int n);
    // Empties the pool, goes back to the seed and is due its burst again.
    void Restart();
    // Moves the particles on by `seconds`: ages them, drops the dead ones,
    // moves the rest, then emits what the rate (and a due burst) asks for.
    void Step(float seconds);

    // The live particles (their order changes as particles die).
    const std::vector<Particle>& particles() const { return m_live; }
    std::size_t particleCount() const { return m_live.size(); }
    // Size and colour a particle of that age shows.
    float SizeAt(float age) const;
    Color ColorAt(float age) const;

    Bounds bounds() const override;
    void PopulateDrawList(WorldDrawList& list, const WorldView& view) const override;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Values a damaged file could make unsafe, put right (logged once each).
    void CheckValues();
    float NextUnit();  // [0, 1)
    void Spawn(const Vector3& origin, const Vector3& axis);

    float m_rate = 10.0f;
    int m_burst = 0;
    float m_life = 1.0f;
    float m_speed = 5.0f;
    float m_spread = 25.0f;
    float m_startSize = 0.2f;
    float m_endSize = 0.0f;
    Color m_startColor = Color::white();
    Color m_endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float m_gravity = 0.0f;
    std::uint32_t m_seed = 1;
    int m_maxParticles = 1000;
    bool m_emitting = true;

    std::vector<Particle> m_live;  // reserved to maxParticles: no allocation while it runs
    std::uint64_t m_state = 0;     // the random stream (0: not started from the seed yet)
    float m_owed = 0.0f;           // the rate's fraction of a particle carried to the next step
    bool m_burstDue = true;
    bool m_warned = false;
    Bounds m_bounds;
};

}  // namespace Engine
