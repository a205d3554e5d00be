/*
 * Collects the migration mark, the running totals and the current conversion value in one bucket,
 * each read and written on its own through SaveDataManager.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Install attribution and conversion values.
class BucketAttribution final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ATTRIBUTION";
    static constexpr const char* MIGRATED_TO_APPSFLYER = "migrated_to_appsflyer";
    static constexpr const char* ATTR_TOTAL_IMPRESSIONS = "attr_total_impressions";
    static constexpr const char* ATTR_TOTAL_REVENUE = "attr_total_revenue";
    static constexpr const char* CURRENT_CV = "current_cv";
    static constexpr const char* REVENUE_SINCE_LAST_CV_UPDATE = "revenue_since_last_cv_update";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    // Each constant needs its line here: the manager looks a key up in the dictionary first, and
    // for one that is not there it returns the caller's default on reads.
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, MIGRATED_TO_APPSFLYER);
        RegisterKey(keyBucketDict, ATTR_TOTAL_IMPRESSIONS);
        RegisterKey(keyBucketDict, ATTR_TOTAL_REVENUE);
        RegisterKey(keyBucketDict, CURRENT_CV);
        RegisterKey(keyBucketDict, REVENUE_SINCE_LAST_CV_UPDATE);
    }
};

}  // namespace ZBCore::SaveData
