// The capture kit (ramps on real time, the take's end in the fixture scene),
// the spline-visual switch, the drag-to-steer debug control, the AI name
// tables, and the overlap check of newly placed objects.

#include "game/flow/GameFlowTestSupport.h"

#include "game/flow/GameDebugEvents.h"
#include "game/tools/CPIAnimationPlayer.h"
#include "game/tools/CPICompletedEvent.h"
#include "game/tools/CPIScreens.h"
#include "game/tools/CollisionHelper.h"
#include "game/tools/DebugSettingsManager.h"
#include "game/tools/InfinityControls.h"
#include "game/tools/RandomAINameManager.h"
#include "gameplay/controls/TouchArea.h"
#include "platform/anim/Animator.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/video/VideoPlayer.h"

#include <gmock/gmock.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vector3;
using ZBGameplay::TouchArea;

// Checks small game tools by building objects in code, driving them through touches, queued mouse
// events and fixed 0.25 s frames, and reading back speeds, recorded calls and velocities. The
// fixture resets process-wide state (touch listeners, the completion event, debug events and the
// time scale) around a test, because these outlive the scene objects. The steering and overlap
// fixtures build on it, since they need the same physics types and frame host. The name-table
// tests stand apart: they run no frames and share just the static tables and the random generator,
// which they restore themselves.
class PeripheryToolsTest : public GameFlowTest::GameFlowFixture {
protected:
    // The base set-up comes first because the host must exist before its frame time can be set.
    // The two static event sources are cleared here as well as in TearDown, so listeners left by
    // an earlier test of another fixture cannot react.
    void SetUp() override {
        GameFlowFixture::SetUp();
        Engine::RegisterPhysicsTypes();
        TouchArea::Reset();
        CPICompletedEvent::CPILevelComplete.Clear();
        // Quarter-second frames give round numbers below: a 0.5 s ramp takes two steps, passing
        // through a speed of 0.5.
        host.SetDeltaTime(0.25);
    }
    // The static state goes back before the base fixture is torn down. The time scale matters
    // most: the ramp test leaves it at 0, which would stop scaled time for whatever test runs
    // next.
    void TearDown() override {
        TouchArea::Reset();
        CPICompletedEvent::CPILevelComplete.Clear();
        GameDebugEvents::Reset();
        Engine::Time::SetTimeScale(1.0f);
        GameFlowFixture::TearDown();
    }

    // Gives one speed per animator handle, in the player's own order. A handle that no longer
    // resolves yields -1, which matches none of the expected speeds, so a lost animator fails a
    // check and does not pass as one held at 0.
    static std::vector<float> Speeds(const CPIAnimationPlayer& player) {
        std::vector<float> speeds;
        for (const auto& animator : player.animators())
            speeds.push_back(animator.Get() ? animator.Get()->speed() : -1.0f);
        return speeds;
    }
};

