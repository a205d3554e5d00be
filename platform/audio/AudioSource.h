#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// Plays clips on its object: one main clip (Play, loop, time) and any number
// of one-shots over it, at its volume times its mixer group's gain.
//
// Life cycle, as Engine::Component; when it is disabled or destroyed
// everything it plays stops. With playOnAwake it plays its clip each time
// it is enabled (its object shown), as started by "shown <object path>".
//
// Scene files ("Engine.AudioSource"): "m_clip" (a clip's path), "m_volume",
// "m_pitch", "m_loop", "m_mute", "m_playOnAwake", "m_outputAudioMixerGroup"
// ({"mixer": "Audio/MainMixer", "group": "SFX"}); methods Play, Stop,
// Pause and UnPause for animation events, timeline signals and buttons.
//
// Playback runs on the audio clock, unscaled time (the time scale does not
// slow sound): a clip started in a frame has played the unscaled steps of
// the frames after it, times its pitch, and ends at the start of the first
// frame at which it has played its whole length (a looping clip starts over
// instead). The audio system (AudioSystem.h) keeps that state exactly and
// records what was played; a device back end, when one is open, plays the
// same voices aloud.
class AudioSource final : public Component {
public:
    static constexpr const char* TYPE_NAME = "Engine.AudioSource";
    // Samples a second of the delay Play takes.
    static constexpr int DELAY_SAMPLE_RATE = 44100;

    static void RegisterType();

    AudioClipPtr clip() const { return m_clip; }
    // Takes effect at the next Play.
    void SetClip(AudioClipPtr clip) { m_clip = std::move(clip); }
    // 0..1 (clamped).
    float volume() const { return m_volume; }
    void SetVolume(float volume);
    float pitch() const { return m_pitch; }
    // Negative values count as their size; 0 holds the sound still.
    void SetPitch(float pitch);
    bool loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool mute() const { return m_mute; }
    void SetMute(bool mute) { m_mute = mute; }
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool on) { m_playOnAwake = on; }
    AudioMixerGroup* outputAudioMixerGroup() const { return m_output.group; }
    // Keeps the group's mixer while routed there; null plays straight out.
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);

    // Plays the clip from the start after `delaySamples` samples at
    // DELAY_SAMPLE_RATE (restarting it when it plays). Nothing without a clip.
    void Play(std::uint64_t delaySamples = 0);
    void PlayDelayed(double seconds);
    // The clip once over whatever plays, at volume × volumeScale; the
    // source's clip, pitch changes and Stop leave it alone only in that Stop
    // ends it too. Nothing for a null clip.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    // Ends the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();

    // The main clip plays (its delay included) and is not paused.
    bool isPlaying() const;
    bool isPaused() const { return m_paused; }
    // Seconds into the main clip.
    double time() const { return m_main ? m_main->position : 0.0; }
    int oneShotCount() const { return static_cast<int>(m_oneShots.size()); }
    // What the main clip and a one-shot of scale 1 sound at: volume, mute and
    // the group's gain.
    float EffectiveGain() const;

    // The clip once at `position` (a new object "One shot audio" there, gone
    // when the clip ends). Nothing for a null clip.
    static void PlayClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume = 1.0f);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    friend class AudioSystemDriver;

    struct Voice {
        std::uint64_t id = 0;
        AudioClipPtr clip;
        double delay = 0.0;  // seconds before it starts
        double position = 0.0;
        float scale = 1.0f;  // one-shots' volume scale
        bool started = false;
    };

    void StopVoice(Voice& voice, bool ended);
    // Play with the registry's argument shape (no delay).
    void PlayNow() { Play(); }
    // Steps playback by `seconds` of the audio clock; false when the object
    // should go (a PlayClipAtPoint source that has ended).
    bool Advance(double seconds);

    AudioClipPtr m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_mute = false;
    bool m_playOnAwake = false;
    bool m_paused = false;
    AudioMixerGroupRef m_output;
    std::unique_ptr<Voice> m_main;
    std::vector<Voice> m_oneShots;
    bool m_temporary = false;  // made by PlayClipAtPoint
};

}  // namespace Engine
