/*
 * Keeps the times and counts that describe when offers were last shown, all in one bucket.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Special-offer pacing.
class BucketSpecialOffer final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SPECIAL_OFFER";
    // Reader and writer must agree on the type of a time: SetLong stores text, which GetInt
    // rejects as the wrong kind.
    static constexpr const char* LAST_OFFER_TIME = "last_offer_time";
    // Holds the boot count as it stood at the last showing, so the distance is a subtraction: 12
    // boots now and 9 held means 3 since then.
    static constexpr const char* REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN =
        "repeat_cooldown_boots_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN =
        "repeat_cooldown_sessions_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_LAST_SHOWN_TIME =
        "repeat_cooldown_last_shown_time";
    static constexpr const char* REPEAT_SHOWN_COUNT = "repeat_shown_count";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, LAST_OFFER_TIME);
        RegisterKey(keyBucketDict, REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN);
        RegisterKey(keyBucketDict, REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN);
        RegisterKey(keyBucketDict, REPEAT_COOLDOWN_LAST_SHOWN_TIME);
        RegisterKey(keyBucketDict, REPEAT_SHOWN_COUNT);
    }
};

}  // namespace ZBCore::SaveData
