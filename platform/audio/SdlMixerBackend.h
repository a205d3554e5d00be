#pragma once

#include "platform/audio/AudioSystem.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Engine {

// Plays voices on the sound device through SDL2_mixer: one mixer channel a
// voice, the clip's WAV bytes decoded once per clip. Pitch is not applied
// (SDL2_mixer has none); timing stays the audio system's.
class SdlMixerBackend final : public AudioBackend {
public:
    // Null (logged) when the device cannot be opened.
    static std::unique_ptr<SdlMixerBackend> Open();
    ~SdlMixerBackend() override;

    void Start(std::uint64_t voice, const AudioClip& clip, bool loop, float gain) override;
    void Stop(std::uint64_t voice) override;
    void SetGain(std::uint64_t voice, float gain) override;
    void SetPaused(std::uint64_t voice, bool paused) override;

    int PlayingCount() const override;

private:
    SdlMixerBackend() = default;
    struct Chunk;
    std::shared_ptr<Chunk> ChunkOf(const AudioClip& clip);

    std::map<std::uint64_t, int> m_channels;  // voice -> mixer channel
    std::map<const AudioClip*, std::weak_ptr<Chunk>> m_chunks;
    std::map<int, std::shared_ptr<Chunk>> m_playing;  // channel -> its chunk, kept while it plays
    int m_allocated = 0;
};

}  // namespace Engine
