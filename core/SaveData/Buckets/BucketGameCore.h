/*
 * Keeps a level index and a stage index as two independent keys.
 */
#pragma once

#include "core/SaveData/BucketBase.h"

namespace ZBCore::SaveData {

// The game-core progress manager's level and stage.
class BucketGameCore final : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAME_CORE";
    // An index held nowhere reads as the caller's default, 0 when none is passed, so an unset
    // index looks the same as a stored 0.
    static constexpr const char* PROGRESS_MANAGER_LEVEL_INDEX = "progress_manager_level_index";
    static constexpr const char* PROGRESS_MANAGER_STAGE_INDEX = "progress_manager_stage_index";

    std::string_view GetBucketKey() const override { return BUCKET_KEY; }
    void AddKeys(KeyBucketDict& keyBucketDict) override {
        RegisterKey(keyBucketDict, PROGRESS_MANAGER_LEVEL_INDEX);
        RegisterKey(keyBucketDict, PROGRESS_MANAGER_STAGE_INDEX);
    }
};

}  // namespace ZBCore::SaveData
