/*
 * Simulates a pool of particles on the CPU and draws them as camera-facing quads. OnEnable repairs
 * the settings, reserves the pool and joins ParticleSimulation, which then calls Step each frame.
 * Step ages and moves what is alive, emits through Emit and Spawn, and last refits the bounds.
 * Drawing only reads the pool and works out size and colour from each particle's age.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSimulation.h"
#include "platform/render/WorldDrawList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

// Far more than a phone draws; a damaged file asking more gets this.
constexpr int POOL_LIMIT = 100000;

// Scatters the seed's bits, so that neighbouring seeds such as 1 and 2 start unrelated streams.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleSystem::ApplyPreset(Preset preset) {
    // One burst each, no steady rate.
    struct Look {
        int burst;
        float life, speed, spread, gravity, startSize, endSize;
        Color startColor, endColor;
    };
    static constexpr Look LOOKS[] = {
        // Taser: a short crackle of blue-white sparks.
        {40,
         0.35f,
         6.0f,
         60.0f,
         4.0f,
         0.08f,
         0.02f,
         {0.85f, 0.93f, 1.0f, 1.0f},
         {0.3f, 0.5f, 1.0f, 0.0f}},
        // Crash: orange bits cooling to grey as they fall.
        {60,
         1.2f,
         5.0f,
         70.0f,
         9.81f,
         0.25f,
         0.1f,
         {1.0f, 0.55f, 0.15f, 1.0f},
         {0.4f, 0.4f, 0.42f, 0.0f}},
        // Coin burst: gold thrown up and falling back.
        {30,
         1.0f,
         4.0f,
         45.0f,
         6.0f,
         0.3f,
         0.2f,
         {1.0f, 0.84f, 0.0f, 1.0f},
         {1.0f, 0.75f, 0.1f, 0.0f}},
    };
    const auto index = static_cast<std::size_t>(preset);
    // A negative preset turns into a huge index in the cast, so this one test covers both ends.
    if (index >= std::size(LOOKS)) {
        Platform::Log::Warning("particles", "no preset {}; the emitter keeps its values",
                               static_cast<int>(preset));
        return;
    }
    const Look& look = LOOKS[index];
    m_rate = 0.0f;
    m_burst = look.burst;
    m_life = look.life;
    m_speed = look.speed;
    m_spread = look.spread;
    m_gravity = look.gravity;
    m_startSize = look.startSize;
    m_endSize = look.endSize;
    m_startColor = look.startColor;
    m_endColor = look.endColor;
    // Makes room for the whole burst: a pool of 20 would cut a burst of 60 to 20. A larger pool is
    // kept.
    m_maxParticles = std::max(m_maxParticles, m_burst);
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    CheckValues();
    // Has to follow CheckValues, since a negative maximum would become an enormous size here.
    m_live.reserve(static_cast<std::size_t>(m_maxParticles));
    m_burstDue = true;
    m_bounds = Bounds(transform().position(), Vector3::zero());
    ParticleSimulation::Instance().Add(*this);
}

// The live particles stay in the pool, frozen until the emitter is enabled and stepped again.
void ParticleSystem::OnDisable() {
    ParticleSimulation::Instance().Remove(*this);
    Renderer::OnDisable();
}

void ParticleSystem::CheckValues() {
    const char* bad = nullptr;
    // Replaces a value that fails its test and remembers only the first such name, which is the
    // one the warning shows.
    auto fix = [&bad](auto& value, auto fallback, bool ok, const char* name) {
        if (ok) return;
        value = fallback;
        if (!bad) bad = name;
    };
    fix(m_rate, 0.0f, std::isfinite(m_rate) && m_rate >= 0.0f, "rate");
    fix(m_burst, 0, m_burst >= 0, "burst");
    // Zero is refused as well, because SizeAt and ColorAt divide by the life.
    fix(m_life, 1.0f, std::isfinite(m_life) && m_life > 0.0f, "life");
    fix(m_speed, 0.0f, std::isfinite(m_speed), "speed");
    fix(m_spread, 0.0f, std::isfinite(m_spread), "spread");
    fix(m_gravity, 0.0f, std::isfinite(m_gravity), "gravity");
    fix(m_maxParticles, 1000, m_maxParticles >= 0 && m_maxParticles <= POOL_LIMIT, "maxParticles");
    // Runs after the finite test, as a NaN would pass through clamp. A finite angle outside the
    // range is limited without a warning: 200 becomes 180.
    m_spread = std::clamp(m_spread, 0.0f, 180.0f);
    if (bad && !m_warned) {
        m_warned = true;
        Platform::Log::Warning("render", "particles '{}': {} out of range; using a default",
                               gameObject().name(), bad);
    }
}

float ParticleSystem::NextUnit() {
    // xorshift64*: fast, and the same stream for the same seed everywhere.
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    const std::uint64_t r = m_state * 0x2545F4914F6CDD1Dull;
    // A float holds 24 bits exactly, so keeping the top 24 means the result cannot round up to 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::Restart() {
    m_live.clear();
    // The low bit keeps the state from being 0, a value xorshift never leaves and which Emit takes
    // to mean not seeded.
    m_state = SplitMix(m_seed) | 1u;
    m_owed = 0.0f;
    m_burstDue = true;
}

void ParticleSystem::Spawn(const Vector3& origin, const Vector3& axis) {
    if (m_live.size() >= static_cast<std::size_t>(m_maxParticles)) return;
    // Evenly over the cone's cap: cos of the angle off the axis uniform.
    const float cosMax = std::cos(m_spread * std::numbers::pi_v<float> / 180.0f);
    // With a spread of 60 degrees cosMax is 0.5, so a draw of 0.5 gives 0.75, about 41 degrees off
    // the axis. The angle is drawn before phi; swapping the two changes what a seed produces.
    const float cosT = 1.0f - NextUnit() * (1.0f - cosMax);
    // Rounding can push the difference just below 0, which would make the root NaN.
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = NextUnit() * 2.0f * std::numbers::pi_v<float>;
    // The helper must not be parallel to the axis, or the cross product vanishes; a nearly
    // vertical axis therefore uses right.
    const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3::up() : Vector3::right();
    const Vector3 u = Vector3::Cross(axis, helper).normalized();
    const Vector3 v = Vector3::Cross(axis, u);
    const Vector3 dir = axis * cosT + u * (sinT * std::cos(phi)) + v * (sinT * std::sin(phi));
    m_live.push_back({origin, dir * m_speed, 0.0f});
}

void ParticleSystem::Emit(int n) {
    if (n <= 0) return;
    if (m_state == 0) m_state = SplitMix(m_seed) | 1u;
    const Vector3 origin = transform().position();
    Vector3 axis = transform().TransformDirection(Vector3::up()).normalized();
    if (axis == Vector3::zero()) axis = Vector3::up();
    // Negative when the maximum was lowered below the live count; the loop then adds nothing.
    const int room = m_maxParticles - static_cast<int>(m_live.size());
    for (int i = 0; i < std::min(n, room); ++i)
        Spawn(origin, axis);
}

void ParticleSystem::Step(float seconds) {
    // Written as a negation so that NaN is caught too. A step of 0 still emits a due burst and
    // refits the bounds.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) seconds = 0.0f;
    // Age and drop the dead (swapped with the last: order does not matter).
    const float fall = m_gravity * seconds;
    for (std::size_t i = 0; i < m_live.size();) {
        Particle& p = m_live[i];
        p.age += seconds;
        if (p.age >= m_life) {
            // The index stays put, so the particle moved into this slot is aged in the same pass.
            p = m_live.back();
            m_live.pop_back();
            continue;
        }
        // Velocity changes before position: from rest, with gravity 10 and a step of 0.1, the
        // particle moves down 0.1.
        p.velocity.y -= fall;
        p.position += p.velocity * seconds;
        ++i;
    }
    // Emitting after the move leaves new particles at the origin with age 0 for this frame. The
    // burst goes first and so has first claim on the free room.
    if (m_burstDue) {
        m_burstDue = false;
        Emit(m_burst);
    }
    if (m_emitting && m_rate > 0.0f) {
        // At rate 25 and steps of 0.1, 2.5 are owed: 2 come out and 0.5 carries over, so the next
        // step emits 3. Particles a full pool drops are not owed again.
        m_owed += m_rate * seconds;
        const float whole = std::floor(m_owed);
        m_owed -= whole;
        // Capped before the cast, because converting a float too large for int is undefined.
        Emit(static_cast<int>(std::min(whole, static_cast<float>(POOL_LIMIT))));
    }
    // Bounds for culling: every live particle with room for its largest size
    // (plain comparisons: the library's fmin and fmax are calls).
    if (m_live.empty()) {
        m_bounds = Bounds(transform().position(), Vector3::zero());
        return;
    }
    Vector3 lo = m_live.front().position, hi = lo;
    for (const Particle& p : m_live) {
        const Vector3& q = p.position;
        lo.x = q.x < lo.x ? q.x : lo.x;
        lo.y = q.y < lo.y ? q.y : lo.y;
        lo.z = q.z < lo.z ? q.z : lo.z;
        hi.x = q.x > hi.x ? q.x : hi.x;
        hi.y = q.y > hi.y ? q.y : hi.y;
        hi.z = q.z > hi.z ? q.z : hi.z;
    }
    const float pad = std::max(m_startSize, m_endSize) * 0.5f;
    const Vector3 margin(pad, pad, pad);
    m_bounds = Bounds::MinMax(lo - margin, hi + margin);
}

float ParticleSystem::SizeAt(float age) const {
    // With life 2 and sizes 0.2 to 0, an age of 0.5 gives t = 0.25 and a size of 0.15.
    const float t = std::clamp(age / m_life, 0.0f, 1.0f);
    return m_startSize + (m_endSize - m_startSize) * t;
}

Color ParticleSystem::ColorAt(float age) const {
    return Lerp(m_startColor, m_endColor, std::clamp(age / m_life, 0.0f, 1.0f));
}

Bounds ParticleSystem::bounds() const {
    return m_bounds;
}

// Every live particle as a quad facing the camera, coloured by its age, in one item; unlit
// (sparks and coins glow), still fogged.
void ParticleSystem::PopulateDrawList(WorldDrawList& list, const WorldView& view) const {
    if (m_live.empty()) return;
    // The view's axes are worked out once, as all the quads share the camera's orientation.
    const Vector3 right = view.rotation * Vector3::right();
    const Vector3 up = view.rotation * Vector3::up();
    const Vector3 n = -(view.rotation * Vector3::forward());
    const Material* material = sharedMaterial();
    WorldSurface surface;
    surface.texture = material ? material->mainTexture() : nullptr;
    surface.color = materialColor();
    surface.unlit = true;
    surface.blended = true;
    list.BeginTriangles(surface);
    for (const Particle& p : m_live) {
        const float half = SizeAt(p.age) * 0.5f;
        // Skips sizes that are zero, negative or NaN, such as a particle that has shrunk away.
        if (!(half > 0.0f)) continue;
        const Color c = ColorAt(p.age);
        const Vector3 dx = right * half, dy = up * half;
        // Corners run lower left, lower right, upper right, upper left, with the second texture
        // coordinate 1 along the lower edge.
        list.AddQuad({WorldDrawVertex::At(p.position - dx - dy, n, 0, 1, c),
                      WorldDrawVertex::At(p.position + dx - dy, n, 1, 1, c),
                      WorldDrawVertex::At(p.position + dx + dy, n, 1, 0, c),
                      WorldDrawVertex::At(p.position - dx + dy, n, 0, 0, c)});
    }
}

}  // namespace Engine
