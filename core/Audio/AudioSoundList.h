#pragma once

#include <string>

namespace ZBAudio {

// A clip and the volume it plays at (editor data).
class AudioClipReference {
public:
    std::string audioClip;  // the packaged clip's path; empty: plays nothing
    float volume = 1.0f;
};

// The project's named clips (an editor data asset, handed over by the audio
// interface object).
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
