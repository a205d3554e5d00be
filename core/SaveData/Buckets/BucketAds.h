/*
 * Groups the ad values in one bucket under a single store key, so SaveDataManager loads and saves
 * them together while callers pass only a value key.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Ad counters; "custom_firebase_ad" is read by analytics.
class BucketAds final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ADS";
    static constexpr const char* ADS_WATCHED = "ads_watched";
    static constexpr const char* FREE_NO_ADS_TIME = "free_no_ads_time";
    static constexpr const char* CUSTOM_FIREBASE_AD = "custom_firebase_ad";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    // A key left out of this list has no owner, so writes to it would be dropped.
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, ADS_WATCHED);
        RegisterKey(keyBucketDict, FREE_NO_ADS_TIME);
        RegisterKey(keyBucketDict, CUSTOM_FIREBASE_AD);
    }
};

}  // namespace ZBCore::SaveData
