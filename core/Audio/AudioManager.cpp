#include "core/Audio/AudioManager.h"

namespace ZBAudio {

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
