#pragma once

#include "platform/audio/AudioClip.h"

namespace ZBAudio {

// A clip and the volume it plays at (editor data); no clip plays nothing.
class AudioClipReference {
public:
    Engine::AudioClipPtr audioClip;
    float volume = 1.0f;
};

// The project's named clips: a data asset ("ZBAudio.AudioSoundList") the
// audio interface object names by path.
class AudioSoundList {
public:
    AudioClipReference Example;
    AudioClipReference ButtonPositive;
    AudioClipReference ButtonNegative;
    AudioClipReference AutoButton;
    AudioClipReference UpgradeButton;
    AudioClipReference Talk;
    AudioClipReference NewRecord;
    AudioClipReference PrizeBoxCoins;
    AudioClipReference PrizeBoxTopReward;
    AudioClipReference PrizeBoxKeyUnlocked;
    AudioClipReference ProgressRewardTargetHit;
    AudioClipReference MusicMain;
    AudioClipReference MusicMenu;
};

}  // namespace ZBAudio
