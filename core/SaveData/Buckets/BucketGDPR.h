#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Consent answers; every key takes the consent id as sub-key.
class BucketGDPR final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "GDPR";
    static constexpr const char* AGREED = "agreed_";
    static constexpr const char* TIME_AGREED = "time_agreed_";
    // 1 while the answer stored under the same sub-key has not reached the backend.
    static constexpr const char* UNSENT = "unsent_";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, AGREED);
        RegisterKey(keyBucketDict, TIME_AGREED);
        RegisterKey(keyBucketDict, UNSENT);
    }
};

}  // namespace ZBCore::SaveData
