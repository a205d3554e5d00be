/*
 * Names the save bucket for car upgrades and registers its two keys.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

// The police car's upgrades.
class BucketCarUpgrades final : public ZBCore::SaveData::BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "CarUpgradesBucket";
    static constexpr const char* CURRENT_UPGRADE = "current_upgrade";
    static constexpr const char* UNLOCKED_UPGRADES = "unlocked_upgrades";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    // A new key needs both a constant above and a RegisterKey line here; the constant alone
    // registers nothing.
    void AddKeys(ZBCore::SaveData::KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, CURRENT_UPGRADE);
        RegisterKey(keyBucketDict, UNLOCKED_UPGRADES);
    }
};
