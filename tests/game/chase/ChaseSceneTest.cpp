// The chase scene's small components: slow sections, siren lights, the track
// line and the building hider.

#include "game/flow/GameFlowTestSupport.h"

#include "core/UI/UIAnimator.h"
#include "game/chase/BuildingHider.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/EnvironmentBuilding.h"
#include "game/chase/SirensController.h"
#include "game/chase/SlowSection.h"
#include "game/chase/TrackVisuals.h"
#include "game/flow/GameDebugEvents.h"
#include "game/flow/GameplayEvents.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Vector3;

namespace {

// Builds small chase objects in code, steps the test host a few frames, sends gameplay or debug
// events, and reads the visible result back from the components. Each fixture here derives from
// this one, which supplies clean debug events, registered physics types and a box builder. The
// order within a test matters: objects are built first, frames then let triggers and animators
// catch up, and only then is a change made and checked. Rows of parameters cover the variants of
// one behaviour, while the plain tests follow a single sequence.
class ChaseSceneTest : public GameFlowTest::GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        // This state is static and outlives a test, so it is reset on both sides: here against
        // what ran earlier, in TearDown for what runs next.
        GameDebugEvents::Reset();
        Engine::RegisterPhysicsTypes();
    }
    void TearDown() override {
        GameDebugEvents::Reset();
        GameFlowFixture::TearDown();
    }

    // The box reaches one unit from its centre on each axis, so one placed at z = 20 covers 19 to
    // 21. A null tag leaves the object's tag untouched.
    static GameObject* Box(const char* name, const Vector3& position, const char* tag = nullptr,
                           bool kinematicBody = false) {
        GameObject* g = GameObject::Create(name);
        if (tag) g->SetTag(tag);
        g->transform().SetPosition(position);
        g->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(2, 2, 2));
        // A kinematic body is not moved by gravity or forces, so the box stays exactly where the
        // test puts it.
        if (kinematicBody) g->AddComponent<Engine::Rigidbody>()->SetKinematic(true);
        return g;
    }
};

// ---- slow sections

struct SlowCase {
    const char* name;
    const char* tag;
    bool insideAfterEnter;
};
// GoogleTest finds this overload by the argument's type and prints the row's name in its messages
// instead of raw bytes.
void PrintTo(const SlowCase& c, std::ostream* os) {
    *os << c.name;
}

class SlowSectionTest : public ChaseSceneTest, public ::testing::WithParamInterface<SlowCase> {};

// The visitor starts clear of the area, is moved onto it and is moved away again, with two frames
// after each move for the physics to notice. At the start the area ends at z = 1 and the visitor
// begins at z = 19.
TEST_P(SlowSectionTest, KnowsWhetherThePlayerIsInside) {
    GameObject* area = Box("Slow", Vector3::zero(), "SlowArea");
    area->GetComponent<Engine::BoxCollider>()->SetTrigger(true);
    auto* section = area->AddComponent<SlowSection>();
    GameObject* visitor = Box("Visitor", Vector3(0, 0, 20), GetParam().tag, true);
    host.RunFrames(2);
    ASSERT_FALSE(section->ContainsPlayer());

    visitor->transform().SetPosition(Vector3::zero());
    host.RunFrames(2);
    EXPECT_EQ(section->ContainsPlayer(), GetParam().insideAfterEnter);

    visitor->transform().SetPosition(Vector3(0, 0, 20));
    host.RunFrames(2);
    // Expected of both rows: the player's exit must clear the state, and the other car's exit must
    // not set it.
    EXPECT_FALSE(section->ContainsPlayer());
}

// The rows differ only in the tag, so a difference in the result can come from nothing else.
INSTANTIATE_TEST_SUITE_P(Visitors, SlowSectionTest,
                         ::testing::Values(SlowCase{"player", "Player", true},
                                           SlowCase{"traffic", "AICar", false}));

// ---- siren lights

struct SirenCase {
    const char* name;
    std::vector<bool> presses;  // accelerator events, in order
    // When false, the animator is disabled while the presses are sent and enabled again before its
    // state is read.
    bool animatorOn;
    const char* playing;  // the animator's state afterwards
};
void PrintTo(const SirenCase& c, std::ostream* os) {
    *os << c.name;
}

