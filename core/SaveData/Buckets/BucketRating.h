/*
 * Keeps one flag in its own bucket; written with SetBool it is held as the integer 1 or 0, and
 * GetBool reads it back.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Whether the rate prompt was shown.
class BucketRating final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_RATING";
    static constexpr const char* RATING_SHOWN = "RATING_SHOWN";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, RATING_SHOWN);
    }
};

}  // namespace ZBCore::SaveData
