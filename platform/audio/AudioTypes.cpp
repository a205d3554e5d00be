/*
 * Ties the names used in scene files to AudioSource's members and gives that registration to the
 * component registry. The strings are the file format: a member can be renamed freely, but a
 * changed string no longer matches existing scenes.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioFieldCodecs.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ComponentRegistry.h"

namespace Engine {

void AudioSource::RegisterType() {
    // Play goes through PlayNow because a member pointer keeps the delay parameter and loses its
    // default.
    ComponentRegistry::Register<AudioSource>(TYPE_NAME)
        .Field("m_clip", &AudioSource::m_clip)
        .Field("m_volume", &AudioSource::m_volume)
        .Field("m_pitch", &AudioSource::m_pitch)
        .Field("m_loop", &AudioSource::m_loop)
        .Field("m_mute", &AudioSource::m_mute)
        .Field("m_playOnAwake", &AudioSource::m_playOnAwake)
        .Field("m_outputAudioMixerGroup", &AudioSource::m_output)
        .Method("Play", &AudioSource::PlayNow)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

void RegisterAudioTypes() {
    ComponentRegistry::AddStaticRegistration(&AudioSource::RegisterType);
}

}  // namespace Engine
