/*
 * Keeps one switch in its own bucket.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// The haptics switch.
class BucketHaptic final : public BucketBase {
public:
    // The text ends in _MANAGER although the class name does not; it names the saved record, so do
    // not align the two.
    static constexpr const char* BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";
    static constexpr const char* HAPTIC_ENABLED = "haptic_enabled";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, HAPTIC_ENABLED);
    }
};

}  // namespace ZBCore::SaveData
