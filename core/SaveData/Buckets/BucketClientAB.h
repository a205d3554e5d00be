/*
 * Registers one value key; lookup uses the plain key alone, so a full key made with any sub-key
 * still lands in this bucket.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Client A/B test groups.
class BucketClientAB final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CLIENT_AB";
    static constexpr const char* AB_TEST_GROUP = "AB_TEST_GROUP";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, AB_TEST_GROUP);
    }
};

}  // namespace ZBCore::SaveData
