/*
 * Checks that the game's save keys land in the right buckets and can be read after a restart. The
 * project's interface object supplies the game's buckets to the save manager, which places them
 * after those of the services. Boot builds a manager over that interface, and a test then stores
 * values, pauses the application to have them saved, restarts and boots again. A key that no
 * bucket declares is dropped.
 */
#include "core/SaveData/SaveDataManager.h"
#include "game/flow/SaveData/BucketCarUpgrades.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/flow/SaveData/BucketGameplaySubmodule.h"
#include "game/flow/SaveData/ProjectSaveDataInterface.h"
#include "platform/engine/GameObject.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZBCore::SaveData::SaveDataManager;

class ProjectSaveDataTest : public CoreTest::CoreFixture {
protected:
    SaveDataManager& Boot() {
        // The interface object lives in the opening scene, as the start-up object finds it.
        if (!m_interface) {
            m_interface =
                Engine::GameObject::Create("Interfaces")->AddComponent<ProjectSaveDataInterface>();
        }
        // A second Boot keeps the interface but makes a new manager. The assignment destroys the
        // previous manager only after the new one has been constructed.
        m_manager = std::make_unique<SaveDataManager>();
        m_manager->Initialise(m_interface);
        return *m_manager;
    }

    ProjectSaveDataInterface* m_interface = nullptr;
    std::unique_ptr<SaveDataManager> m_manager;
};

TEST_F(ProjectSaveDataTest, GameBucketsFollowTheServicesBucketsInOrder) {
    const auto& buckets = Boot().GetBuckets();
    // The services take indexes 0 to 17 and the game's three buckets take 18 to 20. Another bucket
    // among the services would shift these numbers.
    ASSERT_EQ(buckets.size(), 21u);
    EXPECT_EQ(buckets[18]->GetBucketKey(), "BUCKET_GAMEPLAYSUBMODULE");
    EXPECT_EQ(buckets[19]->GetBucketKey(), "BUCKET_GAMEPLAY");
    EXPECT_EQ(buckets[20]->GetBucketKey(), "CarUpgradesBucket");
}

TEST_F(ProjectSaveDataTest, EveryGameKeyIsStoredInItsBucketAndSurvivesARestart) {
    // Lists the keys under the store key of the bucket that must own them. A key that moved to
    // another bucket would no longer find values saved under the old one.
    const std::vector<std::pair<std::string, std::vector<std::string>>> owners = {
        {"BUCKET_GAMEPLAYSUBMODULE",
         {"simple_bank_money",
          "best_score",
          "current_xp",
          "current_level",
          "progress_manager_level",
          "progress_manager_stage",
          "upgrade_manager_upgrade",
          "while_away_time_stamp",
          "upgrade_purchased",
          "upgrade_unafford_cost",
          "unlocked_items",
          "skipped_items",
          "current_cosmetic",
          "prize_box_keys",
          "prize_box_current_index",
          "progress_reward_current_progress",
          "seen_cosmetics",
          "double_button_ignore_count",
          "visits_to_prize_box_screen",
          "cosmetic_unlock_index",
          "visits_to_prize_box_screen_no_cosmetic",
          "upgrade_afford_cost",
          "upgrade_decay"}},
        {"BUCKET_GAMEPLAY",
         {"LAST_LEVEL_UPGRADES_WAS_OPEN", "GENDER", "TASER_FTUE_SHOWN", "SKIN_TONE",
          "IN_DRIVING_SCENE"}},
        {"CarUpgradesBucket", {"current_upgrade", "unlocked_upgrades"}},
    };
    SaveDataManager& save = Boot();
    int value = 0;
    for (const auto& [storeKey, keys] : owners) {
        for (const auto& key : keys) {
            ASSERT_NE(save.GetBucketForKey(key), nullptr) << key;
            EXPECT_EQ(save.GetBucketForKey(key)->GetBucketKey(), storeKey) << key;
            // Every key gets its own number, from 1 to 23 in the first bucket, then 24 to 28 and
            // 29 to 30, so two keys sharing one slot would show up as a wrong value.
            save.SetInt(key, "_sub", ++value);
        }
    }
    save.SetInt("toolkit_key_nobody_declares", "", 5);  // not stored
    // The pause is the point at which the values are saved, so it has to come before the restart.
    save.DoOnApplicationPause(true);
    Restart();

    SaveDataManager& next = Boot();
    // The counter starts again and the loops run in the same order as when storing, which gives
    // each key the number it was stored with.
    value = 0;
    for (const auto& [storeKey, keys] : owners) {
        for (const auto& key : keys) {
            EXPECT_EQ(next.GetInt(key, "_sub", 0), ++value) << key;
            EXPECT_TRUE(next.GetBucketForStoreKey(storeKey)->GetData().Contains(key + "_sub"));
        }
    }
    EXPECT_EQ(next.GetInt("toolkit_key_nobody_declares", "", -1), -1);
    // The first bucket declares 23 keys and holds 23 values, so the undeclared key did not slip
    // into it.
    EXPECT_EQ(next.GetBucketForStoreKey("BUCKET_GAMEPLAYSUBMODULE")->GetData().Size(), 23u);
}

}  // namespace
