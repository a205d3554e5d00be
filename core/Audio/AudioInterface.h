#pragma once

#include "core/Audio/AudioManager.h"
#include "core/Audio/AudioSoundList.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Component.h"

#include <memory>

namespace ZBAudio {

// Editor-set mixer, snapshots and sound list of the audio service (a scene
// component of the opening scene). In files:
//
//   {"type": "ZBAudio.AudioInterface", "fields": {
//      "m_audioMixer": "Audio/MainMixer",
//      "m_allSnapshot": {"mixer": "Audio/MainMixer", "name": "All"},
//      "m_noneSnapshot": ..., "m_musicSnapshot": ..., "m_sfxSnapshot": ...,
//      "m_audioSoundList": "Audio/AudioSoundList"}}      a ZBAudio.AudioSoundList data asset
class AudioInterface : public Engine::Component, public AudioManager::IDelegate {
public:
    static constexpr const char* TYPE_NAME = "ZBAudio.AudioInterface";
    static void RegisterType();

    Engine::AudioMixer* GetAudioMixer() const override { return m_audioMixer.get(); }
    Engine::AudioMixerSnapshot* GetAllSnapshot() const override { return m_allSnapshot.Get(); }
    Engine::AudioMixerSnapshot* GetNoneSnapshot() const override { return m_noneSnapshot.Get(); }
    Engine::AudioMixerSnapshot* GetMusicSnapshot() const override { return m_musicSnapshot.Get(); }
    Engine::AudioMixerSnapshot* GetSFXSnapshot() const override { return m_sfxSnapshot.Get(); }
    AudioSoundList* GetAudioSoundList() const override { return m_audioSoundList.get(); }

    // For code and tests that build the interface without a file.
    void Set(Engine::AudioMixerPtr mixer, std::shared_ptr<AudioSoundList> soundList,
             const std::string& all, const std::string& none, const std::string& music,
             const std::string& sfx) {
        m_audioMixer = mixer;
        m_allSnapshot = {mixer, all};
        m_noneSnapshot = {mixer, none};
        m_musicSnapshot = {mixer, music};
        m_sfxSnapshot = {mixer, sfx};
        m_audioSoundList = std::move(soundList);
    }

protected:
    Engine::AudioMixerPtr m_audioMixer;
    Engine::AudioMixerSnapshotRef m_allSnapshot;
    Engine::AudioMixerSnapshotRef m_noneSnapshot;
    Engine::AudioMixerSnapshotRef m_musicSnapshot;
    Engine::AudioMixerSnapshotRef m_sfxSnapshot;
    std::shared_ptr<AudioSoundList> m_audioSoundList;
};

}  // namespace ZBAudio
