#pragma once

#include "core/Interface/SaveDataInterface.h"

#include <memory>
#include <vector>

// The game's save-data interface object, set on the start-up object in the opening scene: adds
// the game's own buckets after the services layer's, in this order: BucketGameplaySubmodule,
// BucketGameplay, BucketCarUpgrades.
class ProjectSaveDataInterface final : public ZBCore::Interface::SaveDataInterface {
public:
    static constexpr const char* TYPE_NAME = "ProjectSaveDataInterface";
    static void RegisterType();

    void CreateProjectBuckets(
        std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>& bucketsToAdd) override;
};
