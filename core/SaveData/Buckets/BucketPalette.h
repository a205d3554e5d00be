#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Defined but never created: its key has no bucket, so writes vanish and reads give the default.
class BucketPalette final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PALETTE";
    static constexpr const char* COLOR_BLIND_ON = "COLOR_BLIND_ON";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, COLOR_BLIND_ON);
    }
};

}  // namespace ZBCore::SaveData
