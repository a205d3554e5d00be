#pragma once

#include "core/SaveData/SaveDataManager.h"

#include <memory>
#include <vector>

// The game's save-data interface: adds the game's own buckets after the services layer's, in
// this order: BucketGameplaySubmodule, BucketGameplay, BucketCarUpgrades.
class ProjectSaveDataInterface : public ZBCore::SaveData::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(
        std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>& bucketsToAdd) override;
};
