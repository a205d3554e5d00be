// Taser mode: the camera's aim limits and axes, the weapon's shot (miss,
// hit, a hit without a target), the hit's haptic bursts and the level's
// completion, once a scene, and the first-time hint.

#include "game/police/TaserTestSupport.h"

#include "core/UI/UIAnimator.h"
#include "core/Zembra.h"
#include "game/police/ObjectStateCopy.h"
#include "game/police/PanelTaser.h"
#include "game/police/PickupDriver.h"
#include "game/police/TaserCameraController.h"
#include "game/police/TaserCop.h"
#include "game/police/TaserReticule.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Templates.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

using Engine::Vector2;
using Engine::Vector3;
using ZBHaptics::HapticsManager;

// Serves twice: BuildScene writes it into the cop's m_shootClip field, and the tests look for an
// animator state of the same name.
constexpr const char* SHOOT = "HumanoidCharacter-Shoot";
constexpr const char* DRAW = TaserCop::ANIM_HUMANOIDCHARACTER_DRAWWEAPONTOP;

// The police scene in taser mode's cast: the first-person camera at eye
// height looking down +z, the packaged taser weapon with its holder, and a
// driver standing 10 units ahead whose live copy takes the shot.
class TaserFixture : public TaserTest::PoliceFixture {
protected:
    // The base SetUp must run first, since it prepares the game run these subscriptions belong to.
    // Keys 10 and 11, and 12 in the shoot button test, keep the subscriptions under this one owner
    // apart.
    void SetUp() override {
        PoliceFixture::SetUp();
        using ZBCore::Events::SubscriberId;
        GameplayEvents::TaserHitTargetEvent.Subscribe(SubscriberId::Key(this, 10),
                                                      [this] { ++hits; });
        GameplayEvents::TaserActivatedEvent.Subscribe(SubscriberId::Key(this, 11),
                                                      [this] { ++activations; });
    }

