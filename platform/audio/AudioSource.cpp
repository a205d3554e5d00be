/*
 * Plays one main voice and any number of one-shots for a component, and keeps their time itself.
 * Play, PlayOneShot, Stop and the pause calls record an event and pass the change to the backend
 * when there is one. Advance moves delays and positions on by the given seconds and ends voices by
 * clip length, so timing works without a backend. All voices share the source's pitch and pause
 * state; a voice reaches the backend only once its `started` flag is set.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Float steps such as ten 0.1 s frames must reach a 1 s clip's end.
constexpr double END_TOLERANCE = 1e-9;

}  // namespace

void AudioSource::SetVolume(float volume) {
    // NaN or infinity leaves the volume as it was; clamp alone would let NaN through.
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : m_volume;
}

void AudioSource::SetPitch(float pitch) {
    if (std::isfinite(pitch)) m_pitch = pitch;
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
    m_output.group = group;
    // Holding the mixer keeps the raw group pointer valid, since the mixer owns its groups.
    m_output.mixer = group ? group->audioMixer().shared_from_this() : nullptr;
}

float AudioSource::EffectiveGain() const {
    if (m_mute) return 0.0f;
    return m_volume * (m_output.group ? m_output.group->EffectiveGain() : 1.0f);
}

void AudioSource::OnCreate() {
    // A file's values keep to what the setters allow.
    SetVolume(m_volume);
    SetPitch(m_pitch);
    AudioSystem::Add(*this);
}

void AudioSource::OnEnable() {
    if (!m_playOnAwake || !m_clip) return;
    const AudioSystem::StartedBy by("shown " + AudioSystem::ObjectPath(gameObject()));
    Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    AudioSystem::Remove(*this);
}

void AudioSource::Play(std::uint64_t delaySamples) {
    if (!isActiveAndEnabled()) {
        Platform::Log::Warning("audio", "'{}': a disabled audio source cannot play", name());
        return;
    }
    // Returns before touching the current voice, so playing with no clip does not stop what is
    // running.
    if (!m_clip) return;
    // Only the main voice is replaced; one-shots carry on.
    if (m_main) StopVoice(*m_main, /*ended=*/false);
    m_main.reset();
    if (m_paused) {
        // A new play takes the one-shots out of the pause with it.
        m_paused = false;
        if (AudioBackend* backend = AudioSystem::Backend()) {
            for (const Voice& v : m_oneShots)
                if (v.started) backend->SetPaused(v.id, false);
        }
    }
    m_main = std::make_unique<Voice>();
    m_main->id = AudioSystem::NextVoiceId();
    m_main->clip = m_clip;
    // The delay is counted at DELAY_SAMPLE_RATE, not at the clip's own frequency, and kept in
    // seconds.
    m_main->delay = static_cast<double>(delaySamples) / DELAY_SAMPLE_RATE;
    AudioSystem::Record(AudioSystem::Event::Kind::Play, *this, m_clip.get(), EffectiveGain(),
                        m_loop);
    // A delayed voice is recorded as played now, but Advance starts it on the backend once the
    // delay has run out.
    if (m_main->delay <= 0.0) {
        m_main->started = true;
        if (AudioBackend* backend = AudioSystem::Backend())
            backend->Start(m_main->id, *m_clip, m_loop, EffectiveGain());
    }
}

void AudioSource::PlayDelayed(double seconds) {
    // A delay that is not finite counts as 0, so the clip plays at once. Adding 0.5 below rounds
    // to the nearest sample.
    const double samples = std::isfinite(seconds) ? std::max(0.0, seconds) * DELAY_SAMPLE_RATE : 0;
    Play(static_cast<std::uint64_t>(samples + 0.5));
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Platform::Log::Warning("audio", "'{}': a disabled audio source cannot play", name());
        return;
    }
    Voice v;
    v.id = AudioSystem::NextVoiceId();
    v.clip = std::move(clip);
    // A negative scale gives silence and one that is not finite counts as 1; there is no upper
    // limit.
    v.scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    v.started = true;
    const float gain = EffectiveGain() * v.scale;
    AudioSystem::Record(AudioSystem::Event::Kind::OneShot, *this, v.clip.get(), gain, false);
    if (AudioBackend* backend = AudioSystem::Backend()) {
        backend->Start(v.id, *v.clip, false, gain);
        // A one-shot added to a paused source waits with the others until UnPause or a new Play.
        if (m_paused) backend->SetPaused(v.id, true);
    }
    m_oneShots.push_back(std::move(v));
}

