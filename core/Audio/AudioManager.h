#pragma once

#include "core/Audio/AudioSoundList.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Engine {
class AudioSource;
}

namespace ZBAudio {

class AudioChannel;

// The audio service: one channel per group of the mixer the audio interface
// object names (master 0, music 1, sound effects 2, in the mixer's order),
// plays on them, channel fades, and the player's music and sound-effect
// switches, kept in the save bucket "Audio" ("MUSIC_ENABLED", "SFX_ENABLED",
// on when absent) and applied by moving the mixer to the snapshot of the
// two (all, music only, sound effects only, none). While an ad shows the
// mixer is on the none snapshot; the ad's end brings the switches' one back.
//
// A channel number outside the channels plays a clip once at the scene's
// origin (Play, PlayOneShot) and is otherwise refused with a log line.
// A fade started on a channel stops the one running there.
//
// Main thread only.
class AudioManager {
public:
    static constexpr int CHANNEL_ONESHOT = -1;
    static constexpr int CHANNEL_MASTER = 0;
    static constexpr int CHANNEL_MUSIC = 1;
    static constexpr int CHANNEL_SFX = 2;
    static constexpr const char* ANALYTICS_MUSIC = "Audio Music";
    static constexpr const char* ANALYTICS_SFX = "Audio SFX";

    // The mixer, its snapshots and the sound list (the audio interface object).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual Engine::AudioMixer* GetAudioMixer() const = 0;
        virtual Engine::AudioMixerSnapshot* GetAllSnapshot() const = 0;
        virtual Engine::AudioMixerSnapshot* GetNoneSnapshot() const = 0;
        virtual Engine::AudioMixerSnapshot* GetMusicSnapshot() const = 0;
        virtual Engine::AudioMixerSnapshot* GetSFXSnapshot() const = 0;
        virtual AudioSoundList* GetAudioSoundList() const = 0;
    };

    AudioManager() = default;
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Hears the ad hub; with a delegate, makes the channels and applies the
    // saved switches. The switches are read in either case, so a manager
    // without a delegate never writes a default over a saved one.
    void Initialise(Engine::Ref<IDelegate> del);

    void Play(const AudioClipReference* clipRef, int channel = CHANNEL_MASTER, int delay = 0,
              bool force = true, bool looping = false, std::function<void()> callback = {},
              float pitch = 1.0f);
    void PlayOneShot(const AudioClipReference* clipRef, int channel = CHANNEL_ONESHOT,
                     float volume = 1.0f, float pitch = 1.0f);
    // Once at the scene's origin, on a temporary source; nothing without a clip.
    void PlayClipAtPoint(const AudioClipReference* clipRef);
    void Stop(int channel = CHANNEL_MASTER);
    void SetLooping(int channel, bool looping);
    // Null for a channel number outside the channels.
    AudioChannel* GetChannel(int channel = CHANNEL_MASTER) const;
    Engine::AudioSource* GetAudioSourceForChannel(int channel = CHANNEL_MASTER) const;
    // At once when `time` is 0 or less (stopping a running fade), else a
    // linear fade over `time` seconds of game time.
    void SetChannelVolumeInTime(int channel, float volume, float time);
    void PauseChannel(int channel = CHANNEL_MASTER, float time = 0.0f);
    void UnpauseChannel(int channel = CHANNEL_MASTER, float time = 0.0f);

    bool MusicEnabled() const { return m_musicEnabled; }
    // Stores it, moves the mixer, saves both switches and records the toggle.
    void SetMusicEnabled(bool enabled);
    bool SFXEnabled() const { return m_sfxEnabled; }
    void SetSFXEnabled(bool enabled);

    // The delegate's sound list; null without one.
    AudioSoundList* GetAudioSoundList() const;
    // The none snapshot, until the ad's end.
    void MuteForAds();
    // The snapshot of the two switches.
    void UpdateChannels();

    const std::vector<Engine::Ref<AudioChannel>>& channels() const { return m_channels; }

private:
    AudioChannel* ValidChannel(int channel, const char* operation) const;
    void PopulateChannels();
    void SaveSwitches();
    void RecordToggle(const char* system, bool enabled);
    void HandleAdFinished(const std::string& location);
    static Engine::Routine Fade(Engine::Ref<AudioChannel> channel, float volume, float time);

    Engine::Ref<IDelegate> m_delegate;
    std::vector<Engine::Ref<AudioChannel>> m_channels;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
    bool m_subscribed = false;
    std::map<int, Engine::RoutineHandle> m_fades;  // channel -> its running fade
};

}  // namespace ZBAudio