// Follows the speeds through a full press, a full release and a tap with no frame in between. The
// time scale stays at 0 for the whole of it, so a ramp fed by scaled time would never move.
TEST_F(PeripheryToolsTest, RampsBringTheAnimatorsUpInHalfASecondOfRealTimeWhileTheClockIsStopped) {
    GameObject* stage = GameObject::Create("Stage");
    for (const char* name : {"A", "B"})
        GameObject::Create(name, stage)->AddComponent<Engine::Animator>();
    GameObject* hidden = GameObject::Create("Off", stage);
    hidden->AddComponent<Engine::Animator>();
    hidden->SetActive(false);  // inactive ones are left out
    // Built after the hierarchy is complete, with "Off" already inactive, because the expectations
    // right below are about what the player has gathered once it is built.
    auto& player = GameplayTest::Build<CPIAnimationPlayer>(
        "Capture", R"({"m_gameObjects": [{"ref": "Stage"}], "m_playStopTime": 0.5})", {stage});
    // Two entries, not three, show that the inactive animator was left out; the zeros show that
    // the player holds the animators still before the first touch.
    EXPECT_THAT(Speeds(player), ::testing::ElementsAre(0.0f, 0.0f));
    // The player holds the animators through their own speed and leaves the global clock running.
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);

    Engine::Time::SetTimeScale(0.0f);
    TouchArea::SendInputEvent(TouchArea::DOWN);
    // Sampled before any step: the press alone must not change a speed, since the ramp advances
    // with the frames.
    std::vector<std::vector<float>> seen{Speeds(player)};
    for (int i = 0; i < 3; ++i) {
        host.Step();
        seen.push_back(Speeds(player));
    }
    // Each step adds 0.25 / 0.5 = 0.5, so the speeds run 0, 0.5, 1. The third step shows that the
    // ramp stops at 1 and does not overshoot to 1.5.
    EXPECT_THAT(seen,
                ::testing::ElementsAre(std::vector<float>{0, 0}, std::vector<float>{0.5f, 0.5f},
                                       std::vector<float>{1, 1}, std::vector<float>{1, 1}));
    EXPECT_TRUE(player.playing());
    // The way down takes the same half second, so two steps bring the speeds from 1 back to 0.
    TouchArea::SendInputEvent(TouchArea::UP);
    host.Step();
    host.Step();
    EXPECT_THAT(Speeds(player), ::testing::ElementsAre(0.0f, 0.0f));
    // Both events arrive before a frame runs. Were the upward ramp still alive beside the downward
    // one, the two would fight over the speed; three frames, 0.75 s, are enough for either to
    // finish.
    TouchArea::SendInputEvent(TouchArea::DOWN);
    TouchArea::SendInputEvent(TouchArea::UP);  // a quick tap: the later ramp alone runs
    host.RunFrames(3);
    EXPECT_THAT(Speeds(player), ::testing::ElementsAre(0.0f, 0.0f));
}

// The capture's videos follow the finger as the animators do: every active
// player under the objects plays on a press and pauses on a release, and
// once the take is complete touches leave them alone.
TEST_F(PeripheryToolsTest, ActiveVideosPlayOnAPressAndPauseOnARelease) {
    // Three players at different places in the tree: directly under Stage, two levels further
    // down, and on an inactive object.
    GameObject* stage = GameObject::Create("Stage");
    auto* onStage = GameObject::Create("Screen", stage)->AddComponent<Platform::VideoPlayer>();
    // The inner Create is evaluated first, so Wall hangs under Stage and Deeper under Wall. This
    // proves the search goes below the direct children.
    GameObject* deeper = GameObject::Create("Deeper", GameObject::Create("Wall", stage));
    auto* nested = deeper->AddComponent<Platform::VideoPlayer>();
    GameObject* hidden = GameObject::Create("Off", stage);
    auto* inactive = hidden->AddComponent<Platform::VideoPlayer>();
    hidden->SetActive(false);
    auto& player = GameplayTest::Build<CPIAnimationPlayer>(
        "Capture", R"({"m_gameObjects": [{"ref": "Stage"}], "m_playStopTime": 0.5})", {stage});
    // The two active players. The inactive one is still held through its own pointer, so its
    // silence can be checked later.
    ASSERT_EQ(player.videos().size(), 2u);
    using ::testing::ElementsAre;
    // Created held still.
    EXPECT_THAT(onStage->calls(), ElementsAre("Pause"));

    // A player with no clip prepared prepares (nothing) when asked to play.
    TouchArea::SendInputEvent(TouchArea::DOWN);
    // No frame runs between the touch and this check: videos react inside SendInputEvent, unlike
    // the animators' ramp. The trailing space in "Prepare " is part of the recorded text, and the
    // match is exact.
    EXPECT_THAT(onStage->calls(), ElementsAre("Pause", "Play", "Prepare "));
    EXPECT_THAT(nested->calls(), ElementsAre("Pause", "Play", "Prepare "));
    TouchArea::SendInputEvent(TouchArea::UP);
    // The release adds one Pause and nothing else, again without a frame.
    EXPECT_THAT(onStage->calls(), ElementsAre("Pause", "Play", "Prepare ", "Pause"));
    EXPECT_THAT(nested->calls(), ElementsAre("Pause", "Play", "Prepare ", "Pause"));
    // Not even the initial Pause reached it, so it was never taken up by the player.
    EXPECT_TRUE(inactive->calls().empty());

    // Sent through the static function, with no CPICompletedEvent object in the scene; the player
    // must be listening to the event itself.
    CPICompletedEvent::SendLevelCompleteEvent();
    TouchArea::SendInputEvent(TouchArea::DOWN);
    // Still the four calls from before: Pause, Play, Prepare, Pause. A fifth would mean the press
    // got through after completion.
    EXPECT_EQ(onStage->calls().size(), 4u);
}