    // The scene; `shootClip` names the shoot animation ("" for none).
    void BuildScene(bool taserEnd, const std::string& shootClip,
                    const std::string& electrocution = "") {
        // The parts are built in dependency order: a "ref" in the JSON names an object handed over
        // in the list after it, so the weapon exists before its holder, and the holder and camera
        // before the cop.
        root = &PoliceRoot(taserEnd);
        camera = Engine::GameObject::Create("Camera");
        camera->transform().SetPosition({0, 1, 0});
        camera->AddComponent<Engine::Camera>();
        aim = camera->AddComponent<TaserCameraController>();

        weapon = Engine::Templates::Instantiate("Prefabs/Police/TaserWeapon");
        ASSERT_NE(weapon, nullptr);
        auto& weaponHolder = GameplayTest::Build<ObjectStateCopy>(
            "WeaponHolder",
            R"({"m_objectToCopy": {"ref": "TaserWeapon"}, "m_copyAnimation": false})", {weapon});
        // The JSON object stays open here so that the shoot clip can be appended. With an empty
        // shootClip the key is left out altogether rather than set to "", and the brace is closed
        // afterwards in either case.
        std::string copFields =
            R"({"m_objectStateCopy": {"ref": "WeaponHolder", "component": "ObjectStateCopy"},
                "m_mainCamera": {"ref": "Camera"})";
        if (!shootClip.empty()) copFields += R"(, "m_shootClip": ")" + shootClip + "\"";
        copFields += "}";
        cop = &GameplayTest::Build<TaserCop>("Taser", copFields,
                                             {&weaponHolder.gameObject(), camera});

        driver = Engine::GameObject::Create("Driver");
        driver->transform().SetPosition({0, 0, 10});
        driver->AddComponent<Engine::Animator>()->SetControllerPath("Animators/Suspect");
        auto* driverAnimator = driver->AddComponent<ZBCore::UI::UIAnimator>();
        for (const char* state : {PickupDriver::ANIM_CHARACTER_ELETTRICUTED, "Character-Floor"})
            driverAnimator->AddState(state);
        // Inactive from the start, so that finding the sparks active later can only come from the
        // hit.
        particles = Engine::GameObject::Create("Sparks");
        particles->SetActive(false);
        // The holder itself is created without a position. It gets to the driver's place, z = 10,
        // only when taser mode makes the copy.
        target = MakeTarget("DriverHolder", driver, Layers::TASER_TARGET_LAYER);
        target->gameObject().AddComponent<PickupDriver>();
        std::string driverFields =
            R"({"m_objectStateCopy": {"ref": "DriverHolder", "component": "ObjectStateCopy"},
                "m_particlesObj": {"ref": "Sparks"})";
        // Without an electrocution name, m_animClip stays unset and the driver falls back to its
        // fixed state, ANIM_CHARACTER_ELETTRICUTED. With one, the clip's name is also the state
        // that the hit test expects to see.
        if (!electrocution.empty())
            driverFields +=
                R"(, "m_animClip": {"name": ")" + electrocution + R"(", "length": 1.2})";
        driverFields += "}";
        pickup = target->gameObject().GetComponent<PickupDriver>();
        ASSERT_TRUE(
            GameplayTest::SetFields(*pickup, driverFields, {&target->gameObject(), particles}));
        // One frame runs with every field set before a test sends its first event.
        Frames(1);
    }

    // A holder that copies `source` and takes the copy's place, with a box
    // around a standing character on `layer`.
    static ObjectStateCopy* MakeTarget(const char* name, Engine::GameObject* source, int layer) {
        Engine::GameObject* holder = Engine::GameObject::Create(name);
        holder->SetLayer(layer);
        // The box is relative to the holder and spans x and z from -0.5 to 0.5 and y from 0 to 2.
        // With the holder at z = 10 its front face is at z = 9.5, and a camera at height 1 looking
        // along +z aims at its middle.
        auto* box = holder->AddComponent<Engine::BoxCollider>();
        box->SetSize({1, 2, 1});
        box->SetCenter({0, 1, 0});
        auto* copy = holder->AddComponent<ObjectStateCopy>();
        copy->SetObjectToCopy(source);
        // Animation copying is off by default here, so the copy's state comes from what the hit
        // plays. The live copy test switches it back on.
        copy->SetCopyAnimation(false);
        copy->SetUseChildTransform(true);
        return copy;
    }

    // The taser choice: the stage timelines go off and taser mode starts.
    void TakeTheTaser() {
        // The decision is what starts taser mode, and the copies are made as part of it. Whatever
        // a test wants copied, such as an extra target, therefore has to exist before this call.
        GameplayEvents::SendDecisionInputEvent(Stage::TASER);
        Frames(1);
    }

    // The event is handled before this returns: tests read hits and completions straight after it,
    // without stepping a frame. Animator states, by contrast, are read after at least one frame.
    void Fire() { GameplayEvents::SendTaserFiredEvent(); }

    // The copy's animator state on the base layer.
    static bool Playing(const ZBCore::UI::UIAnimator* animator, const char* state) {
        // A null animator counts as not playing. During a cross-fade the current state is still
        // the one being left, so the incoming one has to be read through GetNextAnimatorStateInfo.
        return animator && animator->GetAnimator()->GetCurrentAnimatorStateInfo(0).IsName(state);
    }

    // The frames (counted from 1, the first after the call) on which a burst
    // of heavy pulses began, over `frames` frames.
    std::vector<int> HeavyBurstStarts(int frames) {
        // Pulses gives a running total, so a frame had a pulse when the total grew. A burst starts
        // on a frame with a pulse that follows one without: pulses on frames 1, 2, 3, 26 and 27
        // give the starts 1 and 26. This relies on the fixture spacing pulses one frame apart.
        // Pulses sent before the call are not counted.
        std::vector<int> starts;
        long before = Pulses(HapticsManager::HEAVY);
        bool lastHad = false;
        for (int frame = 1; frame <= frames; ++frame) {
            host.Step();
            const long now = Pulses(HapticsManager::HEAVY);
            const bool had = now > before;
            if (had && !lastHad) starts.push_back(frame);
            lastHad = had;
            before = now;
        }
        return starts;
    }

    // The pointers are null until BuildScene fills them; tests that skip BuildScene must set what
    // they use. GoogleTest makes a new fixture object for each test, so the two counters start at
    // 0 every time.
    LevelRoot* root = nullptr;
    Engine::GameObject* camera = nullptr;
    TaserCameraController* aim = nullptr;
    Engine::GameObject* weapon = nullptr;
    TaserCop* cop = nullptr;
    Engine::GameObject* driver = nullptr;
    Engine::GameObject* particles = nullptr;
    ObjectStateCopy* target = nullptr;
    PickupDriver* pickup = nullptr;
    int hits = 0;
    int activations = 0;
};

