#pragma once

#include "core/Audio/AudioSoundList.h"
#include "core/Utils/BaseBehaviour.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <functional>

namespace ZBAudio {

// One playback channel of the audio service: an audio source routed to one
// mixer group, on a persistent object of its own ("Music Channel (1)").
//
// Life cycle, as BaseBehaviour: made by the audio manager, which calls Init
// with its group; plays until the process ends.
//
// Each Play starts its own wait of one clip length (game time) and then
// calls the callback that play was given, once, whatever played after it.
class AudioChannel final : public ZBCore::Utils::BaseBehaviour {
public:
    static constexpr const char* TYPE_NAME = "ZBAudio.AudioChannel";
    static void RegisterType();

    // Adds the channel's audio source, routed to `group`.
    void Init(Engine::AudioMixerGroup* group);

    // Nothing without a clip; nothing while the source plays unless `force`.
    void Play(const AudioClipReference* clipRef, int delay = 0, bool force = true,
              bool looping = false, std::function<void()> callback = {}, float pitch = 1.0f);
    // At the clip's volume × `volume` (the channel's base volume is not applied).
    void PlayOneShot(const AudioClipReference* clipRef, float volume = 1.0f, float pitch = 1.0f);
    void Stop();
    // At once for a time of about 0, else a fade to silence over `time`, then paused.
    void Pause(float time = 0.0f);
    // At once for a time of about 0, else resumed and faded up to the base volume.
    void Unpause(float time = 0.0f);
    // The base volume the next play starts at (times its clip's volume).
    void SetVolume(float volume = 1.0f) { m_baseVolume = volume; }
    float GetVolume() const { return m_baseVolume; }
    bool GetChannelPaused() const { return m_channelPaused; }
    void SetLooping(bool looping);
    Engine::AudioSource* GetAudioSource() const { return m_audioSource.Get(); }
    Engine::AudioMixerGroup* GetAudioMixerGroup() const { return m_audioMixerGroup; }

private:
    Engine::Routine PauseFade(float target, float time);
    static Engine::Routine CallbackAfter(double seconds, std::function<void()> callback);

    float m_baseVolume = 1.0f;
    Engine::Ref<Engine::AudioSource> m_audioSource;
    std::function<void()> m_callback;
    Engine::AudioMixerGroup* m_audioMixerGroup = nullptr;
    bool m_channelPaused = false;
    Engine::RoutineHandle m_pauseFn;
};

}  // namespace ZBAudio
