/*
 * Gathers three groups of values in one bucket: the interstitial's, the banner's and the location
 * rotation's. AddKeys maps them all to this bucket, and callers then use SaveDataManager with the
 * key alone. The groups share only the store key and are loaded and saved together.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Cross-promotion pacing and the location videos' rotation.
class BucketCrossPromotion final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CROSS_PROMOTION";
    static constexpr const char* INTERSTITIAL_BOOT_COUNTER = "interstitial_boot_counter";
    static constexpr const char* INTERSTITIAL_BOOT_FIRST = "interstitial_boot_first";
    static constexpr const char* INTERSTITIAL_SHOWN_TIMESTAMP = "interstitial_shown_timestamp";
    // Saved like its neighbours, and nothing in this class clears it when a session starts.
    static constexpr const char* INTERSTITIAL_SHOWN_THIS_SESSION =
        "interstitial_shown_this_session";
    static constexpr const char* BANNER_FIRST = "banner_first";
    static constexpr const char* BANNER_COUNTER = "banner_counter";
    // These three texts are in mixed case, unlike the ones above. The text is what identifies a
    // saved value, not the constant's name, so keep the spelling.
    static constexpr const char* CROSS_PROMOTION_LOC_HASH = "CrossPromotionLocHash";
    static constexpr const char* CROSS_PROMOTION_LOC_INDEX = "CrossPromotionLocIndex";
    static constexpr const char* CROSS_PROMOTION_LOC_DAY = "CrossPromotionLocDay";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, INTERSTITIAL_BOOT_COUNTER);
        RegisterKey(keyBucketDict, INTERSTITIAL_BOOT_FIRST);
        RegisterKey(keyBucketDict, INTERSTITIAL_SHOWN_TIMESTAMP);
        RegisterKey(keyBucketDict, INTERSTITIAL_SHOWN_THIS_SESSION);
        RegisterKey(keyBucketDict, BANNER_FIRST);
        RegisterKey(keyBucketDict, BANNER_COUNTER);
        RegisterKey(keyBucketDict, CROSS_PROMOTION_LOC_HASH);
        RegisterKey(keyBucketDict, CROSS_PROMOTION_LOC_INDEX);
        RegisterKey(keyBucketDict, CROSS_PROMOTION_LOC_DAY);
    }
};

}  // namespace ZBCore::SaveData
