/*
 * Plays clips, sets channel volumes and switches music and effects on or off, all over one
 * borrowed audio manager.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/Audio/AudioManager.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

// Channels: -1 one-shot, 0 master, 1 music, 2 sound effects.
class Ziroduzi::AudioAccess {
public:
    explicit AudioAccess(ZBAudio::AudioManager* audioManager) : m_audioManager(audioManager) {}

    // PlaySFX(clip) means no delay, force on, no loop, no callback and normal pitch. Choosing a
    // channel means spelling out the four defaulted arguments before it.
    void PlaySFX(const ZBAudio::AudioClipReference* clipRef, int delay = 0, bool force = true,
                 bool looping = false, std::function<void()> callback = {},
                 int channel = ZBAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    // The same call as PlaySFX: only the channel decides where it plays.
    void PlayMusic(const ZBAudio::AudioClipReference* clipRef, int delay = 0, bool force = true,
                   bool looping = false, std::function<void()> callback = {},
                   int channel = ZBAudio::AudioManager::CHANNEL_MUSIC, float pitch = 1.0f);
    // Takes a volume for each call but no delay, loop or callback. The default channel is the
    // sound-effects one, not -1.
    void PlayOneShotSFX(const ZBAudio::AudioClipReference* clip, float volume = 1.0f,
                        int channel = ZBAudio::AudioManager::CHANNEL_SFX, float pitch = 1.0f);
    void SetChannelVolume(int channel, float volume);
    void SetChannelVolumeInTime(int channel, float volume, float time);
    void Stop(int channel);
    // The return type needs its namespace because this method's name hides the type inside the
    // class.
    ZBAudio::AudioSoundList* AudioSoundList() const;
    bool SFXEnabled() const;
    void SetSFXEnabled(bool enabled);
    bool MusicEnabled() const;
    void SetMusicEnabled(bool enabled);

private:
    // Not owned, so the manager must outlive this access.
    ZBAudio::AudioManager* m_audioManager;
};

}  // namespace ZBCore
