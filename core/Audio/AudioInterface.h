#pragma once

#include "core/Audio/AudioManager.h"
#include "platform/engine/Component.h"

namespace ZBAudio {

// Editor-set mixer, snapshots and sound list of the audio service.
class AudioInterface : public Engine::Component, public AudioManager::IDelegate {
public:
    static constexpr const char* TYPE_NAME = "ZBAudio.AudioInterface";
    static void RegisterType();

    // The sound-list asset is not loaded yet.
    AudioSoundList* GetAudioSoundList() const override { return nullptr; }
};

}  // namespace ZBAudio
