/*
 * Keeps one identifier in a bucket that CreateBuckets adds first, so it also comes first when the
 * buckets are loaded and saved.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// The per-install vendor identifier.
class BucketDevice final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEVICE";
    static constexpr const char* VENDOR_ID = "vendor_id";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override { RegisterKey(keyBucketDict, VENDOR_ID); }
};

}  // namespace ZBCore::SaveData
