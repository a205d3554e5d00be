#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Defined but never created: its keys have no bucket, so writes vanish and reads give the default.
class BucketBank final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_BANK";
    static constexpr const char* BANK_CURRENCY_AMMOUNT = "bank_currency_ammount";
    static constexpr const char* BANK_CURRENCY_GIFT_REGISTRATION =
        "bank_currency_gift_registration";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, BANK_CURRENCY_AMMOUNT);
        RegisterKey(keyBucketDict, BANK_CURRENCY_GIFT_REGISTRATION);
    }
};

}  // namespace ZBCore::SaveData