// Runs the same tools as wired together in a scene, where the screens, the player and the trigger
// find one another without help from the test.
TEST_F(PeripheryToolsTest, TheEndOfTheTakeShowsTheEndScreenHidesTheHintAndIgnoresTouches) {
    bool loaded = false;
    // Additive loading keeps what the fixture has already set up. The callback writes to a local
    // by reference, so the load has to report back before the test body ends.
    Engine::SceneManager::LoadScene("CaptureFixture", Engine::LoadSceneMode::Additive,
                                    [&](Engine::Scene, bool ok) { loaded = ok; });
    // The load reports during a frame, so its result is read after this step. The second step
    // gives the loaded objects a frame before they are looked up.
    host.Step();
    ASSERT_TRUE(loaded);
    host.Step();
    auto* canvas = GameObject::FindObjectOfType<CPICanvas>();
    auto* ftue = GameObject::FindObjectOfType<CPIFTUE>();
    ASSERT_TRUE(canvas && ftue);
    // Reached through the canvas's own reference, as the end screen starts out inactive.
    GameObject* end = canvas->m_levelCompleteScreen.Get();
    GameObject* hint = &ftue->gameObject();
    auto* player = GameObject::FindObjectOfType<CPIAnimationPlayer>();
    auto* trigger = GameObject::FindObjectOfType<CPICompletedEvent>();
    // Stops the test here if something is missing, since the pointers are dereferenced from now
    // on.
    ASSERT_TRUE(end && hint && player && trigger);
    EXPECT_FALSE(end->activeSelf());
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_EQ(player->animators().size(), 3u);

    // The effects are checked with no step in between, so the listeners must act while the event
    // is being raised.
    trigger->TriggerCompleteEvent();
    EXPECT_TRUE(end->activeSelf());
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(player->inputEnabled());
    // Four frames are a full second, time enough for a ramp started by this press to show as a
    // speed above 0.
    TouchArea::SendInputEvent(TouchArea::DOWN);
    host.RunFrames(4);
    EXPECT_THAT(Speeds(*player), ::testing::Each(0.0f));
    EXPECT_FALSE(player->playing());
}

// The switch returns its new state and raises the same value. That the first toggle gives false
// shows that the visuals start switched on.
TEST_F(PeripheryToolsTest, ToggleSplineVisualsTwiceRaisesFalseThenTrue) {
    std::vector<bool> raised;
    GameDebugEvents::SplineVisualChangedEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                        [&](bool on) { raised.push_back(on); });
    DebugSettingsManager* debug = DebugSettingsManager::Instance();
    ASSERT_NE(debug, nullptr);
    EXPECT_FALSE(debug->ToggleSplineVisuals());
    EXPECT_TRUE(debug->ToggleSplineVisuals());
    EXPECT_THAT(raised, ::testing::ElementsAre(false, true));
}

// One row of the steering test. The direction text goes into the component's JSON as it stands, so
// it has to be a value that m_direction accepts.
struct SteerCase {
    const char* name;
    const char* direction;
    float sign;  // of the body's x velocity after a rightward drag
};
// GoogleTest picks this up by argument-dependent lookup and shows the case name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const SteerCase& c, std::ostream* os) {
    *os << c.name;
}

// The scene fixture supplies the frames and the clean-up, and the parameter interface adds
// GetParam.
class SteerTest : public PeripheryToolsTest, public ::testing::WithParamInterface<SteerCase> {};

