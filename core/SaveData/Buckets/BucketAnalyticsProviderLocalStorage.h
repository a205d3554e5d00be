/*
 * Declares two separately keyed values in one bucket; nothing here ties them together, so code
 * that needs the count and the JSON to agree has to set both.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Analytics events not yet sent.
class BucketAnalyticsProviderLocalStorage final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE";
    static constexpr const char* ITEM_COUNT = "item_count";
    static constexpr const char* ITEM_JSON = "item_json";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, ITEM_COUNT);
        RegisterKey(keyBucketDict, ITEM_JSON);
    }
};

}  // namespace ZBCore::SaveData