// --- aiming ---

struct AimCase {
    const char* name;
    Vector2 step;  // each frame's offset
    // True picks totalYRot, moved by x offsets, and false picks totalXRot, moved by y offsets. The
    // test also uses it to check that the other total stays at 0.
    bool yaw;      // which total it moves
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the struct's bytes.
void PrintTo(const AimCase& c, std::ostream* os) {
    *os << c.name;
}

class TaserAimTest : public TaserFixture, public ::testing::WithParamInterface<AimCase> {};

TEST_P(TaserAimTest, OneDegreeAFrameStopsAt29AndTurnsBackAgain) {
    const AimCase& c = GetParam();
    BuildScene(false, SHOOT);
    TakeTheTaser();
    auto total = [&] { return c.yaw ? aim->totalYRot() : aim->totalXRot(); };

    // Steps 1 to 29 are taken. Steps 30 to 40 would each reach 30, so they are dropped whole, not
    // clamped to the limit.
    for (int i = 0; i < 40; ++i)
        aim->ControlChanged(c.step);
    EXPECT_FLOAT_EQ(std::fabs(total()), 29.0f) << "the step to 30 is dropped, and every later one";
    // The total could stand still while the camera went on turning, so the rotation itself is
    // compared around one more refused step.
    const Engine::Quaternion held = camera->transform().rotation();
    aim->ControlChanged(c.step);
    EXPECT_NEAR(Engine::Quaternion::Angle(held, camera->transform().rotation()), 0.0f, 1e-3f);

    // Five steps back from 29 give 24. Had the 11 dropped steps been stored up, the total would be
    // 40 - 5 = 35 and the view would not turn back at once.
    for (int i = 0; i < 5; ++i)
        aim->ControlChanged(Vector2{-c.step.x, -c.step.y});
    EXPECT_FLOAT_EQ(std::fabs(total()), 24.0f);
    EXPECT_FLOAT_EQ(c.yaw ? aim->totalXRot() : aim->totalYRot(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Axes, TaserAimTest,
                         ::testing::Values(AimCase{"YawRight", {1, 0}, true},
                                           AimCase{"YawLeft", {-1, 0}, true},
                                           AimCase{"PitchUp", {0, 1}, false},
                                           AimCase{"PitchDown", {0, -1}, false}));

TEST_F(TaserFixture, PitchTurnsAboutTheCamerasOwnAxisNegatedAndYawAboutTheWorldsVertical) {
    BuildScene(false, SHOOT);
    TakeTheTaser();
    // Facing +x: its own X axis is the world's -z, so a pitch about the
    // world's X would leave the view level.
    camera->transform().SetRotation(Engine::Quaternion::Euler({0, 90, 0}));
    // A pitch of 10 degrees from +x should give a forward of (cos 10, sin 10, 0), about (0.985,
    // 0.174, 0). The offset is positive for up, while a positive turn about X tips the view down,
    // hence the negation.
    aim->ControlChanged({0, 10});
    const Vector3 pitched = camera->transform().forward();
    EXPECT_NEAR(pitched.x, std::cos(10.0f * Engine::Mathf::Deg2Rad), 1e-4f);
    EXPECT_NEAR(pitched.y, std::sin(10.0f * Engine::Mathf::Deg2Rad), 1e-4f) << "up for +y";
    EXPECT_NEAR(pitched.z, 0.0f, 1e-4f);

    // Yawing a pitched view about the world's vertical keeps its height.
    aim->ControlChanged({20, 0});
    const Vector3 yawed = camera->transform().forward();
    EXPECT_NEAR(yawed.y, pitched.y, 1e-4f);
    // The heading is measured from +z towards +x, so the view starts at 90 degrees and 20 more
    // make 110. A yaw about the camera's own tilted vertical would also have changed the height
    // checked above.
    EXPECT_NEAR(std::atan2(yawed.x, yawed.z) * Engine::Mathf::Rad2Deg, 110.0f, 1e-2f);
}

TEST_F(TaserFixture, BeforeTaserModeTheStickIsIgnoredAndTheCameraFollowsItsAnimation) {
    // A camera of its own is enough here, without BuildScene, because the controller reacts to the
    // activation event alone. The animator is added to show that it runs until that event and
    // stops with it.
    auto* cameraAnimator = Engine::GameObject::Create("Camera")->AddComponent<Engine::Animator>();
    auto* controller = cameraAnimator->gameObject().AddComponent<TaserCameraController>();
    controller->ControlChanged({5, 5});
    EXPECT_FLOAT_EQ(controller->totalYRot(), 0.0f);
    EXPECT_TRUE(cameraAnimator->enabled());

    GameplayEvents::SendTaserActivatedEvent();
    EXPECT_FALSE(cameraAnimator->enabled()) << "the authored camera animation stops";
    controller->ControlChanged({5, 5});
    EXPECT_FLOAT_EQ(controller->totalYRot(), 5.0f);
    EXPECT_FLOAT_EQ(controller->totalXRot(), 5.0f);
}

// --- taser mode starts ---

TEST_F(TaserFixture, TaserModeHangsALiveWeaponCopyOnTheCameraAndDrawsIt) {
    BuildScene(false, SHOOT);
    TakeTheTaser();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(&cop->transform().parent()->gameObject(), camera);
    EXPECT_FALSE(weapon->activeSelf()) << "the source is hidden";
    // BuildScene keeps no pointer to the weapon's holder, so it is looked up by name. The copy
    // must be fetched after taser mode has started, as it is made then.
    Engine::GameObject* weaponCopy =
        Engine::GameObject::Find("WeaponHolder")->GetComponent<ObjectStateCopy>()->copiedObject();
    ASSERT_NE(weaponCopy, nullptr);
    EXPECT_TRUE(weaponCopy->activeInHierarchy());
    EXPECT_TRUE(Playing(cop->animator(), DRAW));
    EXPECT_FALSE(driver->activeSelf());
    EXPECT_TRUE(target->copiedObject()->activeInHierarchy());
    EXPECT_NEAR(Vector3::Distance(target->transform().position(), {0, 0, 10}), 0.0f, 1e-4f)
        << "the target's holder stands where the driver stood";
}

// --- shots ---

struct MissCase {
    const char* name;
    const char* shootClip;
    bool animates;
};
void PrintTo(const MissCase& c, std::ostream* os) {
    *os << c.name;
}

class TaserMissTest : public TaserFixture, public ::testing::WithParamInterface<MissCase> {};

TEST_P(TaserMissTest, AMissPlaysTheShootThenCrossFadesToTheDraw) {
    const MissCase& c = GetParam();
    BuildScene(false, c.shootClip);
    TakeTheTaser();
    // 40 frames are 0.8 s. The animator stays in the draw state after the clip has ended, which is
    // why the check below still finds it.
    Frames(40);  // the draw is over
    ZBCore::UI::UIAnimator* animator = cop->animator();
    ASSERT_TRUE(Playing(animator, DRAW));
    // 25 degrees is inside the aim limit, so the offset is accepted. At the box's front face the
    // aim is then 9.5 * tan 25, about 4.4 units to the side, far past the box's edge at 0.5.
    aim->ControlChanged({25, 0});  // away from the driver

    Fire();
    Frames(1);
    EXPECT_EQ(Playing(animator, SHOOT), c.animates);
    bool crossFaded = false;
    // The loop stops on the first frame that is passing from the shoot to the draw. Without a
    // shoot clip it runs all 60 frames, 1.2 s, to show that no such transition ever comes.
    for (int i = 0; i < 60 && !crossFaded; ++i) {
        host.Step();
        const Engine::Animator* engine = animator->GetAnimator();
        crossFaded = engine->IsInTransition(0) &&
                     engine->GetNextAnimatorStateInfo(0).IsName(DRAW) &&
                     engine->GetCurrentAnimatorStateInfo(0).IsName(SHOOT);
    }
    EXPECT_EQ(crossFaded, c.animates) << "after the shoot, the draw through a 0.1 cross-fade";
    if (!c.animates) {
        EXPECT_TRUE(Playing(animator, DRAW)) << "nothing was played";
    }
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(Completions(), 0);
    EXPECT_FALSE(particles->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Clips, TaserMissTest,
                         ::testing::Values(MissCase{"WithAShootClip", SHOOT, true},
                                           MissCase{"WithoutAShootClip", "", false}));

struct HitCase {
    const char* name;
    bool taserEnd;
    const char* electrocution;  // the driver's clip; "" for the fixed name
    // Read only when there is no taser-end timeline; with one, the driver's copy is switched off
    // and the case leaves this empty.
    const char* expectedState;
};
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class TaserHitTest : public TaserFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(TaserHitTest, AHitElectrocutesGivesThreeHeavyBurstsAndCompletesTheLevelOnce) {
    const HitCase& c = GetParam();
    BuildScene(c.taserEnd, SHOOT, c.electrocution);
    TakeTheTaser();
    Frames(40);
    Engine::GameObject* weaponCopy =
        Engine::GameObject::Find("WeaponHolder")->GetComponent<ObjectStateCopy>()->copiedObject();
    // Null when the stage has no taser-end timeline, and that decides the two paths below: with
    // one, the level completes after it has played; without one, in the shot itself.
    Engine::TimelinePlayer* end = root->timelineController()->currentStageTazerEndTimeline();
    ASSERT_EQ(end != nullptr, c.taserEnd);

    Fire();
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(cop->hitTarget());
    if (c.taserEnd) {
        EXPECT_TRUE(end->isPlaying());
        EXPECT_FALSE(target->copiedObject()->activeSelf()) << "the timeline took over";
        EXPECT_FALSE(weaponCopy->activeSelf());
        EXPECT_FALSE(particles->activeSelf());
        EXPECT_EQ(Completions(), 0) << "not before the timeline has played";
    } else {
        EXPECT_TRUE(particles->activeSelf());
        EXPECT_TRUE(weaponCopy->activeSelf());
        EXPECT_EQ(Completions(), 1) << "in the frame of the hit";
    }
    // The 2 s of the taser-end timeline (100 frames) hold 3 bursts; the
    // first comes on the first frame after the hit.
    const std::vector<int> starts = HeavyBurstStarts(98);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 1);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        // Within a frame: the timer keeps what a frame's step took it past 0.5.
        const double gap = (starts[i] - starts[i - 1]) * DT;
        EXPECT_NEAR(gap, TaserCop::HAPTICS_FREQUENCY, DT + 1e-6);
    }
    if (!c.taserEnd) {
        EXPECT_TRUE(Playing(pickup->animator(), c.expectedState));
    }
    EXPECT_EQ(Completions(), c.taserEnd ? 0 : 1);
    // This takes the count to 103 frames after the hit, past the end of the 2 s timeline, so both
    // paths must now show exactly one completion.
    Frames(5);
    EXPECT_EQ(Completions(), 1);
    // Another 2 s would reveal a late extra burst or a second completion. The pulse total also
    // checks the length of the bursts, which their start frames alone do not show.
    Frames(100);
    EXPECT_EQ(Pulses(HapticsManager::HEAVY), 3 * TaserCop::HIT_BURST_PULSES);
    EXPECT_EQ(Completions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, TaserHitTest,
                         ::testing::Values(HitCase{"WithATaserEndTimeline", true, "", ""},
                                           HitCase{"WithoutOne", false, "",
                                                   PickupDriver::ANIM_CHARACTER_ELETTRICUTED},
                                           HitCase{"WithoutOneWithTheDriversClip", false,
                                                   "Character-Floor", "Character-Floor"}));

TEST_F(TaserFixture, ShotsAfterTheHitAreCastButHitNothingMore) {
    BuildScene(false, SHOOT);
    TakeTheTaser();
    Frames(40);
    Fire();
    Frames(10);
    // The second and third shots come 10 and 20 frames after the hit, while its bursts are still
    // running. If either restarted them, the final pulse total would exceed three bursts.
    Fire();
    Frames(10);
    Fire();
    Frames(150);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(Pulses(HapticsManager::HEAVY), 3 * TaserCop::HIT_BURST_PULSES);
}

TEST_F(TaserFixture, AHitOnATaserTargetWithoutAPickupDriverDoesNothing) {
    BuildScene(false, SHOOT);
    // A bystander on the target layer right in front of the camera.
    Engine::GameObject* bystander = Engine::GameObject::Create("Bystander");
    // The bystander's box has its front face at z = 3.5, ahead of the driver's at 9.5, so the shot
    // meets it first. The driver behind must not be hit through it.
    bystander->transform().SetPosition({0, 0, 4});
    MakeTarget("BystanderHolder", bystander, Layers::TASER_TARGET_LAYER);
    TakeTheTaser();
    Frames(40);

    Fire();
    Frames(60);
    EXPECT_EQ(hits, 0);
    EXPECT_FALSE(cop->hitTarget());
    EXPECT_EQ(Completions(), 0);
    EXPECT_EQ(Pulses(HapticsManager::HEAVY), 0);
    EXPECT_TRUE(target->copiedObject()->activeSelf());
}

TEST_F(TaserFixture, TheShotSeesOnlyTheTaserTargetLayer) {
    BuildScene(false, SHOOT);
    // A wall on the default layer between the camera and the driver.
    Engine::GameObject* wall = Engine::GameObject::Create("Wall");
    wall->transform().SetPosition({0, 0, 5});
    // Centred on y = 0 and 4 high, the wall reaches up to y = 2 and so crosses the line of fire at
    // height 1. Only its layer keeps it from stopping the shot.
    wall->AddComponent<Engine::BoxCollider>()->SetSize({4, 4, 0.2f});
    TakeTheTaser();
    Frames(40);
    Fire();
    EXPECT_EQ(hits, 1);
}

TEST_F(TaserFixture, TheTargetGoesWithItsCopyAndAShotWhereTheBodyStoodMisses) {
    BuildScene(false, SHOOT);
    TakeTheTaser();
    Frames(40);
    // The copy moves on, as a walk it was on takes it: 2 units to the side.
    target->copiedObject()->transform().SetPosition({2, 0, 10});
    // The holder and its box follow the moved copy during a frame, so one has to pass before the
    // shot. The box then spans x from 1.5 to 2.5, clear of a shot along x = 0.
    Frames(1);
    Fire();  // straight ahead, at the empty spot
    EXPECT_EQ(hits, 0) << "the box stayed where the body no longer is";
    EXPECT_NEAR(Vector3::Distance(target->copiedObject()->transform().position(), {2, 0, 10}), 0.0f,
                1e-4f)
        << "the body stays where it went";

    // The point is at the camera's own height, so the view stays level and only turns sideways to
    // the body. Setting the transform directly leaves the controller's totals alone.
    camera->transform().LookAt({2, 1, 10});
    Fire();
    EXPECT_EQ(hits, 1) << "the shot at the body missed";
}

// The reticule and the shot answer from one test. Straight down +z at eye height the
// driver's box spans x -0.5..0.5 from z 9.5; the shot's ball (radius 0.1) still grazes it
// where a thin ray passes beside it.
struct SightCase {
    const char* name;
    float x;  // where the aim crosses the box's front face
    bool hits;
};
void PrintTo(const SightCase& c, std::ostream* os) {
    *os << c.name;
}

class TaserSightTest : public TaserFixture, public ::testing::WithParamInterface<SightCase> {};

TEST_P(TaserSightTest, TheReticuleShowsOnTargetExactlyWhenTheShotHits) {
    const SightCase& c = GetParam();
    BuildScene(false, SHOOT);
    // OnTarget is passed no camera, while the cop gets its own through m_mainCamera. The tag marks
    // the same object as the main camera, so both judge one aim.
    camera->SetTag("MainCamera");
    TakeTheTaser();
    Frames(40);
    // From x = 0, z = 0 this direction crosses the plane z = 9.5 at exactly c.x. At 0.55 the ray
    // is 0.05 outside the edge, within the ball's radius of 0.1; at 0.75 it is 0.25 outside,
    // beyond it.
    camera->transform().SetForward(Vector3{c.x, 0, 9.5f});
    // The reticule is asked before the shot, since a hit changes the scene it looks at.
    EXPECT_EQ(TaserReticule::OnTarget(), c.hits);
    Fire();
    EXPECT_EQ(hits, c.hits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Aims, TaserSightTest,
                         ::testing::Values(SightCase{"Centre", 0.0f, true},
                                           SightCase{"InsideTheEdge", 0.45f, true},
                                           SightCase{"GrazingTheEdge", 0.55f, true},
                                           SightCase{"Beside", 0.75f, false}));

// --- live copies ---

TEST_F(TaserFixture, ACopyHoldsTheLastFrameOfTheLastClipTheTimelineGaveItsSource) {
    // The scene is put together by hand, because BuildScene always uses the plain idle timeline,
    // while this test needs the one that animates the driver.
    driver = Engine::GameObject::Create("Driver");
    driver->AddComponent<Engine::Animator>()->SetControllerPath("Animators/Suspect");
    auto* sourceAnimator = driver->AddComponent<ZBCore::UI::UIAnimator>();
    for (const char* state : {PickupDriver::ANIM_CHARACTER_ELETTRICUTED, "Character-Floor"})
        sourceAnimator->AddState(state);
    PoliceRoot(false, "DriverIdle");
    ObjectStateCopy* holder = MakeTarget("DriverHolder", driver, Layers::TASER_TARGET_LAYER);
    holder->SetCopyAnimation(true);
    // Ten frames are only 0.2 s into a 1 s timeline. The copy is still expected at the end of the
    // last clip, so its pose is not simply the source's pose at that moment.
    Frames(10);  // the idle timeline, the police scene's current one, holds the driver

    // Called directly, as no taser choice is made in this test. The source goes inactive as part
    // of the copying.
    holder->CopyObject();
    Frames(1);
    const auto* copied = holder->copiedObject()->GetComponent<Engine::Animator>();
    const Engine::Animator::StateInfo state = copied->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(state.IsName(PickupDriver::ANIM_CHARACTER_ELETTRICUTED)) << "the second clip";
    // A normalized time of 1 is the end of the clip, and it may pass 1 as the copy's animator runs
    // on during the frame above.
    EXPECT_GE(state.normalizedTime, 1.0f) << "at its last frame";
    EXPECT_FALSE(driver->activeSelf());
}

// --- the first-time hint ---

TEST_F(TaserFixture, TheHintShowsOncePerInstallAndTheFirstTapDismissesIt) {
    // The check inside is an EXPECT because GoogleTest's ASSERT macros return without a value and
    // cannot be used in a lambda that returns one. The callers assert on the pointer instead.
    auto panel = [this] {
        Engine::GameObject* object =
            Engine::Templates::Instantiate("Prefabs/Police/PanelTaser", m_canvas);
        EXPECT_NE(object, nullptr);
        return object ? object->GetComponent<PanelTaser>() : nullptr;
    };
    PanelTaser* first = panel();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->ftue(), nullptr);
    EXPECT_TRUE(first->ftueActive());
    EXPECT_TRUE(first->ftue()->activeSelf());
    Frames(3);
    EXPECT_TRUE(first->ftue()->activeSelf()) << "up until a tap";

    // Press and release are queued on separate frames, so that the input sees a finger that went
    // down and then came up.
    Engine::Input::QueueEvent(Engine::InputEvent::TouchDown(0, {100, 1800}));
    Frames(1);
    Engine::Input::QueueEvent(Engine::InputEvent::TouchUp(0, {100, 1800}));
    Frames(1);
    EXPECT_FALSE(first->ftue()->activeSelf());
    EXPECT_FALSE(first->ftueActive());
    // The default of false makes this fail if the key was never written. The panel created after
    // the restart is a new object, so this stored flag is what keeps its hint hidden.
    EXPECT_TRUE(Zembra::GetBool(PanelTaser::TASER_FTUE_SHOWN, false));

    Restart();
    PanelTaser* later = panel();
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->ftueActive());
    EXPECT_FALSE(later->ftue()->activeSelf()) << "never again on this install";
}

TEST_F(TaserFixture, TheShootButtonFiresTheTaser) {
    int fired = 0;
    GameplayEvents::TaserFiredEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this, 12),
                                              [&fired] { ++fired; });
    // No cop or target is needed: the button only has to send the fired event, once per press.
    // What a shot then does is covered by the tests that send that event through Fire.
    Engine::GameObject* object =
        Engine::Templates::Instantiate("Prefabs/Police/PanelTaser", m_canvas);
    ASSERT_NE(object, nullptr);
    auto* button = object->GetComponentInChildren<Engine::UI::Button>();
    ASSERT_NE(button, nullptr);
    button->Press();
    EXPECT_EQ(fired, 1);
}

}  // namespace
