// The cemetery level's chase played in process as a careful player drives it:
// GO held from the start, let go while the level crossing's lamps are on ahead
// (the long train meets a car that starts at once) and held again once they
// are off; the side road's cross traffic is taken off so only the train is
// timed here. The car crosses with the lamps off, drives through the slow
// section beside the cemetery for a while, and the chase ends without a crash.

#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "game/chase/AICarSpawner.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/SlowSection.h"
#include "game/chase/TrainLightsController.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using PoliceSceneTest::SavedRun;

constexpr double DT = 1.0 / 60.0;

class Level2ChaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppTest::ResetInProcessApp();
        GameplayEvents::Reset();
    }
    void TearDown() override {
        GameplayEvents::Reset();
        AppTest::ResetInProcessApp();
    }

    TestSupport::TempDir m_dir{"police-level2-chase"};
};

TEST_F(Level2ChaseTest, WaitingForTheTrainGetsThroughTheCrossing) {
    const std::filesystem::path data = m_dir.Path() / "data";
    bool played = false;
    App::RunOptions options =
        SavedRun(data, {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})"},
                        {"BUCKET_GAMEPLAYSUBMODULE", R"({"progress_manager_level": 1})"}});
    options.afterFrames = [&] {
        int ends = 0;
        int crashes = 0;
        const auto id = ZBCore::Events::SubscriberId::Key(this);
        GameplayEvents::LevelComplete.Subscribe(id, [&] { ++ends; });
        GameplayEvents::PlayerCrashedEvent.Subscribe(id, [&] { ++crashes; });
        for (int i = 0; i < 600 && !GameManager::Instance()->CurrentChaseLevel(); ++i)
            Engine::Runtime::Frame(DT);
        ASSERT_NE(GameManager::Instance()->CurrentChaseLevel(), nullptr);
        ASSERT_EQ(LevelManager::Instance()->currentLevelData()->clientID, "level_2");
        const auto* lights = Engine::GameObject::FindObjectOfType<TrainLightsController>();
        const auto* slow = Engine::GameObject::FindObjectOfType<SlowSection>();
        ASSERT_NE(lights, nullptr) << "no level crossing";
        ASSERT_NE(slow, nullptr) << "no slow section";
        AICarSpawner* sideRoad = nullptr;
        for (auto* spawner : Engine::GameObject::FindObjectsOfType<AICarSpawner>())
            if (spawner->gameObject().name() == "SideRoad") sideRoad = spawner;
        ASSERT_NE(sideRoad, nullptr) << "no side road";

        EXPECT_FALSE(sideRoad->NorthBoundCars().empty() && sideRoad->SouthBoundCars().empty())
            << "the side road has no traffic";
        sideRoad->ClearAllCars();

        GameManager::Instance()->StartGame(false);
        for (int i = 0; i < 30; ++i)
            Engine::Runtime::Frame(DT);
        GameplayEvents::SendAcceleratorIsDownEvent(true);
        const CarPlayer* car = CarManager::Instance()->playersCar();
        ASSERT_NE(car, nullptr);
        const Engine::Ref<const CarPlayer> player(car);
        const float crossing = lights->transform().position().z;  // the straight runs along z
        bool held = true;
        bool lampsAheadOfTheCar = false;
        bool lampsAsTheCarCrossed = false;
        int slowFrames = 0;
        for (int i = 0; i < 150 * 60 && ends == 0 && crashes == 0; ++i) {
            Engine::Runtime::Frame(DT);
            if (!player) break;
            const float z = player->transform().position().z;
            const bool trainAhead = lights->LightsOn() && z < crossing && z > crossing - 75.0f;
            if (trainAhead) lampsAheadOfTheCar = true;
            if (trainAhead == held) {
                held = !trainAhead;
                GameplayEvents::SendAcceleratorIsDownEvent(held);
            }
            if (lights->LightsOn() && std::abs(z - crossing) < 6.0f) lampsAsTheCarCrossed = true;
            if (slow->ContainsPlayer()) ++slowFrames;
        }
        EXPECT_EQ(crashes, 0);
        EXPECT_EQ(ends, 1) << "the chase never ended";
        EXPECT_TRUE(lampsAheadOfTheCar) << "no train met the car at the crossing";
        EXPECT_FALSE(lampsAsTheCarCrossed) << "the car crossed with a train at the crossing";
        EXPECT_GT(slowFrames, 60) << "the car was in the slow section less than a second";
        played = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(played);
}

}  // namespace
