// Each packaged chase played in process with GO held from the start and never
// let go, the chase started at once or after a while on the start screen: the
// route is a game of timing, so a held car meets traffic that does not yield
// (cross streets, the train) and crashes before the end, whenever it starts.

#include "app/InProcessReset.h"
#include "app/PoliceApp.h"
#include "app/PoliceSceneTestSupport.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "platform/engine/Runtime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using PoliceSceneTest::SavedRun;

constexpr double DT = 1.0 / 60.0;

struct Route {
    const char* progress;  // the saved level bucket that makes it current
    const char* level;
    double waitSeconds;  // on the start screen before the chase starts
};

void PrintTo(const Route& route, std::ostream* os) {
    *os << route.level << " after " << route.waitSeconds << " s";
}

class HeldGoChaseTest : public ::testing::TestWithParam<Route> {
protected:
    void SetUp() override {
        AppTest::ResetInProcessApp();
        GameplayEvents::Reset();
    }
    void TearDown() override {
        GameplayEvents::Reset();
        AppTest::ResetInProcessApp();
    }

    TestSupport::TempDir m_dir{"police-held-go"};
};

TEST_P(HeldGoChaseTest, HoldingGoAllTheWayCrashesBeforeTheEnd) {
    const Route route = GetParam();
    bool played = false;
    App::RunOptions options =
        SavedRun(m_dir.Path() / "data", {{"BUCKET_GAMEPLAY", R"({"GENDER": "MALE"})"},
                                         {"BUCKET_GAMEPLAYSUBMODULE", route.progress}});
    options.afterFrames = [&] {
        int ends = 0;
        int crashes = 0;
        const auto id = ZBCore::Events::SubscriberId::Key(this);
        GameplayEvents::PlayerReachedEndOfLevelEvent.Subscribe(id, [&] { ++ends; });
        GameplayEvents::PlayerCrashedEvent.Subscribe(id, [&] { ++crashes; });
        for (int i = 0; i < 600 && !GameManager::Instance()->CurrentChaseLevel(); ++i)
            Engine::Runtime::Frame(DT);
        ASSERT_NE(GameManager::Instance()->CurrentChaseLevel(), nullptr);
        ASSERT_EQ(LevelManager::Instance()->currentLevelData()->clientID, route.level);
        for (int i = 0; i < static_cast<int>(route.waitSeconds / DT); ++i)
            Engine::Runtime::Frame(DT);
        GameManager::Instance()->StartGame(false);
        Engine::Runtime::Frame(DT);
        GameplayEvents::SendAcceleratorIsDownEvent(true);
        ASSERT_NE(CarManager::Instance()->playersCar(), nullptr);
        const Engine::Ref<const CarPlayer> car(CarManager::Instance()->playersCar());
        for (int i = 0; i < 120 * 60 && ends == 0 && crashes == 0; ++i)
            Engine::Runtime::Frame(DT);
        EXPECT_EQ(crashes, 1) << "GO held all the way never crashed (the car got to "
                              << (car ? car->DistanceAlongTrack() : -1.0f) << " along the road)";
        EXPECT_EQ(ends, 0) << "GO held all the way reached the end";
        played = true;
    };
    ASSERT_EQ(App::Run(options), 0);
    EXPECT_TRUE(played);
}

constexpr const char* LEVEL_1 = R"({"progress_manager_level": 0})";
constexpr const char* LEVEL_2 = R"({"progress_manager_level": 1})";
constexpr const char* LEVEL_3 = R"({"progress_manager_level": 2})";

INSTANTIATE_TEST_SUITE_P(
    Levels, HeldGoChaseTest,
    ::testing::Values(Route{LEVEL_1, "level_1", 0}, Route{LEVEL_1, "level_1", 3},
                      Route{LEVEL_1, "level_1", 7}, Route{LEVEL_1, "level_1", 12},
                      Route{LEVEL_2, "level_2", 0}, Route{LEVEL_2, "level_2", 3},
                      Route{LEVEL_2, "level_2", 7}, Route{LEVEL_2, "level_2", 12},
                      Route{LEVEL_3, "level_3", 0}, Route{LEVEL_3, "level_3", 3},
                      Route{LEVEL_3, "level_3", 7}, Route{LEVEL_3, "level_3", 12}));

}  // namespace
