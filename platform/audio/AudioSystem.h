#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class AudioSource;
class GameObject;

// Where voices are played aloud: nowhere (the headless default), or the
// sound device through SDL2_mixer. The audio system tells it what starts,
// ends and changes; it never decides timing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Start(std::uint64_t voice, const AudioClip& clip, bool loop, float gain) = 0;
    virtual void Stop(std::uint64_t voice) = 0;
    virtual void SetGain(std::uint64_t voice, float gain) = 0;
    virtual void SetPaused(std::uint64_t voice, bool paused) = 0;
    // Voices it plays aloud now.
    virtual int PlayingCount() const = 0;
};

// Drives every AudioSource once a frame (at frame start, SystemPriority::
// AUDIO: playback and mixer transitions move by the frame's unscaled step;
// after late updates the device back end gets the frame's volumes) and
// records what was played, so a headless run can be checked exactly.
//
// The sound device is opened only when asked (OpenDevice: the window
// host). Without a device, or when it cannot be opened, nothing is heard
// and everything else runs the same. Main thread only.
class AudioSystem {
public:
    struct Event {
        enum class Kind { Play, OneShot, Stop, End, Pause, UnPause };
        Kind kind = Kind::Play;
        double time = 0.0;   // the audio clock (unscaled seconds) when it happened
        std::string source;  // the source's object name
        std::string clip;
        float gain = 0.0f;  // the effective gain it started or stopped at
        bool loop = false;
        // What started it (plays and one-shots): the innermost StartedBy
        // around the call, else the source's object path ("Car/Sirens/Siren").
        std::string cause;

        friend bool operator==(const Event&, const Event&) = default;
    };

    // Names what starts clips while it lives ("press Canvas/Play"), for
    // every play and one-shot under it; the innermost one names them.
    // Main thread, on the stack only.
    class StartedBy {
    public:
        explicit StartedBy(std::string what);
        ~StartedBy();
        StartedBy(const StartedBy&) = delete;
        StartedBy& operator=(const StartedBy&) = delete;
    };

    // Hears every clip started (plays and one-shots) as it is recorded; an
    // empty function stops it. Kept over engine resets.
    static void SetStartListener(std::function<void(const Event&)> listener);

    // What happened, oldest first (kept until ClearEvents or an engine reset).
    static const std::vector<Event>& Events();
    static void ClearEvents();
    // The audio clock: unscaled seconds since start.
    static double Clock();
    // Sources alive and enabled.
    static int SourceCount();

    // Opens the sound device (SDL2_mixer, 44.1 kHz stereo); true when it is
    // open. A machine without one logs and stays silent.
    static bool OpenDevice();
    static void CloseDevice();
    static bool DeviceOpen();
    // Voices the device plays now (0 without one).
    static int DeviceVoiceCount();

    // Registers the system (sources do it when they are made).
    static void Install();

    static const char* ToString(Event::Kind kind);
    // The object's name after those of the objects above it, '/' between.
    static std::string ObjectPath(const GameObject& object);

private:
    friend class AudioSource;
    friend class AudioSystemDriver;
    static void Add(AudioSource& source);
    static void Remove(AudioSource& source);
    static void Record(Event::Kind kind, const AudioSource& source, const AudioClip* clip,
                       float gain, bool loop);
    static AudioBackend* Backend();
    static std::uint64_t NextVoiceId();
};

}  // namespace Engine
