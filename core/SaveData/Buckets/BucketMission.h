#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// Defined but never created: its key has no bucket, so writes vanish and reads give the default.
class BucketMission final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_MISSION";
    static constexpr const char* CURRENT_QUEST_INDEX = "current_quest_index";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, CURRENT_QUEST_INDEX);
    }
};

}  // namespace ZBCore::SaveData
