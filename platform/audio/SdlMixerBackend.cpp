/*
 * Loads SDL2_mixer at run time and plays each voice on a mixer channel of its own. Open goes
 * through library, audio subsystem and device in turn, and returns null at the first that fails.
 * Start decodes the clip or shares a chunk still in use, then records voice to channel and channel
 * to chunk; Stop, SetGain and SetPaused find the channel by voice and ignore voices they do not
 * know. Channels that run out by themselves are only cleared up at the next Start.
 */
#include "platform/audio/SdlMixerBackend.h"

#include "platform/device/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine {

namespace {

// SDL2_mixer is opened (dlopen) when a run first opens the sound device: with its decoders and
// synthesisers it brings some twenty shared objects, which a headless run never needs.
#define POLICE_MIXER_CALLS(X) \
    X(Mix_AllocateChannels)   \
    X(Mix_CloseAudio)         \
    X(Mix_FreeChunk)          \
    X(Mix_HaltChannel)        \
    X(Mix_LoadWAV_RW)         \
    X(Mix_OpenAudio)          \
    X(Mix_Pause)              \
    X(Mix_PlayChannel)        \
    X(Mix_Playing)            \
    X(Mix_Resume)             \
    X(Mix_Volume)

constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";

struct MixerCalls {
// Each pointer takes its type from the SDL header's declaration, so the list above needs nothing
// but names.
#define POLICE_MIXER_CALL(name) decltype(&::name) name = nullptr;
    POLICE_MIXER_CALLS(POLICE_MIXER_CALL)
#undef POLICE_MIXER_CALL
    std::string missing;  // empty when every call is there
};

// RTLD_NOW makes an unresolved symbol fail here and not in the middle of a later call. The first
// failure fills `missing` and ends the loading, so the pointers may be used only while `missing`
// is empty.
MixerCalls OpenMixer() {
    MixerCalls calls;
    // Kept open for the life of the process.
    void* library = dlopen(MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        calls.missing = why ? why : std::string(MIXER_LIBRARY) + " cannot be opened";
        return calls;
    }
#define POLICE_MIXER_CALL(name)                                              \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!calls.name) {                                                       \
        calls.missing = "SDL2_mixer lacks " #name;                           \
        return calls;                                                        \
    }
    POLICE_MIXER_CALLS(POLICE_MIXER_CALL)
#undef POLICE_MIXER_CALL
    return calls;
}

// Loading is tried once per process; a failure is remembered too, so opening the device again does
// not retry it.
const MixerCalls& Mix() {
    static const MixerCalls calls = OpenMixer();
    return calls;
}

constexpr int FREQUENCY = 44100;
constexpr int CHANNELS = 2;
// In sample frames: 1024 at 44100 Hz is about 23 ms of sound per buffer.
constexpr int CHUNK_SIZE = 1024;
constexpr int FIRST_CHANNELS = 16;

// A gain of 0.5 becomes 64 of MIX_MAX_VOLUME's 128. NaN and infinities become silence, as clamping
// would let NaN through to the rounding.
int ToMixVolume(float gain) {
    const float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(g * MIX_MAX_VOLUME));
}

}  // namespace