void AudioSource::StopVoice(Voice& voice, bool ended) {
    // A voice still in its delay was never given to the backend, so only the event is recorded.
    if (voice.started) {
        if (AudioBackend* backend = AudioSystem::Backend()) backend->Stop(voice.id);
    }
    // The main voice is recognised by its address, so callers must reset m_main after this call,
    // not before.
    const bool oneShot = &voice != m_main.get();
    AudioSystem::Record(ended ? AudioSystem::Event::Kind::End : AudioSystem::Event::Kind::Stop,
                        *this, voice.clip.get(), EffectiveGain() * voice.scale, !oneShot && m_loop);
}

void AudioSource::Stop() {
    if (m_main) StopVoice(*m_main, false);
    m_main.reset();
    for (Voice& v : m_oneShots)
        StopVoice(v, false);
    m_oneShots.clear();
    m_paused = false;
}

void AudioSource::Pause() {
    // A source with no voices does not become paused.
    if (m_paused || (!m_main && m_oneShots.empty())) return;
    m_paused = true;
    AudioSystem::Record(AudioSystem::Event::Kind::Pause, *this,
                        m_main ? m_main->clip.get() : nullptr, EffectiveGain(), m_loop);
    if (AudioBackend* backend = AudioSystem::Backend()) {
        // A voice still in its delay needs no backend call: Advance does nothing while paused, so
        // its delay stands still.
        if (m_main && m_main->started) backend->SetPaused(m_main->id, true);
        for (const Voice& v : m_oneShots)
            if (v.started) backend->SetPaused(v.id, true);
    }
}

void AudioSource::UnPause() {
    if (!m_paused) return;
    m_paused = false;
    AudioSystem::Record(AudioSystem::Event::Kind::UnPause, *this,
                        m_main ? m_main->clip.get() : nullptr, EffectiveGain(), m_loop);
    if (AudioBackend* backend = AudioSystem::Backend()) {
        if (m_main && m_main->started) backend->SetPaused(m_main->id, false);
        for (const Voice& v : m_oneShots)
            if (v.started) backend->SetPaused(v.id, false);
    }
}

bool AudioSource::isPlaying() const {
    // True during the delay before a sound too; one-shots do not count.
    return m_main && !m_paused;
}

bool AudioSource::Advance(double seconds) {
    if (!m_paused && seconds > 0.0) {
        // A negative pitch uses up the clip as fast as the positive one, and pitch 0 holds the
        // position. Delays do not depend on pitch.
        const double rate = std::fabs(static_cast<double>(m_pitch));
        if (m_main) {
            Voice& v = *m_main;
            double left = seconds;
            if (v.delay > 0.0) {
                const double d = std::min(v.delay, left);
                v.delay -= d;
                // What remains of the step after the delay goes to the sound: a 0.1 s step over a
                // 0.03 s delay plays 0.07 s.
                left -= d;
                if (v.delay <= END_TOLERANCE) {
                    v.delay = 0.0;
                    v.started = true;
                    if (AudioBackend* backend = AudioSystem::Backend())
                        backend->Start(v.id, *v.clip, m_loop, EffectiveGain());
                }
            }
            if (v.started) {
                v.position += left * rate;
                const double length = v.clip->length();
                if (v.position + END_TOLERANCE >= length) {
                    // A looping clip of zero length ends like any other, as fmod by 0 would give
                    // NaN.
                    if (m_loop && length > 0.0) {
                        // Keeps the overshoot so loops stay in time: 1.15 s into a 1 s clip
                        // continues at 0.15 s.
                        v.position = std::fmod(v.position, length);
                        // A remainder within the tolerance of the end counts as the start of the
                        // next lap.
                        if (v.position + END_TOLERANCE >= length) v.position = 0.0;
                    } else {
                        v.position = length;
                        StopVoice(v, /*ended=*/true);
                        m_main.reset();
                    }
                }
            }
        }
        for (std::size_t i = 0; i < m_oneShots.size();) {
            Voice& v = m_oneShots[i];
            v.position += seconds * rate;
            if (v.position + END_TOLERANCE >= v.clip->length()) {
                StopVoice(v, /*ended=*/true);
                // The next voice moves into slot i, so i stays put.
                m_oneShots.erase(m_oneShots.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    // False only for a temporary source with no voice left. Paused voices still count, so pausing
    // does not end it.
    return !(m_temporary && !m_main && m_oneShots.empty());
}

void AudioSource::PlayClipAtPoint(AudioClipPtr clip, const Vector3& position, float volume) {
    if (!clip) return;
    GameObject* object = GameObject::Create("One shot audio");
    object->transform().SetPosition(position);
    AudioSource* source = object->AddComponent<AudioSource>();
    if (!source) return;
    // Set before Play, so that even if Play is refused, Advance reports the source as finished.
    source->m_temporary = true;
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->Play();
}

}  // namespace Engine
