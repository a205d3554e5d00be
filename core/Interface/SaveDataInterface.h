#pragma once

#include "core/SaveData/SaveDataManager.h"
#include "platform/engine/Component.h"

namespace ZBCore::Interface {

// The project's save-data interface object: the project's subclass adds its
// own save buckets when the save buckets are created.
class SaveDataInterface : public Engine::Component, public SaveData::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(
        std::vector<std::unique_ptr<SaveData::BucketBase>>& bucketsToAdd) override = 0;
};

}  // namespace ZBCore::Interface
