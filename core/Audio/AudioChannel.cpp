/*
 * Drives one audio source: clips are started on it, and its volume is faded for pausing and
 * resuming. Play sets up the source and starts a separate timed wait for the callback, while Pause
 * and Unpause share one fade routine through m_pauseFn. Init must come first, because without a
 * source the playing and pausing calls do nothing to the sound. The source is fetched again
 * through its Ref wherever it is used, since it can go away between frames.
 */
#include "core/Audio/AudioChannel.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

#include <cmath>

namespace ZBAudio {

void AudioChannel::Init(Engine::AudioMixerGroup* group) {
    m_audioMixerGroup = group;
    m_audioSource = gameObject().AddComponent<Engine::AudioSource>();
    if (Engine::AudioSource* source = m_audioSource.Get()) source->SetOutputAudioMixerGroup(group);
}

// A static routine that owns its copy of the callback, so it needs nothing from the channel's
// fields once started. Stop does not cancel it.
Engine::Routine AudioChannel::CallbackAfter(double seconds, std::function<void()> callback) {
    auto wait = Engine::WaitForSeconds{seconds};
    co_await wait;
    if (callback) callback();
}

void AudioChannel::Play(const AudioClipReference* clipRef, int delay, bool force, bool looping,
                        std::function<void()> callback, float pitch) {
    Engine::AudioSource* source = m_audioSource.Get();
    if (!clipRef || !clipRef->audioClip || !source) return;
    if (source->isPlaying() && !force) return;
    source->SetClip(clipRef->audioClip);
    source->SetPitch(pitch);
    m_callback = callback;
    source->SetVolume(clipRef->volume * m_baseVolume);
    source->SetLoop(looping);
    // This play's own callback: a later play does not move it.
    StartRoutine(CallbackAfter(clipRef->audioClip->length(), std::move(callback)));
    source->Play(delay > 0 ? static_cast<std::uint64_t>(delay) : 0);
}

void AudioChannel::PlayOneShot(const AudioClipReference* clipRef, float volume, float pitch) {
    Engine::AudioSource* source = m_audioSource.Get();
    if (!clipRef || !clipRef->audioClip || !source) return;
    source->PlayOneShot(clipRef->audioClip, clipRef->volume * volume);
    source->SetPitch(pitch);
}

void AudioChannel::Stop() {
    if (Engine::AudioSource* source = m_audioSource.Get()) source->Stop();
}

void AudioChannel::SetLooping(bool looping) {
    if (Engine::AudioSource* source = m_audioSource.Get()) source->SetLoop(looping);
}

void AudioChannel::Pause(float time) {
    m_channelPaused = true;
    Engine::AudioSource* source = m_audioSource.Get();
    if (!source) return;
    if (Engine::Mathf::Approximately(time, 0.0f)) {
        source->Pause();
        return;
    }
    // Pausing and resuming share this handle, so a new fade replaces the running one; two at once
    // would pull the volume towards different targets.
    StopRoutine(m_pauseFn);
    m_pauseFn = StartRoutine(PauseFade(0.0f, time));
}

void AudioChannel::Unpause(float time) {
    m_channelPaused = false;
    Engine::AudioSource* source = m_audioSource.Get();
    if (!source) return;
    if (Engine::Mathf::Approximately(time, 0.0f)) {
        source->UnPause();
        return;
    }
    StopRoutine(m_pauseFn);
    m_pauseFn = StartRoutine(PauseFade(m_baseVolume, time));
}

Engine::Routine AudioChannel::PauseFade(float target, float time) {
    target = Engine::Mathf::Clamp01(target);  // a source's volume is 0..1
    Engine::AudioSource* source = m_audioSource.Get();
    if (!source) co_return;
    // The starting volume is read once and kept, which makes each step's size depend only on frame
    // time and the fade linear.
    const float start = source->volume();
    // A source paused at silence must run again before its volume rises, or the fade in would not
    // be heard.
    if (start <= 0.0f && target > 0.0f) source->UnPause();
    for (;;) {
        source = m_audioSource.Get();
        if (!source) co_return;
        const float volume = source->volume();
        if (Engine::Mathf::Approximately(volume, target)) {
            source->SetVolume(target);
            if (target <= 0.0f) source->Pause();
            co_return;
        }
        // Fading from 0.8 to 0 over 2 seconds with 0.02-second frames gives steps of 0.8 * 0.02 /
        // 2 = 0.008, so about 100 frames.
        const float step = std::fabs(target - start) * Engine::Time::deltaTime() / time;
        source->SetVolume(Engine::Mathf::MoveTowards(volume, target, step));
        auto next = Engine::NextFrame{};
        co_await next;
    }
}

}  // namespace ZBAudio
