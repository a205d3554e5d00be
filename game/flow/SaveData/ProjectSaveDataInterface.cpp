/*
 * Appends the game's three save buckets to the caller's list, which owns them through unique_ptr.
 */
#include "game/flow/SaveData/ProjectSaveDataInterface.h"

#include "game/flow/SaveData/BucketCarUpgrades.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/flow/SaveData/BucketGameplaySubmodule.h"

void ProjectSaveDataInterface::CreateProjectBuckets(
    std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>& bucketsToAdd) {
    // Appending leaves the buckets already in the list ahead of these.
    bucketsToAdd.push_back(std::make_unique<BucketGameplaySubmodule>());
    bucketsToAdd.push_back(std::make_unique<BucketGameplay>());
    bucketsToAdd.push_back(std::make_unique<BucketCarUpgrades>());
}
