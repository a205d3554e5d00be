/*
 * Makes the audio tests' inputs in memory: WAV bytes with a 44-byte header, written low byte first
 * whatever the machine's own order, and a three-group mixer description in JSON.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace AudioTest {

// A 16-bit PCM WAV of `frames` sample frames of silence.
inline std::vector<std::uint8_t> Wav(std::uint32_t frames, int channels = 1, int rate = 22050) {
    // Two bytes a sample for each channel, so a stereo frame takes 4.
    const std::uint32_t block = static_cast<std::uint32_t>(channels) * 2;
    const std::uint32_t data = frames * block;
    std::vector<std::uint8_t> out;
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out the first 8 bytes, its tag and itself: 44 - 8 = 36. For 1000 mono
    // frames data is 2000 and this is 2036.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * block);
    u16(static_cast<std::uint16_t>(block));
    u16(16);
    tag("data");
    u32(data);
    // Zero is silence in signed 16-bit samples.
    out.resize(out.size() + data, 0);
    return out;
}

// Master, Music and SFX; snapshots All, None, Music (sound effects off), SFX (music off).
inline const char* MIXER_JSON = R"({
  "groups": [
    {"name": "Master"},
    {"name": "Music", "parent": "Master"},
    {"name": "SFX", "parent": "Master"}
  ],
  "snapshots": [
    {"name": "All", "volumes": {}},
    {"name": "None", "volumes": {"Master": -80}},
    {"name": "Music", "volumes": {"SFX": -80}},
    {"name": "SFX", "volumes": {"Music": -80}}
  ],
  "startSnapshot": "All",
  "exposed": [{"name": "MusicVolume", "group": "Music"}]
})";

}  // namespace AudioTest
