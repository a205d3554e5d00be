#pragma once

#include "core/SaveData/BucketBase.h"
#include "core/SaveData/SaveDataManager.h"
#include "tests/core/CoreTestSupport.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace CoreTest {

// A project bucket with keys chosen by the test.
class TestBucket final : public ZBCore::SaveData::BucketBase {
public:
    TestBucket(std::string storeKey, std::vector<std::string> keys)
        : m_storeKey(std::move(storeKey)), m_keys(std::move(keys)) {}

    std::string_view GetBucketKey() const override { return m_storeKey; }
    void AddKeys(ZBCore::SaveData::KeyBucketDict& keyBucketDict) override {
        for (const auto& key : m_keys)
            RegisterKey(keyBucketDict, key);
    }
    void IgnoreOnServerLoad(std::string key) { m_keysToIgnoreOnServerLoad.insert(std::move(key)); }

private:
    std::string m_storeKey;
    std::vector<std::string> m_keys;
};

class TestSaveDataInterface final : public ZBCore::SaveData::SaveDataManager::IDelegate {
public:
    std::function<void(std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>&)> create;

    void CreateProjectBuckets(
        std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>& bucketsToAdd) override {
        if (create) create(bucketsToAdd);
    }
};

// A run of the program as far as saves go: a fresh manager over what the store holds.
class SaveDataFixture : public CoreFixture {
protected:
    ZBCore::SaveData::SaveDataManager& Boot() {
        m_manager = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_manager->Initialise(&m_interface);
        return *m_manager;
    }
    // Saves (as a pause does), ends the run and starts the next one.
    ZBCore::SaveData::SaveDataManager& SaveAndReboot() {
        m_manager->DoOnApplicationPause(true);
        Restart();
        return Boot();
    }
    // Ends the run without saving.
    ZBCore::SaveData::SaveDataManager& KillAndReboot() {
        Restart();
        return Boot();
    }

    TestSaveDataInterface m_interface;
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_manager;
};

}  // namespace CoreTest
