/*
 * Keeps two independent switches in one bucket.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Music and sound-effect switches.
class BucketAudio final : public BucketBase {
public:
    // The store key is plain "Audio", without the BUCKET_ prefix that BucketAds uses; it
    // identifies this bucket's record, so keep the text.
    static constexpr const char* BUCKET_KEY = "Audio";
    static constexpr const char* MUSIC_ENABLED = "MUSIC_ENABLED";
    static constexpr const char* SFX_ENABLED = "SFX_ENABLED";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, MUSIC_ENABLED);
        RegisterKey(keyBucketDict, SFX_ENABLED);
    }
};

}  // namespace ZBCore::SaveData
