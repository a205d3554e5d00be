#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Consent answers; both keys take a sub-key.
class BucketGDPR final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "GDPR";
    static constexpr const char* AGREED = "agreed_";
    static constexpr const char* TIME_AGREED = "time_agreed_";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, AGREED);
        RegisterKey(keyBucketDict, TIME_AGREED);
    }
};

}  // namespace ZBCore::SaveData