// Drags the mouse 400 pixels to the right and checks both the direction read from the drag and the
// push the body receives from it.
TEST_P(SteerTest, PushesTheBodyAlongOrAgainstTheDrag) {
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
    cameraObject->AddComponent<Engine::Camera>();
    GameObject* ball = GameObject::Create("Ball");
    // Kept inactive while it is put together, so that the speed and direction are already set when
    // the controls are switched on.
    ball->SetActive(false);
    auto* body = ball->AddComponent<Engine::Rigidbody>();
    // Without gravity the push from the controls is what is left to move the ball.
    body->SetUseGravity(false);
    auto* controls = ball->AddComponent<InfinityControls>();
    // Splices the case's text between two JSON fragments; for the first case the result is
    // {"m_speed": 50, "m_direction": "NON_INVERT"}.
    ASSERT_TRUE(GameplayTest::SetFields(
        *controls,
        std::string(R"({"m_speed": 50, "m_direction": ")") + GetParam().direction + "\"}"));
    ball->SetActive(true);

    // Press and move fall in separate frames, so the controls have a start point to measure the
    // drag from: (700 - 300, 0) becomes the unit vector (1, 0, 0).
    Engine::Input::QueueEvent(Engine::InputEvent::MouseDown(0, {300, 900}));
    host.Step();
    Engine::Input::QueueEvent(Engine::InputEvent::MouseMove({700, 900}));
    host.Step();
    // Expected to be the same in both cases: inversion shows in the push on the body, not in the
    // reported direction.
    EXPECT_EQ(controls->GetMoveDirecrtion(), Vector3(1, 0, 0));
    host.RunFrames(2);
    // Multiplying by the sign lets one check serve both cases: a velocity of -2 with sign -1 gives
    // 2, which is above 0.
    EXPECT_GT(body->velocity().x * GetParam().sign, 0.0f) << body->velocity().x;
    EXPECT_NEAR(body->velocity().z, 0.0f, 1e-4f);
    Engine::Input::QueueEvent(Engine::InputEvent::MouseUp(0, {700, 900}));
    host.Step();
    EXPECT_EQ(controls->GetMoveDirecrtion(), Vector3::zero());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Directions, SteerTest,
                         ::testing::Values(SteerCase{"NonInvertFollowsTheDrag", "NON_INVERT", 1.0f},
                                           SteerCase{"InvertPushesAgainstIt", "INVERT", -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The AI names -----------------------------------------------------------

class AINamesTest : public ::testing::Test {
protected:
    // The tables and their index are static, so a shuffle or draw in one test would otherwise
    // carry over into the next.
    void SetUp() override { RandomAINameManager::ResetTables(); }
    void TearDown() override {
        RandomAINameManager::ResetTables();
        // Shuffling uses the shared generator, so its state is put back too.
        Engine::Random::Reset();
    }
};

TEST_F(AINamesTest, TheTablesHoldDistinctNamesInTheirCharacterSets) {
    const auto& names = RandomAINameManager::nameList();
    const auto& ascii = RandomAINameManager::nameListRestricted();
    // The sizes are fixed by constants; a mismatch ends the test before the looser checks.
    ASSERT_EQ(names.size(), RandomAINameManager::NAME_COUNT);
    ASSERT_EQ(ascii.size(), RandomAINameManager::RESTRICTED_NAME_COUNT);
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(std::set<std::string>(ascii.begin(), ascii.end()).size(), ascii.size());
    // Counts names with at least one byte from 0x80 to 0xBF. In UTF-8 these are continuation
    // bytes, which a character outside ASCII always contains and an ASCII one never does. A name
    // adds at most 1, however many such characters it has.
    int other = 0;
    for (const std::string& name : names)
        other += name.find_first_of(
                     "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e"
                     "\x8f\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9d"
                     "\x9e\x9f\xa0\xa1\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xab\xac"
                     "\xad\xae\xaf\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb"
                     "\xbc\xbd\xbe\xbf") != std::string::npos;
    EXPECT_GT(other, 100);  // Chinese, kana and hangul among the Latin handles
    for (const std::string& name : ascii) {
        ASSERT_FALSE(name.empty());
        // Allows 0x21 to 0x7E, so spaces fail too. A byte of 0x80 or more fails either way: where
        // char is signed it is negative and below the space, otherwise it is above 0x7F.
        for (const char c : name)
            ASSERT_TRUE(c > ' ' && c < 0x7f) << name;
    }
}

TEST_F(AINamesTest, TheTwoHundredFiftySixthNameRepeatsTheFirst) {
    const std::string first = RandomAINameManager::GetRandomName();
    // Draws 2 to 255, results unused. With the first draw above, the table of 255 is used up and
    // the next draw has to start again at entry 0.
    for (int i = 2; i <= 255; ++i)
        RandomAINameManager::GetRandomName();
    EXPECT_EQ(RandomAINameManager::GetRandomName(), first);
}

TEST_F(AINamesTest, BothTablesShareOneIndex) {
    // 260 draws carry the shared index past the end of the 255-name table but not past the
    // restricted one, which does not wrap here.
    for (int i = 0; i < 260; ++i)
        RandomAINameManager::GetRandomNameRestricted();
    EXPECT_EQ(RandomAINameManager::currentIndex(), 260);
    // Index 260 is out of range for this table, so the draw falls back to entry 0 and leaves the
    // index at 1.
    EXPECT_EQ(RandomAINameManager::GetRandomName(), RandomAINameManager::nameList()[0]);
    EXPECT_EQ(RandomAINameManager::currentIndex(), 1);
}

TEST_F(AINamesTest, ASeedRepeatsTheOrder) {
    // Plain auto makes copies. References to the static tables would follow the later reset and
    // shuffle, and the comparisons would compare a table with itself.
    const auto packaged = RandomAINameManager::nameList();
    RandomAINameManager::ShuffleList(77);
    const auto first = RandomAINameManager::nameList();
    const auto firstAscii = RandomAINameManager::nameListRestricted();
    RandomAINameManager::ResetTables();
    RandomAINameManager::ShuffleList(77);
    EXPECT_EQ(RandomAINameManager::nameList(), first);
    EXPECT_EQ(RandomAINameManager::nameListRestricted(), firstAscii);
    // Guards against a shuffle that does nothing, which would pass the two equality checks above.
    EXPECT_NE(first, packaged);
    // 0 shuffles on from the generator's state: another order.
    RandomAINameManager::ResetTables();
    RandomAINameManager::ShuffleList(0);
    EXPECT_NE(RandomAINameManager::nameList(), first);
}

// ---- Overlaps of placed objects ---------------------------------------------

class OverlapTest : public PeripheryToolsTest {
protected:
    // Places an object with a box collider of default size. The tests vary the position alone: 0.5
    // apart along x must overlap, 3 apart must not.
    static GameObject* Boxed(const char* name, const Vector3& at) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetPosition(at);
        object->AddComponent<Engine::BoxCollider>();
        return object;
    }
};

// Without a collider there is nothing to test, and the answer is then "overlapping", even for an
// empty list or a neighbour 50 units away. A caller looking for a free spot will never be given
// one for such a target.
TEST_F(OverlapTest, ATargetWithoutAColliderAlwaysCountsAsOverlapping) {
    GameObject* bare = GameObject::Create("Bare");
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*bare, {}));
    EXPECT_TRUE(
        CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*bare, {Boxed("Far", {50, 0, 0})}));
}

