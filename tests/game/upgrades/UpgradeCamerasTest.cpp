// The shop's camera rig following the player car from chase to chase: where
// it stands, when it moves, and what it does when there is no car to go to.

#include "game/flow/GameFlowTestSupport.h"

#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/CurrentChase.h"
#include "game/flow/GameplayEvents.h"
#include "game/screens/UpgradeCameras.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float NEAR = 1e-3f;

void ExpectNear(const Engine::Vector3& got, const Engine::Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, NEAR) << what;
    EXPECT_NEAR(got.y, want.y, NEAR) << what;
    EXPECT_NEAR(got.z, want.z, NEAR) << what;
}

class UpgradeCamerasTest : public GameFlowTest::GameManagerFixture {
protected:
    // The rig as the opening scene holds it: off to one side, one camera 10 m
    // behind it (where the car's nose will point).
    UpgradeCameras& Rig() {
        Engine::RegisterCameraTypes();
        Engine::GameObject* holder = Engine::GameObject::Create("Holder");
        Engine::GameObject* cam = Engine::GameObject::Create("Cam", holder);
        cam->transform().SetLocalPosition({0, 2, -10});
        cam->AddComponent<Engine::VirtualCamera>();
        auto& rig = GameplayTest::Build<UpgradeCameras>(
            "UpgradeCameras",
            R"({"m_cameras": [{"ref": "Holder/Cam", "component": "VirtualCamera"}]})", {holder});
        rig.transform().SetPosition(START);
        holder->transform().SetParent(&rig.transform(), false);
        return rig;
    }
    static CarPlayer* Car() {
        ChaseLevel* level = CurrentChaseLevel();
        return level ? level->Player() : nullptr;
    }
    static void ExpectAtCar(const UpgradeCameras& rig, const CarPlayer& car) {
        ExpectNear(rig.transform().position(), car.transform().position(), "position");
        ExpectNear(rig.transform().forward(), -car.transform().forward(), "forward");
    }

    static constexpr Engine::Vector3 START{-50, 0, -50};
};

TEST_F(UpgradeCamerasTest, StandsAtTheCarAFrameAfterTheLevelLoadFacingAgainstIt) {
    UpgradeCameras& rig = Rig();
    // Where the rig is when the hub announces the level, and the car then.
    Engine::Vector3 atEvent{};
    bool heard = false;
    GameplayEvents::LevelGeneratedEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this), [&] {
        atEvent = rig.transform().position();
        heard = true;
    });
    StartManager();
    for (int i = 0; i < 300 && !heard; ++i)
        host.Step();
    ASSERT_TRUE(heard) << "no level load";
    ExpectNear(atEvent, START, "not moved before the frame has passed");
    host.Step();
    const CarPlayer* car = Car();
    ASSERT_NE(car, nullptr);
    ExpectAtCar(rig, *car);
    // The camera behind the rig now stands before the car's nose.
    const Engine::Vector3 toCamera =
        rig.Cameras()[0]->transform().position() - car->transform().position();
    EXPECT_GT(Engine::Vector3::Dot(toCamera, car->transform().forward()), 9.0f);
}

TEST_F(UpgradeCamerasTest, FollowsTheCarToWhereTheNextLevelPutsIt) {
    UpgradeCameras& rig = Rig();
    StartManager();
    Settle();
    CarPlayer* car = Car();
    ASSERT_NE(car, nullptr);
    // The next chase puts its car elsewhere, turned across the road.
    car->transform().SetPositionAndRotation({30, 1, 200}, Engine::Quaternion::Euler({0, 90, 0}));
    GameplayEvents::SendLevelGeneratedEvent();
    host.Step();
    ExpectAtCar(rig, *car);
}

TEST_F(UpgradeCamerasTest, WithoutAChaseItStaysWhereItIs) {
    UpgradeCameras& rig = Rig();
    ASSERT_EQ(Car(), nullptr);
    GameplayEvents::SendLevelGeneratedEvent();
    host.Step();
    ExpectNear(rig.transform().position(), START, "position");
    EXPECT_FALSE(rig.PlaceAtPlayerCar());
}

TEST_F(UpgradeCamerasTest, ARigGoneBeforeTheFramePassesIsLeftAlone) {
    UpgradeCameras& rig = Rig();
    StartManager();
    Settle();
    GameplayEvents::SendLevelGeneratedEvent();
    Engine::GameObject::DestroyImmediate(&rig.gameObject());
    host.Step();  // nothing to move; must not touch the rig
    EXPECT_FALSE(UpgradeCameras::Exist());
    // Nor does the next level's announcement reach it.
    GameplayEvents::SendLevelGeneratedEvent();
    host.Step();
}

}  // namespace
