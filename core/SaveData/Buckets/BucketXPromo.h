/*
 * Mixes one plain counter with two prefix keys in the same bucket.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Bid-based promotion campaigns; the campaign keys take a sub-key.
class BucketXPromo final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_XPROMO";
    static constexpr const char* IMPRESSIONS_COUNT = "impressions_count";
    // Sub-key "A" gives "campaign_index_A" here and "campaign_index_timestamp_A" below. A sub-key
    // must not begin with "timestamp_", or an index would share the full key of another campaign's
    // time.
    static constexpr const char* CAMPAIGN_INDEX = "campaign_index_";
    static constexpr const char* CAMPAIGN_INDEX_TIMESTAMP = "campaign_index_timestamp_";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, IMPRESSIONS_COUNT);
        RegisterKey(keyBucketDict, CAMPAIGN_INDEX);
        RegisterKey(keyBucketDict, CAMPAIGN_INDEX_TIMESTAMP);
    }
};

}  // namespace ZBCore::SaveData