TEST_F(OverlapTest, PenetrationDecidesAndANonConvexMeshIsLoggedAndSkipped) {
    std::vector<std::string> logged;
    // The sink writes to a local by reference, so it has to be removed before that local goes
    // away; the last line of the test does this.
    Platform::Log::SetSink([&](Platform::LogLevel, std::string_view, std::string_view message) {
        logged.emplace_back(message);
    });
    GameObject* target = Boxed("Target", {0, 0, 0});
    GameObject* touching = Boxed("Touching", {0.5f, 0, 0});
    GameObject* apart = Boxed("Apart", {3, 0, 0});
    GameObject* mesh = GameObject::Create("Rock");
    // Sits at the origin like the target, so position alone would make it overlap.
    mesh->AddComponent<Engine::MeshCollider>()->SetConvex(false);

    // With a collider on the target, an empty list means no overlap, the opposite of the answer
    // for a bare target.
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*target, {}));
    // A null entry, the target itself, a distant box and an object without a collider are passed
    // over in turn. Were the target not skipped, it would always overlap itself.
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(
        *target, {nullptr, target, apart, GameObject::Create("NoCollider")}));
    // The distant box comes first, so the search must go on after a miss.
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*target, {apart, touching}));
    // Beyond the distance, a touching object is not looked at.
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*target, {touching}, 0.4f));
    // The mesh sits right on the target, yet it cannot be tested.
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*target, {mesh}));
    // Looks for the line among whatever else was logged; it names the object so that the mesh can
    // be found.
    EXPECT_THAT(logged,
                ::testing::Contains("Overlapping will happen. Rock needs a convex mesh collider"));
    Platform::Log::SetSink(nullptr);
}

}  // namespace
