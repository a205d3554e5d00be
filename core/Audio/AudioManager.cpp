#include "core/Audio/AudioManager.h"

#include "core/SaveData/Buckets/BucketAudio.h"
#include "core/Ziroduzi.h"

namespace ZBAudio {

namespace {
using Keys = ZBCore::SaveData::BucketAudio;
}  // namespace

void AudioManager::Initialise(Engine::Ref<IDelegate> del) {
    m_delegate = std::move(del);
    if (!m_delegate) return;
    if (auto* core = ZBCore::Ziroduzi::Core()) {
        m_musicEnabled = core->GetBool(Keys::MUSIC_ENABLED, true);
        m_sfxEnabled = core->GetBool(Keys::SFX_ENABLED, true);
    }
}

void AudioManager::SetMusicEnabled(bool enabled) {
    m_musicEnabled = enabled;
    SaveSwitches();
}

void AudioManager::SetSFXEnabled(bool enabled) {
    m_sfxEnabled = enabled;
    SaveSwitches();
}

void AudioManager::SaveSwitches() {
    if (auto* core = ZBCore::Ziroduzi::Core()) {
        core->SetBool(Keys::MUSIC_ENABLED, m_musicEnabled);
        core->SetBool(Keys::SFX_ENABLED, m_sfxEnabled);
    }
}

void AudioManager::Play(const AudioClipReference*, int, int, bool, bool, std::function<void()>,
                        float) {}

void AudioManager::PlayOneShot(const AudioClipReference*, int, float, float) {}

void AudioManager::Stop(int) {}

void AudioManager::SetChannelVolumeInTime(int, float, float) {}

AudioSoundList* AudioManager::GetAudioSoundList() const {
    IDelegate* del = m_delegate.Get();
    return del ? del->GetAudioSoundList() : nullptr;
}

}  // namespace ZBAudio
