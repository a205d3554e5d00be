#pragma once

#include "platform/engine/Ref.h"

#include <functional>

namespace ZBAudio {

class AudioClipReference;
class AudioSoundList;

// The audio service: channels per mixer group, clips, volumes, the music and
// sound-effect switches. No audio device is driven yet: plays are dropped.
// The switches are kept in the save bucket "Audio" ("MUSIC_ENABLED",
// "SFX_ENABLED", true when absent): read when it is initialised with a
// delegate, both written whenever one is set.
class AudioManager {
public:
    static constexpr int CHANNEL_ONESHOT = -1;
    static constexpr int CHANNEL_MASTER = 0;
    static constexpr int CHANNEL_MUSIC = 1;
    static constexpr int CHANNEL_SFX = 2;

    // Hands over the mixer, its snapshots and the project's sound list (the audio interface
    // object).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual AudioSoundList* GetAudioSoundList() const = 0;
    };

    void Initialise(Engine::Ref<IDelegate> del);

    void Play(const AudioClipReference* clipRef, int channel = CHANNEL_MASTER, int delay = 0,
              bool force = true, bool looping = false, std::function<void()> callback = {},
              float pitch = 1.0f);
    void PlayOneShot(const AudioClipReference* clipRef, int channel = CHANNEL_ONESHOT,
                     float volume = 1.0f, float pitch = 1.0f);
    void Stop(int channel = CHANNEL_MASTER);
    void SetChannelVolumeInTime(int channel, float volume, float time);

    bool MusicEnabled() const { return m_musicEnabled; }
    void SetMusicEnabled(bool enabled);
    bool SFXEnabled() const { return m_sfxEnabled; }
    void SetSFXEnabled(bool enabled);
    // The delegate's sound list; null without one.
    AudioSoundList* GetAudioSoundList() const;

private:
    void SaveSwitches();

    Engine::Ref<IDelegate> m_delegate;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
};

}  // namespace ZBAudio