class SirensTest : public ChaseSceneTest, public ::testing::WithParamInterface<SirenCase> {
protected:
    ZBCore::UI::UIAnimator* MakeLights() {
        GameObject* g = GameObject::Create("Sirens");
        auto* animator = g->AddComponent<Engine::Animator>();
        // Both states loop and no transitions are given, so the animator rests in Lights_Idle
        // until something plays another state.
        animator->SetController(Engine::AnimatorController::FromJson(
            nlohmann::json::parse(R"({"layers": [{"defaultState": "Lights_Idle", "states": [
                {"name": "Lights_Idle", "length": 1.0, "loop": true},
                {"name": "Lights01", "length": 0.5, "loop": true}]}]})"),
            "sirens"));
        // The first and only child, which the Stop test reads back as child 0.
        GameObject::Create("Beam", g);
        auto* ui = g->AddComponent<ZBCore::UI::UIAnimator>();
        ui->AddState(SirensController::ANIM_LIGHTS_IDLE);
        ui->AddState(SirensController::ANIM_LIGHTS01);
        g->AddComponent<SirensController>();
        return ui;
    }
    // The state info can only be asked whether it has a given name, so the known names are tried
    // in turn. The "?" equals no expected value, so an unknown state fails the comparison.
    static std::string Playing(const ZBCore::UI::UIAnimator& ui) {
        const Engine::Animator* animator = ui.GetAnimator();
        const auto info = animator->GetCurrentAnimatorStateInfo(0);
        for (const char* name : {"Lights_Idle", "Lights01"})
            if (info.IsName(name)) return name;
        return "?";
    }
};

TEST_P(SirensTest, TheLightsStartOnTheFirstPressAndKeepGoing) {
    ZBCore::UI::UIAnimator* ui = MakeLights();
    host.RunFrames(2);
    // Switched off only after two frames have run, so the idle state has been entered before any
    // press arrives.
    if (!GetParam().animatorOn) ui->GetAnimator()->SetEnabled(false);
    for (bool down : GetParam().presses) {
        GameplayEvents::SendAcceleratorIsDownEvent(down);
        host.RunFrames(10);
    }
    // Enabled again so that a press remembered from the disabled time would have a chance to show;
    // the row expects idle, so such a press must be lost.
    if (!GetParam().animatorOn) ui->GetAnimator()->SetEnabled(true);
    host.RunFrames(2);
    EXPECT_EQ(Playing(*ui), GetParam().playing);
}

// A release neither stops lights that are running nor starts lights that are idle.
INSTANTIATE_TEST_SUITE_P(
    Presses, SirensTest,
    ::testing::Values(SirenCase{"no press", {}, true, "Lights_Idle"},
                      SirenCase{"pressed", {true}, true, "Lights01"},
                      SirenCase{"pressed then released", {true, false}, true, "Lights01"},
                      SirenCase{"released only", {false}, true, "Lights_Idle"},
                      SirenCase{"pressed with the animator off", {true}, false, "Lights_Idle"}));

TEST_F(SirensTest, StopGoesIdleAndSwitchesTheLightsOff) {
    ZBCore::UI::UIAnimator* ui = MakeLights();
    host.RunFrames(2);
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    host.RunFrames(5);
    ui->GetComponent<SirensController>()->Stop();
    host.RunFrames(5);
    EXPECT_EQ(Playing(*ui), "Lights_Idle");
    EXPECT_FALSE(ui->transform().GetChild(0)->gameObject().activeSelf());
}

TEST_F(SirensTest, ADestroyedControllerHearsNoMore) {
    ZBCore::UI::UIAnimator* ui = MakeLights();
    host.RunFrames(2);
    // Only the controller component is destroyed. The animators stay alive, so the state can still
    // be read after the press.
    GameObject::Destroy(ui->GetComponent<SirensController>());
    host.RunFrames(1);
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    host.RunFrames(5);
    EXPECT_EQ(Playing(*ui), "Lights_Idle");
}

// ---- the track line

