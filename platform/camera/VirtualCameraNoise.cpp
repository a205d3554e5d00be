/*
 * Computes camera shake as sums of sine waves over a clock of its own. Advance moves that clock,
 * while the offset methods only read it, so repeated sampling between two advances gives the same
 * result. Phases are hashed from seed, channel and wave index whenever needed, so no random state
 * is stored.
 */
#include "platform/camera/VirtualCameraNoise.h"

#include "platform/device/Log.h"
#include "platform/engine/Mathf.h"

#include <cmath>

namespace Engine {

namespace {

constexpr const char* LOG = "camera";

// A well-mixed 32-bit hash, so nearby seeds give unrelated phases.
std::uint32_t Mix(std::uint32_t x) {
    // Each step can be undone, so different inputs never share a hash. Zero maps to zero, which
    // gives seed 0, channel 0, wave 0 the phase 0.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The wave's phase, in turns (0..1).
double Phase(std::int32_t seed, int channel, std::size_t wave) {
    const std::uint32_t h = Mix(Mix(Mix(static_cast<std::uint32_t>(seed)) ^
                                    static_cast<std::uint32_t>(channel) * 0x9e3779b9u) ^
                                static_cast<std::uint32_t>(wave) * 0x85ebca6bu);
    // Dividing by 2^32 keeps the result below 1 even for the largest hash.
    return static_cast<double>(h) / 4294967296.0;
}

const std::vector<NoiseWave>& NoWaves() {
    static const std::vector<NoiseWave> none;
    return none;
}

}  // namespace

const std::vector<NoiseWave>& VirtualCameraNoise::Waves(int channel) const {
    switch (channel) {
        case 0:
            return m_positionX;
        case 1:
            return m_positionY;
        case 2:
            return m_positionZ;
        case 3:
            return m_rotationX;
        case 4:
            return m_rotationY;
        case 5:
            return m_rotationZ;
        default:
            return NoWaves();
    }
}

const std::vector<NoiseWave>& VirtualCameraNoise::Channel(int channel) const {
    // Only warns: Waves then returns its empty list for the bad index, so the reference stays
    // valid.
    if (channel < 0 || channel >= CHANNELS)
        Platform::Log::Warning(LOG, "camera noise on '{}': no channel {}", name(), channel);
    return Waves(channel);
}

void VirtualCameraNoise::SetChannel(int channel, std::vector<NoiseWave> waves) {
    // The order must match the switch in Waves, or a channel would be set in one place and read
    // from another.
    std::vector<NoiseWave>* slots[CHANNELS] = {&m_positionX, &m_positionY, &m_positionZ,
                                               &m_rotationX, &m_rotationY, &m_rotationZ};
    if (channel < 0 || channel >= CHANNELS) {
        Platform::Log::Warning(LOG, "camera noise on '{}': no channel {} to set", name(), channel);
        return;
    }
    *slots[channel] = std::move(waves);
}

void VirtualCameraNoise::Advance(float deltaTime) {
    const double step = static_cast<double>(deltaTime) * static_cast<double>(m_frequencyGain);
    // A NaN or infinity added once would stay in m_time for good, so such a step is dropped. Gain
    // scales only the new step: at time 10, a gain of 2 and a delta of 0.5 lead to 11.
    if (std::isfinite(step)) m_time += step;
}

float VirtualCameraNoise::Sample(int channel) const {
    if (m_amplitudeGain == 0.0f || !std::isfinite(m_amplitudeGain)) return 0.0f;
    constexpr double TURN = 2.0 * 3.14159265358979323846;
    double sum = 0.0;
    const std::vector<NoiseWave>& waves = Waves(channel);
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const NoiseWave& w = waves[i];
        // A skipped wave still uses up its index, so the phases of the others do not shift.
        if (!std::isfinite(w.frequency) || !std::isfinite(w.amplitude)) continue;
        const double turns = static_cast<double>(w.frequency) * m_time + Phase(m_seed, channel, i);
        // Only the fraction of a turn reaches the sine, which keeps precision as time grows:
        // frequency 2 at time 1.3 with phase 0.25 is 2.85 turns, taken as 0.85.
        sum += static_cast<double>(w.amplitude) * std::sin(TURN * (turns - std::floor(turns)));
    }
    return static_cast<float>(sum * static_cast<double>(m_amplitudeGain));
}

Vector3 VirtualCameraNoise::PositionOffset() const {
    return {Sample(0), Sample(1), Sample(2)};
}

Vector3 VirtualCameraNoise::RotationOffset() const {
    return {Sample(3), Sample(4), Sample(5)};
}

}  // namespace Engine
