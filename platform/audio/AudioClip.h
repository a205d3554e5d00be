#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A sound: its length and format, and for a packaged clip the file's bytes
// (the device back end decodes them when it plays). Shared and never changed
// once made; a null AudioClipPtr is "no clip".
//
// Packaged clips are WAV files under resources/ ("Audio/ButtonPositive"
// finds "Audio/ButtonPositive.wav"); their length is read from the header,
// so a headless run times them exactly without decoding anything.
class AudioClip {
public:
    // What a WAV header says.
    struct WavInfo {
        int channels = 0;
        int frequency = 0;         // sample frames a second
        std::int64_t samples = 0;  // sample frames
    };

    // A clip without sound data, for code and tests: `samples` frames at `frequency`.
    static std::shared_ptr<const AudioClip> Create(std::string name, std::int64_t samples,
                                                   int channels, int frequency);
    // The same, `seconds` long at 44100 Hz.
    static std::shared_ptr<const AudioClip> CreateSeconds(std::string name, double seconds);
    // A packaged WAV by path (".wav" may be left out). Null, logged, when it
    // is missing or its header cannot be read. Loaded once per path and
    // shared until Unload.
    static std::shared_ptr<const AudioClip> Load(std::string_view path);
    // A WAV file's bytes; null, logged under `name`, when the header cannot be read.
    static std::shared_ptr<const AudioClip> FromWav(std::string name,
                                                    std::vector<std::uint8_t> bytes);
    // Forgets the loaded clips (those still held stay valid).
    static void Unload();

    // RIFF/WAVE with a "fmt " and a "data" chunk, any sample format; nothing
    // when the bytes are not such a file or its sizes do not add up.
    static std::optional<WavInfo> ReadWavHeader(std::span<const std::uint8_t> bytes);

    const std::string& name() const { return m_name; }
    // Seconds.
    double length() const;
    std::int64_t samples() const { return m_samples; }
    int channels() const { return m_channels; }
    int frequency() const { return m_frequency; }
    // The file, for the device back end; empty for a clip made in code.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    AudioClip(std::string name, std::int64_t samples, int channels, int frequency,
              std::vector<std::uint8_t> bytes);

private:
    std::string m_name;
    std::int64_t m_samples;
    int m_channels;
    int m_frequency;
    std::vector<std::uint8_t> m_bytes;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace Engine