struct TrackLineCase {
    const char* name;
    bool autoDrive;  // the settings skip the chase
    // Sent in this order, after the component has been active for one frame.
    std::vector<std::function<void()>> events;
    bool shown;
};
void PrintTo(const TrackLineCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackVisualsTest : public ChaseSceneTest,
                         public ::testing::WithParamInterface<TrackLineCase> {};

TEST_P(TrackVisualsTest, TheLineShowsAsTheSkipAndTheDebugSwitchSay) {
    // Set before the component exists, because the auto-drive row sends no event and still expects
    // a hidden line.
    GameplaySection().skipDrivingGame = GetParam().autoDrive;
    GameObject* line = GameObject::Create("TrackLine");
    GameObject* root = GameObject::Create("TrackVisuals");
    root->SetActive(false);  // so that the line is set before it is created, as a file does
    root->AddComponent<TrackVisuals>()->SetTrackVisual(line);
    root->SetActive(true);
    host.RunFrames(1);
    for (const auto& event : GetParam().events)
        event();
    // No frame runs between the last event and this check, so each event has to take effect at
    // once.
    EXPECT_EQ(line->activeSelf(), GetParam().shown);
}

const auto SKIP = [] { GameplayEvents::SendStartedSkipDrivingMinigameEvent(); };
const auto DEBUG_ON = [] { GameDebugEvents::SendSplineVisualChangedEvent(true); };
const auto DEBUG_OFF = [] { GameDebugEvents::SendSplineVisualChangedEvent(false); };

// The last word wins: a debug switch after a skip, or over auto-drive, brings the line back.
INSTANTIATE_TEST_SUITE_P(
    Events, TrackVisualsTest,
    ::testing::Values(
        TrackLineCase{.name = "driving", .autoDrive = false, .events = {}, .shown = true},
        TrackLineCase{.name = "auto-drive", .autoDrive = true, .events = {}, .shown = false},
        TrackLineCase{.name = "skipped", .autoDrive = false, .events = {SKIP}, .shown = false},
        TrackLineCase{.name = "skipped then shown by debug",
                      .autoDrive = false,
                      .events = {SKIP, DEBUG_ON},
                      .shown = true},
        TrackLineCase{.name = "auto-drive shown by debug",
                      .autoDrive = true,
                      .events = {DEBUG_ON},
                      .shown = true},
        TrackLineCase{
            .name = "hidden by debug", .autoDrive = false, .events = {DEBUG_OFF}, .shown = false}));

// ---- building hiding

// A hider at the origin facing +z with a capsule along z; buildings with
// their colliders beside their base, as the templates split them.
class BuildingHiderTest : public ChaseSceneTest {
protected:
    void SetUp() override {
        ChaseSceneTest::SetUp();
        GameObject* g = GameObject::Create("Hider");
        m_capsule = g->AddComponent<Engine::CapsuleCollider>();
        m_capsule->SetTrigger(true);
        // Axis 2 is z, the way the hider faces.
        m_capsule->SetDirection(2);
        m_capsule->SetRadius(1.0f);
        Span(20.0f);
        m_hider = g->AddComponent<BuildingHider>();
    }

    // Keeps the near end at the hider by placing the centre at half the length: a span of 20 gives
    // centre z = 10 and covers z from 0 to 20.
    void Span(float length) {
        m_capsule->SetCenter(Vector3(0, 0, length * 0.5f));
        m_capsule->SetHeight(length);
    }

    // A building whose colliders (one per position) are children beside its base.
    EnvironmentBuilding* Building(const char* name, const std::vector<Vector3>& colliders) {
        GameObject* root = GameObject::Create(name);
        // Created first so that it is child 0; the parts follow from child 1, which Move relies
        // on. The base carries no collider, so hiding it leaves the colliders in place to report
        // when they leave.
        GameObject* base = GameObject::Create("Base", root);
        for (const Vector3& at : colliders) {
            GameObject* part = GameObject::Create("Part", root);
            part->transform().SetPosition(at);
            part->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(2, 2, 2));
        }
        auto* building = root->AddComponent<EnvironmentBuilding>();
        building->SetBuildingBase(base);
        return building;
    }

    static bool Shown(const EnvironmentBuilding& b) { return b.buildingBase()->activeSelf(); }
    static void Move(EnvironmentBuilding& b, int part, const Vector3& to) {
        // Skips the base: part 0 is child 1.
        b.transform().GetChild(part + 1)->SetPosition(to);
    }

    Engine::CapsuleCollider* m_capsule = nullptr;
    BuildingHider* m_hider = nullptr;
};