struct SdlMixerBackend::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix().Mix_FreeChunk(chunk);
    }
};

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open() {
    if (!Mix().missing.empty()) {
        Platform::Log::Warning("audio", "no sound mixer ({}); the game runs on silent",
                               Mix().missing);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Platform::Log::Warning("audio", "no sound device ({}); the game runs on silent",
                               SDL_GetError());
        return nullptr;
    }
    if (Mix().Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, CHANNELS, CHUNK_SIZE) != 0) {
        Platform::Log::Warning(
            "audio", "the sound device did not open ({}); the game runs on silent", Mix_GetError());
        // Gives back the reference SDL_InitSubSystem took, since no backend exists whose
        // destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
    backend->m_allocated = Mix().Mix_AllocateChannels(FIRST_CHANNELS);
    Platform::Log::Info("audio", "sound device open ({})", SDL_GetCurrentAudioDriver());
    return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
    // The order matters: -1 halts all channels so none still reads a chunk, the chunks are then
    // freed while the mixer is open, and the device and subsystem close last.
    Mix().Mix_HaltChannel(-1);
    m_playing.clear();
    m_chunks.clear();
    Mix().Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<SdlMixerBackend::Chunk> SdlMixerBackend::ChunkOf(const AudioClip& clip) {
    // The map holds weak references, so a decoded clip is shared while some channel plays it and
    // decoded again once the last one has let go.
    if (auto it = m_chunks.find(&clip); it != m_chunks.end()) {
        if (auto chunk = it->second.lock()) return chunk;
    }
    if (clip.bytes().empty()) return nullptr;  // made in code: nothing to hear
    SDL_RWops* rw = SDL_RWFromConstMem(clip.bytes().data(), static_cast<int>(clip.bytes().size()));
    // The 1 has the mixer close `rw` itself, on failure as well.
    Mix_Chunk* decoded = rw ? Mix().Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!decoded) {
        Platform::Log::Warning("audio", "clip '{}' cannot be played on the device: {}", clip.name(),
                               Mix_GetError());
        return nullptr;
    }
    auto chunk = std::make_shared<Chunk>();
    chunk->chunk = decoded;
    m_chunks[&clip] = chunk;
    return chunk;
}

void SdlMixerBackend::Start(std::uint64_t voice, const AudioClip& clip, bool loop, float gain) {
    Stop(voice);
    auto chunk = ChunkOf(clip);
    if (!chunk) return;
    // Channels whose sound ran out are free again.
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        if (!Mix().Mix_Playing(it->first)) {
            // The voice's entry has to go with the channel: left behind, a late Stop for the
            // finished voice would halt whatever sound has the channel next. A paused channel
            // still counts as playing and is kept.
            std::erase_if(m_channels, [ch = it->first](const auto& e) { return e.second == ch; });
            it = m_playing.erase(it);
        } else {
            ++it;
        }
    }
    // Counted after the sweep, so only channels in use matter: with 16 of 16 busy the pool grows
    // to 32.
    if (static_cast<int>(m_playing.size()) >= m_allocated)
        m_allocated = Mix().Mix_AllocateChannels(m_allocated * 2);
    // The first -1 picks any free channel; the last argument is the number of repeats, -1 for
    // endless and 0 for a single pass.
    const int channel = Mix().Mix_PlayChannel(-1, chunk->chunk, loop ? -1 : 0);
    if (channel < 0) {
        Platform::Log::Warning("audio", "clip '{}' not played on the device: {}", clip.name(),
                               Mix_GetError());
        return;
    }
    // Set for every start, because a channel keeps the volume of the sound it played before.
    Mix().Mix_Volume(channel, ToMixVolume(gain));
    m_channels[voice] = channel;
    m_playing[channel] = std::move(chunk);
}

void SdlMixerBackend::Stop(std::uint64_t voice) {
    const auto it = m_channels.find(voice);
    if (it == m_channels.end()) return;
    // Halted before the erase, which may drop the last reference and free the samples.
    Mix().Mix_HaltChannel(it->second);
    m_playing.erase(it->second);
    m_channels.erase(it);
}

void SdlMixerBackend::SetGain(std::uint64_t voice, float gain) {
    if (const auto it = m_channels.find(voice); it != m_channels.end())
        Mix().Mix_Volume(it->second, ToMixVolume(gain));
}

void SdlMixerBackend::SetPaused(std::uint64_t voice, bool paused) {
    const auto it = m_channels.find(voice);
    if (it == m_channels.end()) return;
    if (paused) {
        Mix().Mix_Pause(it->second);
    } else {
        Mix().Mix_Resume(it->second);
    }
}

// Asks the mixer about each channel, since m_playing can still hold sounds that have run out since
// the last Start.
int SdlMixerBackend::PlayingCount() const {
    int n = 0;
    for (const auto& [channel, chunk] : m_playing)
        n += Mix().Mix_Playing(channel) ? 1 : 0;
    return n;
}

}  // namespace Engine
