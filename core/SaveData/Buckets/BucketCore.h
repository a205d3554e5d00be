/*
 * Declares two separate flags in one bucket.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Advertising-identifier prompt answers (registered; nothing reads or writes them).
class BucketCore final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CORE";
    // With answered and accepted kept apart, a declined prompt (answered 1, accepted 0) can be
    // told from one that has had no answer yet (answered 0).
    static constexpr const char* IDFA_HARD_ANSWERED = "IDFA_HARD_ANSWERED";
    static constexpr const char* IDFA_HARD_ACCEPTED = "IDFA_HARD_ACCEPTED";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, IDFA_HARD_ANSWERED);
        RegisterKey(keyBucketDict, IDFA_HARD_ACCEPTED);
    }
};

}  // namespace ZBCore::SaveData
