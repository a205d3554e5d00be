/*
 * Registers a single prefix key under which many values can be kept.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Video-reward products; the key takes a sub-key.
class BucketProducts final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PRODUCTS";
    // The trailing underscore separates the sub-key: "coins" gives the full key
    // "VIDEO_REWARD_KEY_coins".
    static constexpr const char* VIDEO_REWARD_KEY = "VIDEO_REWARD_KEY_";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, VIDEO_REWARD_KEY);
    }
};

}  // namespace ZBCore::SaveData