TEST_F(BuildingHiderTest, ABuildingInsideIsHiddenAndShownAgainOnceItLeaves) {
    EnvironmentBuilding* inside = Building("Inside", {Vector3(0, 0, 10)});
    // Its collider covers x from 9 to 11, while the capsule's radius reaches only x = 1.
    EnvironmentBuilding* beside = Building("Beside", {Vector3(10, 0, 10)});
    host.RunFrames(2);
    EXPECT_FALSE(Shown(*inside));
    EXPECT_TRUE(Shown(*beside)) << "never inside";

    Move(*inside, 0, Vector3(-10, 0, 10));
    host.RunFrames(2);
    EXPECT_TRUE(Shown(*inside));
    EXPECT_TRUE(Shown(*beside));
}

TEST_F(BuildingHiderTest, ABuildingWithTwoCollidersStaysHiddenUntilBothHaveLeft) {
    EnvironmentBuilding* building = Building("Block", {Vector3(0, 0, 6), Vector3(0, 0, 14)});
    host.RunFrames(2);
    ASSERT_FALSE(Shown(*building));

    // One of two overlaps ends here, so a hider that reacted to any single exit would show the
    // building too early.
    Move(*building, 0, Vector3(10, 0, 6));
    host.RunFrames(2);
    EXPECT_FALSE(Shown(*building)) << "the second collider is still inside";

    Move(*building, 1, Vector3(10, 0, 14));
    host.RunFrames(2);
    EXPECT_TRUE(Shown(*building));

    Move(*building, 1, Vector3(0, 0, 14));
    host.RunFrames(2);
    EXPECT_FALSE(Shown(*building)) << "hidden again when one comes back";
}

TEST_F(BuildingHiderTest, AShorterCapsuleLetsAFarBuildingShowAgain) {
    EnvironmentBuilding* building = Building("Far", {Vector3(0, 0, 18)});
    host.RunFrames(2);
    ASSERT_FALSE(Shown(*building));
    // The collider covers z from 17 to 19, inside a span of 20 but beyond one of 8. The building
    // leaves without moving, because the capsule shrinks.
    Span(8.0f);
    host.RunFrames(2);
    EXPECT_TRUE(Shown(*building));
}

TEST_F(BuildingHiderTest, ABuildingDestroyedWhileHiddenIsForgotten) {
    EnvironmentBuilding* gone = Building("Gone", {Vector3(0, 0, 10)});
    host.RunFrames(2);
    // The building goes while its collider is still inside the capsule. A new one in the same
    // place must then hide and show on its own account.
    GameObject::Destroy(&gone->gameObject());
    host.RunFrames(2);
    EnvironmentBuilding* next = Building("Next", {Vector3(0, 0, 10)});
    host.RunFrames(2);
    EXPECT_FALSE(Shown(*next));
    Move(*next, 0, Vector3(10, 0, 10));
    host.RunFrames(2);
    EXPECT_TRUE(Shown(*next));
}

TEST_F(BuildingHiderTest, AfterALevelLoadTheCapsuleSpansFromTheHiderToTheLevelsPlayerCar) {
    GameObject* level = GameObject::Create("Chase");
    level->SetActive(false);  // built whole, as a scene file is
    GameObject* carObject = GameObject::Create("PoliceCar", level);
    carObject->SetTag("Player");
    carObject->transform().SetPosition(Vector3(0, 0, 40));
    auto* car = carObject->AddComponent<CarPlayer>();
    auto* root = level->AddComponent<ChaseLevel>();
    level->SetActive(true);
    // Holds the car at z = 40, so the distance measured further down stays the one the hider saw.
    car->SetCanMove(false);
    ASSERT_EQ(root->Player(), car);
    // Ends well before the building's collider, which starts at z = 29, so only the stretch to the
    // car can hide it.
    Span(4.0f);
    EnvironmentBuilding* between = Building("Between", {Vector3(0, 0, 30)});
    host.RunFrames(2);
    ASSERT_TRUE(Shown(*between));
    EXPECT_EQ(m_hider->car(), nullptr) << "no car before a level load";

    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_EQ(m_hider->car(), nullptr) << "found once the level has settled";
    host.RunFrames(3);
    EXPECT_EQ(m_hider->car(), car);
    // The hider stands at the origin, so the length of the car's position is the distance between
    // them: 40, giving a height of 40 and a centre at z = 20. That span takes in the building at z
    // = 30.
    const float distance = carObject->transform().position().magnitude();
    EXPECT_NEAR(m_capsule->height(), distance, 1e-3);
    EXPECT_NEAR(m_capsule->center().z, distance * 0.5f, 1e-3);
    EXPECT_FALSE(Shown(*between));
}

}  // namespace
