// The packaged first chase played headless through the game's own flow: its
// scene is wired as the chase needs it (road, end trigger near the road's
// end, the player's car with its body, sirens and crash camera, the driving
// camera filming), and the accelerator held from the start reaches the end
// and completes the chase within a sane time once the cross traffic is off.

#include "ChaseTestSupport.h"

#include "core/Zembra.h"
#include "game/chase/AICarSpawner.h"
#include "game/chase/CameraManager.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/DrivingMinigameCamera.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/motion/SplineArcLength.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gmock/gmock.h>

#include <string>

namespace {

using GameFlowTest::Level;

class Level1ChaseTest : public ChaseTest::ChaseFixture {
protected:
    void SetUp() override {
        ChaseFixture::SetUp();
        // The scene films the chase through the camera rig.
        Engine::RegisterCameraTypes();
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
        LevelManager::Instance()->SetPackagedLevels({Level("level_1")});
        GameplaySection().skipDrivingGame = false;
        using ZBCore::Events::SubscriberId;
        GameplayEvents::PlayerReachedEndOfLevelEvent.Subscribe(SubscriberId::Key(this, 10),
                                                               [this] { ++reachedEnd; });
        GameplayEvents::LevelComplete.Subscribe(SubscriberId::Key(this, 11),
                                                [this] { ++levelComplete; });
        GameplayEvents::PlayerCrashedEvent.Subscribe(SubscriberId::Key(this, 12),
                                                     [this] { ++crashed; });
    }

    // The start screen over the chase, then the game screen.
    CarPlayer* Play() {
        GameplayTest::Build<GameManager>(
            "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
            {m_gameCanvas});
        Settle();
        GameManager::Instance()->StartGame(false);
        Settle(5);
        return CarManager::Instance()->playersCar();
    }

    Engine::GameObject* m_gameCanvas = nullptr;
    int reachedEnd = 0;
    int levelComplete = 0;
    int crashed = 0;
};

TEST_F(Level1ChaseTest, TheSceneIsWiredForTheChase) {
    Platform::LogCapture log;
    CarPlayer* car = Play();
    ASSERT_NE(car, nullptr) << "no player's car";
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.message.find("Level1Chase"), std::string::npos) << line.message;

    const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Player(), car);
    EXPECT_FLOAT_EQ(level->LaneOffset(), 10.0f);
    ASSERT_NE(level->TrackSpline(), nullptr);
    EXPECT_EQ(car->TrackSpline(), level->TrackSpline());
    const float length = ZBGameplay::SplineArcLength::Of(*level->TrackSpline()).Length();
    EXPECT_GT(length, 600.0f);
    EXPECT_LT(length, 800.0f);
    // The route ends late in the road, with road enough left for the
    // finishing run: past the end the car would wrap to the start.
    EXPECT_GT(level->TraversableTrackLength(), length * 0.6f);
    EXPECT_LT(level->TraversableTrackLength(), length - 100.0f);
    EXPECT_NE(level->HelicopterSpline(), nullptr);

    EXPECT_TRUE(car->gameObject().CompareTag("Player"));
    ASSERT_NE(car->rigidbody(), nullptr);
    EXPECT_TRUE(car->rigidbody()->isKinematic());
    ASSERT_NE(car->collider(), nullptr);
    EXPECT_TRUE(car->collider()->isTrigger());
    ASSERT_NE(car->ExternalGeometry(), nullptr) << "the default body was not built";
    EXPECT_EQ(car->ExternalGeometry()->transform().parent(), &car->transform());
    EXPECT_TRUE(car->PlayingSiren1());
    EXPECT_TRUE(car->PlayingSiren2());

    // The driving camera films the car, in the drift mode.
    const CameraManager* cameras = CameraManager::Instance();
    ASSERT_NE(cameras, nullptr);
    ASSERT_NE(cameras->DrivingCamera(), nullptr);
    EXPECT_EQ(cameras->DrivingCamera()->car(), car);
    EXPECT_EQ(cameras->DrivingCamera()->cameraMode(), DrivingMinigameCamera::DRIFT);
    EXPECT_EQ(Engine::VirtualCamera::Live(), cameras->DrivingVirtualCamera());
}

TEST_F(Level1ChaseTest, HoldingTheAcceleratorReachesTheEndAndCompletesTheChase) {
    JournalFlow();
    CarPlayer* car = Play();
    ASSERT_NE(car, nullptr);
    const Engine::Ref<CarPlayer> player(car);
    const ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel();
    ASSERT_NE(level, nullptr);
    const float routeEnd = level->TraversableTrackLength();
    // Only the route is measured here: the cross streets' traffic, which a
    // held car meets, is taken off.
    for (auto* spawner : Engine::GameObject::FindObjectsOfType<AICarSpawner>())
        spawner->ClearAllCars();
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    // Well under a minute of play at 60 frames a second.
    const int frames = RunUntil([&] { return levelComplete > 0; }, 60 * 45);
    EXPECT_LT(frames, 60 * 45) << "the chase never ended";
    EXPECT_GT(frames, 60 * 5) << "a 600 m road driven too fast";

    EXPECT_EQ(reachedEnd, 1);
    EXPECT_EQ(levelComplete, 1);
    EXPECT_EQ(crashed, 0) << "the player's own road crashed the player";
    if (player) {
        EXPECT_EQ(player->state(), CarPlayer::State::END_SEQUENCE);
        EXPECT_FALSE(player->collider()->enabled());
        EXPECT_GT(player->DistanceAlongTrack(), routeEnd)
            << "the finishing run wrapped round to the start";
    }
    Settle();
    EXPECT_EQ(levelComplete, 1);
    EXPECT_EQ(ZBGameplay::GameProgressManager::Instance()->CurrentStage(), 1);
    EXPECT_TRUE(LevelManager::Instance()->PoliceSceneLoadingOrLoaded());
}

}  // namespace
