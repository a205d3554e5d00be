#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine {

// One wave of a noise channel: how fast (cycles per second) and how far
// (world units for position, degrees for rotation).
struct NoiseWave {
    float frequency = 1.0f;
    float amplitude = 0.0f;
};

// The shake a virtual camera on the same object gets while it is live: six
// channels (position x, y, z along the camera's own axes; rotation pitch,
// yaw, roll in degrees), each a sum of sine waves whose phases come from the
// seed, so a shake is smooth, irregular and the same on every run. The
// amplitude gain scales every channel (0 keeps the camera still) and the
// frequency gain the speed its time runs at, so changing it never jumps.
// The rig advances it only while its camera is live.
class VirtualCameraNoise final : public Component {
public:
    static void RegisterType();

    float amplitudeGain() const { return m_amplitudeGain; }
    void SetAmplitudeGain(float gain) { m_amplitudeGain = gain; }
    float frequencyGain() const { return m_frequencyGain; }
    void SetFrequencyGain(float gain) { m_frequencyGain = gain; }
    std::int32_t seed() const { return m_seed; }
    void SetSeed(std::int32_t seed) { m_seed = seed; }

    // Channels 0..2 position x, y, z; 3..5 rotation x, y, z. Others are refused (logged).
    static constexpr int CHANNELS = 6;
    const std::vector<NoiseWave>& Channel(int channel) const;
    void SetChannel(int channel, std::vector<NoiseWave> waves);

    // Moves the noise's own time on by dt times the frequency gain.
    void Advance(float deltaTime);
    double noiseTime() const { return m_time; }
    // The offsets at the noise's time: position in the camera's axes, rotation
    // as Euler angles in degrees.
    Vector3 PositionOffset() const;
    Vector3 RotationOffset() const;

private:
    float Sample(int channel) const;
    const std::vector<NoiseWave>& Waves(int channel) const;

    float m_amplitudeGain = 1.0f;
    float m_frequencyGain = 1.0f;
    std::int32_t m_seed = 0;
    // A light handheld sway by default; scenes give their own.
    std::vector<NoiseWave> m_positionX{{0.9f, 0.04f}, {2.3f, 0.02f}};
    std::vector<NoiseWave> m_positionY{{1.1f, 0.04f}, {2.9f, 0.02f}};
    std::vector<NoiseWave> m_positionZ{{0.7f, 0.02f}};
    std::vector<NoiseWave> m_rotationX{{0.8f, 0.5f}, {2.1f, 0.2f}};
    std::vector<NoiseWave> m_rotationY{{0.6f, 0.5f}, {1.9f, 0.2f}};
    std::vector<NoiseWave> m_rotationZ{{0.5f, 0.3f}};
    double m_time = 0.0;
};

}  // namespace Engine
