/*
 * Checks that the toolkit's progress, money and best score are kept through the game's own save
 * buckets and come back after a restart. The fixture hands the project's interface to the save
 * manager in place of the toolkit's default, and StoredBucket unpacks what was written to the
 * preferences. Tests change values through the toolkit's singletons, restart, and compare both the
 * stored record and what the new singletons read. The last test covers the start event that the
 * game lends to the toolkit.
 */
#include "gameplay/ToolkitTestSupport.h"

#include "core/Utils/Compression.h"
#include "game/GameTypes.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/SaveData/ProjectSaveDataInterface.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/ScoreManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/device/Prefs.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ZBGameplay::GameProgressManager;

// The toolkit's values as the game keeps them: in the game's own buckets.
class ToolkitSavesTest : public ToolkitTest::ToolkitFixture {
protected:
    ZBCore::SaveData::SaveDataManager::IDelegate* ProjectBuckets() override {
        // The interface object lives in the opening scene; each run has its own.
        return Engine::GameObject::Create("Interfaces")->AddComponent<ProjectSaveDataInterface>();
    }

    // The stored record of a bucket, decoded: its table of values.
    static nlohmann::json StoredBucket(const std::string& storeKey) {
        // Parsing runs with exceptions off, so text that is not JSON comes back as a discarded
        // value. Together with the null returned for a record not marked as compressed, this means
        // callers can test is_object() before reading.
        const nlohmann::json envelope =
            nlohmann::json::parse(Platform::Prefs::GetString(storeKey), nullptr, false);
        if (!envelope.is_object() || !envelope.value("compressed", false)) return nullptr;
        const auto plain =
            ZBCore::Utils::Compression::DecompressStringGZip(envelope.value("data", std::string()));
        return nlohmann::json::parse(plain.value_or(""), nullptr, false);
    }
};

TEST_F(ToolkitSavesTest, ALevelOfThreeStagesIsKeptInTheGameplaySubmoduleBucket) {
    std::vector<bool> results;
    // The calls complete stages 0, 1 and 2 of three. The last one returns true and moves the save
    // to level 1, stage 0.
    for (int i = 0; i < 3; ++i)
        results.push_back(GameProgressManager::Instance()->CompleteStage(3));
    Restart();

    EXPECT_THAT(results, ElementsAre(false, false, true));
    const nlohmann::json stored = StoredBucket("BUCKET_GAMEPLAYSUBMODULE");
    ASSERT_TRUE(stored.is_object()) << Platform::Prefs::GetString("BUCKET_GAMEPLAYSUBMODULE");
    EXPECT_EQ(stored.value("progress_manager_level", -1), 1);
    EXPECT_EQ(stored.value("progress_manager_stage", -1), 0);
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    EXPECT_THAT(
        analytics.journal,
        ElementsAre("progression 0,0,COMPLETE,-1", "record game_level_progress 0,0,complete",
                    "progression 0,1,COMPLETE,-1", "record game_level_progress 0,1,complete",
                    "progression 0,2,COMPLETE,-1", "record game_level_progress 0,2,complete"));
}

TEST_F(ToolkitSavesTest, TheBankAndTheBestScoreSurviveARestart) {
    // Five thousand million does not fit in 32 bits. The bucket stores it as decimal text, which
    // the check below compares as a string.
    ZBGameplay::SimpleBank::Instance()->AddMoney(5'000'000'000, "level_complete");
    ZBGameplay::ScoreManager::Instance()->SetScore(80);
    // The score has to be set first: this call is what carries it over to the best score.
    ZBGameplay::ScoreManager::Instance()->UpdateScores();
    Restart();

    EXPECT_EQ(StoredBucket("BUCKET_GAMEPLAYSUBMODULE").value("simple_bank_money", std::string()),
              "5000000000");
    EXPECT_EQ(ZBGameplay::SimpleBank::Instance()->Money(), 5'000'000'000);
    // The best score is also found directly in the preferences under this key. The spelling is
    // part of the saved data, so changing it would lose scores already stored.
    EXPECT_EQ(Platform::Prefs::GetInt("bestScoreDetaulf", -1), 80);
    EXPECT_EQ(ZBGameplay::ScoreManager::Instance()->BestScore(), 80);
}

TEST_F(ToolkitSavesTest, TheGameBindsItsStartEventForTheToolkit) {
    ASSERT_EQ(ZBGameplay::GameBinding::Get().gameStarted, nullptr);
    RegisterGameTypes();
    // The binding holds the address of the game's event and not a copy, so a subscriber added
    // through the toolkit hears what the game sends.
    EXPECT_EQ(ZBGameplay::GameBinding::Get().gameStarted, &GameplayEvents::GameStarted);
    int heard = 0;
    ZBGameplay::GameBinding::Get().gameStarted->Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                          [&heard] { ++heard; });
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(heard, 1);
    // The event is static while the subscriber writes to a local variable, so the subscription has
    // to be dropped before the test returns.
    GameplayEvents::Reset();
}

}  // namespace
