/*
 * Checks that the unlock record of the cosmetics survives a restart, in both its stored form and
 * its loaded one. The fixture supplies the project's bucket interface and builds a manager for
 * three cosmetics with "hat" as the default. The test first unpacks the stored bucket straight
 * from the prefs and compares its key order. It then unlocks and skips items, restarts and builds
 * the manager again. Whatever the second manager reports has to come from storage, so the build
 * after Restart() is part of the check.
 */
#include "gameplay/GameplayTestSupport.h"
#include "gameplay/ToolkitTestSupport.h"

#include "core/Utils/Compression.h"
#include "game/flow/SaveData/ProjectSaveDataInterface.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/UnlockManager.h"
#include "platform/device/Prefs.h"
#include "settings/GameSettingsEvents.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ZBGameplay::CosmeticManager;

// The unlock record as the game keeps it: in the gameplay submodule bucket, by sub-key.
class CosmeticSavesTest : public ToolkitTest::ToolkitFixture {
protected:
    void TearDown() override {
        // The unlock and settings events are static and outlive a test, so both are cleared before
        // the base fixture tears down.
        ZBGameplay::UnlockManager::ResetEvents();
        ZBGameSettings::GameSettingsEvents::Reset();
        ToolkitFixture::TearDown();
    }
    ZBCore::SaveData::SaveDataManager::IDelegate* ProjectBuckets() override {
        return Engine::GameObject::Create("Interfaces")->AddComponent<ProjectSaveDataInterface>();
    }

    CosmeticManager& MakeCosmetics() {
        auto& manager = GameplayTest::Build<CosmeticManager>("Cosmetics", R"({
            "m_subKey": "_officer",
            "m_cosmetics": [{"clientID": "hat"}, {"clientID": "badge"}, {"clientID": "cap"}],
            "m_defaultCosmetic": {"clientID": "hat"}})");
        // One step lets the new component go through its start-up before the test uses it.
        host.Step();
        return manager;
    }

    // The stored table of the bucket, members in their stored order.
    static nlohmann::ordered_json StoredBucket() {
        // With exceptions turned off, a failed parse yields a discarded value whose is_object() is
        // false, so missing or damaged data ends in the caller's ASSERT_TRUE and not in a throw.
        const nlohmann::json envelope = nlohmann::json::parse(
            Platform::Prefs::GetString("BUCKET_GAMEPLAYSUBMODULE"), nullptr, false);
        if (!envelope.is_object()) return nullptr;
        const auto plain =
            ZBCore::Utils::Compression::DecompressStringGZip(envelope.value("data", std::string()));
        // ordered_json matters here: plain nlohmann::json sorts its members by name and would list
        // "current_cosmetic_officer" first, hiding the order that was stored.
        return nlohmann::ordered_json::parse(plain.value_or(""), nullptr, false);
    }
};

TEST_F(CosmeticSavesTest, AFirstRunWritesTheFourValuesInOrderUnderTheSubKeyAndARestartReadsThem) {
    MakeCosmetics();
    // Flushed at once: the store holds them before any pause.
    const nlohmann::ordered_json stored = StoredBucket();
    ASSERT_TRUE(stored.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.items())
        keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("unlocked_items_officer", "current_cosmetic_officer",
                                  "skipped_items_officer", "seen_cosmetics_officer"));

    CosmeticManager::Instance()->UnlockItemWithClientID("cap", true);
    CosmeticManager::Instance()->SkipItemWithClientID("badge");
    Restart();
    MakeCosmetics();
    const auto& record = CosmeticManager::Instance()->unlockManager();
    EXPECT_THAT(record.GetUnlockedItems(), ElementsAre("hat", "cap"));
    EXPECT_EQ(record.GetCurrentCosmetic(), "cap");
    // Every cosmetic seen: the declined one became eligible again.
    EXPECT_THAT(record.GetSkippedItems(), ElementsAre());
    // Skipping "badge" after "hat" and "cap" were seen leaves nothing unseen, so "badge" drops out
    // of both the skipped and the seen list, and GetNextUnlock() offers it again.
    EXPECT_THAT(record.GetSeenCosmetics(), ElementsAre("hat", "cap"));
    EXPECT_EQ(ZBGameplay::CosmeticManager::Instance()->GetNextUnlock()->clientID, "badge");
}

}  // namespace
