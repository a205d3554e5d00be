/*
 * Checks how an Animator turns a controller's states, transitions, events and curves into state
 * times, method calls and transform writes. Controllers are built from JSON in place or loaded
 * from fixture files; a test then steps the engine, as a rule by 0.1 s, and reads the result back
 * from the animator or its object. The order within a step matters throughout: a Play is taken up
 * before time advances, so its state stands at 0.1 s after one frame, while a transition is taken
 * at the end of a step and shows its target at 0. Tables of cases hold the numbers that follow
 * from this.
 */
#include "AnimTestSupport.h"

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using Engine::Animator;
using Engine::AnimatorController;
using ::testing::ElementsAre;

namespace {

using AnimTest::CallProbe;
using AnimTest::Heard;

class AnimatorTest : public AnimTest::AnimFixture {
protected:
    // An object with an animator playing `controller`.
    static Animator* Make(const nlohmann::json& controller, const char* name = "Animated") {
        auto* g = Engine::GameObject::Create(name);
        auto* a = g->AddComponent<Animator>();
        // The second argument names the source of the JSON; messages about mistakes in it carry
        // that name, as the test of bad keys checks.
        a->SetController(AnimatorController::FromJson(controller, "test"));
        return a;
    }

    // One layer with one state, which is then also the state the layer starts in. In nlohmann's
    // braces a list made only of pairs that begin with a string becomes an object, and anything
    // else an array, so one level of braces too few would turn the list of layers into an object.
    static nlohmann::json OneState(const nlohmann::json& state) {
        return {{"layers", {{{"states", {state}}}}}};
    }
};

// ---- timing

struct TimingCase {
    const char* name;
    nlohmann::json state;  // the one state
    // The animator's own speed, apart from the "speed" a state may carry; the table changes one of
    // the two at a time.
    float animatorSpeed;
    Animator::UpdateMode mode;
    float timeScale;
    double dt;
    int frames;
    // Time in the state divided by its length. It is not wrapped or capped: seven frames of 0.1 s
    // in a state of 0.5 s give 1.4, with or without a loop.
    float normalizedTime;
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimatorTimingTest : public AnimatorTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(AnimatorTimingTest, NormalisedTimeFollowsTheFrames) {
    const TimingCase& c = GetParam();
    Animator* a = Make(OneState(c.state));
    a->SetSpeed(c.animatorSpeed);
    a->SetUpdateMode(c.mode);
    // The scale is set after the animator is made and before the first frame, so it holds for the
    // whole run. At 0 the Normal mode gets no time at all, while UnscaledTime still gets the full
    // step.
    Engine::Time::SetTimeScale(c.timeScale);
    host.RunFrames(c.frames, c.dt);
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_NEAR(info.normalizedTime, c.normalizedTime, 1e-4);
    EXPECT_TRUE(info.IsName("S"));
}

// The expected value is frames × dt × speed / length, with a missing clip counted as one second: 6
// × 0.25 / 1 gives 1.5 for the looping case and 4 × 0.1 × 0.5 / 1 gives 0.2 for the slowed
// animator. A length of zero can't be divided by, so that state counts as finished, at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorTimingTest,
    ::testing::Values(TimingCase{"part_way",
                                 {{"name", "S"}, {"length", 0.5}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.1,
                                 3,
                                 0.6f},
                      TimingCase{"at_the_end",
                                 {{"name", "S"}, {"length", 0.5}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.1,
                                 5,
                                 1.0f},
                      TimingCase{"past_the_end_counts_on",
                                 {{"name", "S"}, {"length", 0.5}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.1,
                                 7,
                                 1.4f},
                      TimingCase{"looping_counts_passes",
                                 {{"name", "S"}, {"length", 1.0}, {"loop", true}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.25,
                                 6,
                                 1.5f},
                      TimingCase{"state_speed",
                                 {{"name", "S"}, {"length", 1.0}, {"speed", 2.0}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.1,
                                 3,
                                 0.6f},
                      TimingCase{"animator_speed",
                                 {{"name", "S"}, {"length", 1.0}},
                                 0.5f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.1,
                                 4,
                                 0.2f},
                      TimingCase{"no_clip_runs_as_one_second",
                                 {{"name", "S"}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.1,
                                 4,
                                 0.4f},
                      TimingCase{"zero_length_is_at_its_end",
                                 {{"name", "S"}, {"length", 0}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 1.0f,
                                 0.1,
                                 1,
                                 1.0f},
                      TimingCase{"stopped_game_time_holds_it",
                                 {{"name", "S"}, {"length", 1.0}},
                                 1.0f,
                                 Animator::UpdateMode::Normal,
                                 0.0f,
                                 0.1,
                                 5,
                                 0.0f},
                      TimingCase{"unscaled_runs_through_a_stop",
                                 {{"name", "S"}, {"length", 1.0}},
                                 1.0f,
                                 Animator::UpdateMode::UnscaledTime,
                                 0.0f,
                                 0.1,
                                 5,
                                 0.5f}));

// The default state is entered by SetControllerPath itself, so the first checks need no frame. The
// full path hash includes the layer's name, the short one further down only the state's.
TEST_F(AnimatorTest, DefaultStateTransitionsAndTriggersFromAFile) {
    auto* g = Engine::GameObject::Create("Door");
    auto* a = g->AddComponent<Animator>();
    ASSERT_TRUE(a->SetControllerPath("Animators/Door"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPathHash,
              Animator::StringToHash("Base Layer.Closed"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.5f);

    // Locked: the trigger waits, set.
    a->SetTrigger("Open");
    host.RunFrames(3);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Closed"));
    // The trigger set three frames ago is still waiting, so clearing the bool is enough for the
    // next step to take the transition. It is taken at the end of that step, which is why Opening
    // stands at 0 afterwards and not at 0.1 s.
    a->SetBool("Locked", false);
    host.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Opening"));
    // Taken once: going back to Closed would need a new trigger.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    host.RunFrames(5);  // 0.5 s: the end of Opening, then its exit
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Open"));
}

// The hash is a signed 32-bit number, so a CRC with its top bit set comes out negative: 3550269210
// for "Outro" reads as -744698086. Stored hashes must be compared in that signed form.
TEST_F(AnimatorTest, HashesAreCrc32OfTheName) {
    EXPECT_EQ(Animator::StringToHash("Idle"), 2081823275);
    EXPECT_EQ(Animator::StringToHash("Outro"), -744698086);
    EXPECT_EQ(Animator::StringToHash("Base Layer.Intro"), 1586013606);
}

// ---- events

TEST_F(AnimatorTest, AnEventFiresOnceWhenItsTimeIsPassed) {
    auto* g = Engine::GameObject::Create("Door");
    g->AddComponent<CallProbe>();
    auto* a = g->AddComponent<Animator>();
    ASSERT_TRUE(a->SetControllerPath("Animators/Door"));
    std::vector<std::string> listened;
    // An event goes two ways: by name to a component's method, which the probe writes down, and to
    // the subscribers of the animator, which also learn the state it came from. Both must happen
    // once, though the seven frames run past the end of Opening.
    a->onAnimationEvent.Subscribe([&listened](const Animator::EventInfo& e) {
        listened.push_back(std::string(e.state) + ":" + e.event->method);
    });
    a->SetBool("Locked", false);
    a->SetTrigger("Open");
    host.Step();  // frame 1: into Opening at 0
    // Opening's event at 0.25 s is passed in the frame that moves it from 0.2 to 0.3.
    host.RunFrames(6);
    EXPECT_THAT(Heard(), ElementsAre("OnHalfOpen(half) at frame 4"));
    EXPECT_THAT(listened, ElementsAre("Opening:OnHalfOpen"));
}

// The event names its target by a path below the animator's object and by a component name, here
// one of the two the probe is registered under.
TEST_F(AnimatorTest, ALoopingStateFiresItsEventsEveryPassAndCallsByComponent) {
    auto* g = Engine::GameObject::Create("Beat");
    auto* child = Engine::GameObject::Create("Child", g);
    child->AddComponent<CallProbe>();
    auto* a = g->AddComponent<Animator>();
    a->SetController(AnimatorController::FromJson(OneState({{"name", "S"},
                                                            {"length", 0.2},
                                                            {"loop", true},
                                                            {"events",
                                                             {{{"time", 0.0},
                                                               {"path", "Child"},
                                                               {"component", "Test.EventProbe"},
                                                               {"method", "Tick"}}}}}),
                                                  "test"));
    host.RunFrames(5, 0.1);  // 0.5 s: passes start at 0, 0.2, 0.4
    // A step covers the time it starts at but not the time it ends at. Frame 2 ends exactly at
    // 0.2, the start of the second pass, yet that pass's event at 0 fires in frame 3, and so it is
    // neither lost nor doubled at the seam.
    EXPECT_THAT(Heard(), ElementsAre("Tick at frame 1", "Tick at frame 3", "Tick at frame 5"));
}

// ---- playing

TEST_F(AnimatorTest, PlayTakesEffectAtTheNextEvaluation) {
    Animator* a = Make({{"layers",
                         {{{"states",
                            {{{"name", "A"}, {"length", 1.0}, {"loop", true}},
                             {{"name", "B"}, {"length", 1.0}}}}}}}});
    host.RunFrames(3);
    // Play only leaves a request. The current state stays A until the next step, which enters B
    // first and then moves it on, hence 0.1 and not 0 after that frame.
    a->Play("B");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    host.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-5);

    // Again without a time: it goes on. From a time: it starts there.
    a->Play("B");
    host.Step();
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-5);
    // The last argument is a normalised time: the step starts B at 0.5 of its second and then adds
    // 0.1.
    a->Play(Animator::StringToHash("B"), 0, 0.5f);
    host.Step();
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-5);

    // The capture has to be open before the call, and stays open over the step, so the message is
    // caught whether the name is looked up in Play or in the evaluation. The unknown name must
    // leave B playing.
    Platform::LogCapture log;
    a->Play("Missing");
    host.Step();
    EXPECT_TRUE(log.Contains("no state 'Missing'"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FALSE(a->HasState(0, Animator::StringToHash("Missing")));
}

TEST_F(AnimatorTest, ACrossFadeKeepsTheStateUntilItEnds) {
    Animator* a = Make({{"layers",
                         {{{"states",
                            {{{"name", "A"}, {"length", 1.0}, {"loop", true}},
                             {{"name", "B"}, {"length", 1.0}}}}}}}});
    // The duration is a share of the current state's length and not a number of seconds. A lasts
    // one second, so 0.3 makes a fade of three frames; from a state half as long it would take
    // half the time.
    a->CrossFade("B", 0.3f);  // 0.3 of A's second
    host.Step();
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
    host.RunFrames(2);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    // B's clock runs from the start of the fade, so it already stands at three frames, 0.3, when
    // it becomes the current state.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-5);
}

TEST_F(AnimatorTest, ASwitchOnStartsAfreshInTheDefaultState) {
    // The default state is the second in the list, so starting in B shows that "defaultState" is
    // read and not just the first entry taken.
    Animator* a = Make({{"layers",
                         {{{"defaultState", "B"},
                           {"states", {{{"name", "A"}, {"length", 1.0}}, {{"name", "B"}}}}}}}});
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    a->Play("A");
    host.RunFrames(3);
    a->gameObject().SetActive(false);
    host.RunFrames(3);  // not evaluated while off
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-5);
    // The restart happens inside SetActive, with no frame needed: A at 0.3 is given up at once for
    // B at 0. Code that switches an object off and on therefore loses whatever state it had
    // played.
    a->gameObject().SetActive(true);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

// ---- curves

TEST_F(AnimatorTest, CurvesMoveTheObjectAndHoldTheAxesTheyDoNotName) {
    // Only y has a curve, so x and z must come through from the object's own position: after three
    // frames y is 0.3 × 100 = 30 beside the 7 and the 3. The second curve switches a child on and
    // off; the checks at 0.3 s and 0.6 s lie on either side of its ramp from 0.45 to 0.55.
    Animator* a = Make(OneState(
        {{"name", "S"},
         {"length", 1.0},
         {"curves",
          {{{"type", "Transform"}, {"property", "localPosition.y"}, {"keys", {{0, 0}, {1, 100}}}},
           {{"path", "Flag"},
            {"type", "GameObject"},
            {"property", "active"},
            {"keys", {{0, 1}, {0.45, 1}, {0.55, 0}}}}}}}));
    auto* flag = Engine::GameObject::Create("Flag", &a->gameObject());
    // Set before the first evaluation, so these are the values the axes without a curve have to
    // keep.
    a->gameObject().transform().SetLocalPosition({7, 0, 3});
    a->Rebind();  // the flag came after the controller
    host.RunFrames(3);
    EXPECT_TRUE(a->wroteLocalPosition());
    const Engine::Vector3 p = a->transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_NEAR(p.y, 30.0f, 1e-3);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    EXPECT_TRUE(flag->activeSelf());
    host.RunFrames(3);
    EXPECT_FALSE(flag->activeSelf());
}

// ---- rotation

// Every line captured, for a failure's message.
std::string Joined(const Platform::LogCapture& log) {
    std::string text;
    for (const auto& line : log.Lines())
        text += line.message + "\n";
    return text;
}

// The angle between two rotations, in degrees.
float Apart(const Engine::Quaternion& a, const Engine::Quaternion& b) {
    return Engine::Quaternion::Angle(a, b);
}

// The axis is added to a std::string because two plain character arrays can't be joined with +.
// The keys are taken by value and moved into the result, so a caller can pass a braced list.
nlohmann::json EulerCurve(const char* axis, nlohmann::json keys) {
    return {{"type", "Transform"},
            {"property", std::string("localEulerAngles.") + axis},
            {"keys", std::move(keys)}};
}

struct EulerCase {
    const char* name;
    Engine::Vector3 start;  // the object's rotation before it plays
    nlohmann::json curves;
    int frames;  // of 0.1 s
    // The angles as the curves count them, not folded into one turn, so 400 and -150 are proper
    // values here.
    Engine::Vector3 expected;
};

void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimatorEulerTest : public AnimatorTest, public ::testing::WithParamInterface<EulerCase> {};

// One rotation has more than one set of Euler angles: x 102, y 30, z 0 is the same turn as x 78, y
// 210, z 180. If the held y were read back from the rotation on each frame, it would jump from 30
// to 210 once x passed 90. So the angles are asked of the animator with EulerAnglesOf and not of
// the transform.
TEST_P(AnimatorEulerTest, TheAxesAreWrittenTogetherAsTheCurvesGiveThem) {
    const EulerCase& c = GetParam();
    Animator* a = Make(OneState({{"name", "S"}, {"length", 1.0}, {"curves", c.curves}}));
    a->transform().SetLocalEulerAngles(c.start);
    host.RunFrames(c.frames);
    const Engine::Vector3 e = a->EulerAnglesOf(a->transform());
    EXPECT_NEAR(e.x, c.expected.x, 0.05f);
    EXPECT_NEAR(e.y, c.expected.y, 0.05f);
    EXPECT_NEAR(e.z, c.expected.z, 0.05f);
    // The rotation itself is compared as well, since the remembered angles alone would not show
    // that it was written. Here whole turns don't count: 400 degrees and 40 are the same.
    EXPECT_LT(Apart(a->transform().localRotation(), Engine::Quaternion::Euler(c.expected)), 0.05f);
}

// The expected angle is the curve's slope × frames × 0.1: 170 × 0.6 = 102, 200 × 0.5 = 100, -300 ×
// 0.5 = -150, 500 × 0.8 = 400. An axis without a curve keeps its start value, like the 10 of z in
// the fourth case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorEulerTest,
    ::testing::Values(
        EulerCase{"x_past_90_with_y_held_unanimated",
                  {0, 30, 0},
                  {EulerCurve("x", {{0, 0}, {1, 170}})},
                  6,
                  {102, 30, 0}},
        EulerCase{"x_at_its_end_with_y_held_unanimated",
                  {0, 30, 0},
                  {EulerCurve("x", {{0, 0}, {1, 170}})},
                  10,
                  {170, 30, 0}},
        EulerCase{"x_past_90_with_y_held_by_a_curve",
                  {0, 0, 0},
                  {EulerCurve("x", {{0, 0}, {1, 170}}), EulerCurve("y", {{0, 30}, {1, 30}})},
                  6,
                  {102, 30, 0}},
        EulerCase{"two_axes_past_their_folds",
                  {0, 0, 10},
                  {EulerCurve("x", {{0, 0}, {1, 200}}), EulerCurve("y", {{0, 0}, {1, -300}})},
                  5,
                  {100, -150, 10}},
        EulerCase{
            "past_a_full_turn", {0, 0, 0}, {EulerCurve("z", {{0, 0}, {1, 500}})}, 8, {0, 0, 400}}));

TEST_F(AnimatorTest, AWheelSpunTwoTurnsInASecondTurnsSteadily) {
    Animator* a = Make(OneState(
        {{"name", "Spin"}, {"length", 1.0}, {"curves", {EulerCurve("x", {{0, 0}, {1, 720}})}}}));
    for (int k = 1; k <= 10; ++k) {
        host.Step();
        // 720 degrees in a second of ten frames make 72 a frame, so the second frame, at 144, is
        // already past the fold at 90. The check compares where the object's forward points, which
        // has no ambiguity of angles.
        const float angle = 72.0f * static_cast<float>(k);
        const Engine::Vector3 expected =
            Engine::Quaternion::AngleAxis(angle, Engine::Vector3::right()) *
            Engine::Vector3::forward();
        const Engine::Vector3 forward = a->transform().forward();
        EXPECT_NEAR(Engine::Vector3::Distance(forward, expected), 0.0f, 1e-3f)
            << "at " << angle << " degrees: " << forward;
    }
    // Two full turns bring the object back to where it began, but the animator's count must still
    // say 720 and not 0.
    EXPECT_NEAR(a->EulerAnglesOf(a->transform()).x, 720.0f, 0.05f);
}

// The animator's memory of its angles holds only while the rotation is the one it wrote itself.
// After two frames x is 20 and y is 0; code then sets y to 45. The third frame takes x from its
// curve, 30, and y from the new rotation, so the turn made by code is not undone on an axis
// without a curve.
TEST_F(AnimatorTest, ARotationSetSinceTheLastWriteIsTheOneTheHeldAxesKeep) {
    Animator* a = Make(OneState(
        {{"name", "S"}, {"length", 1.0}, {"curves", {EulerCurve("x", {{0, 0}, {1, 100}})}}}));
    host.RunFrames(2);
    a->transform().SetLocalEulerAngles({0, 45, 0});  // code turned it meanwhile
    host.Step();
    const Engine::Vector3 e = a->EulerAnglesOf(a->transform());
    EXPECT_NEAR(e.x, 30.0f, 0.05f);
    EXPECT_NEAR(e.y, 45.0f, 0.05f);
}

// ---- a pose that stands still

// What code does to an object whose state has ended, before the next frame.
enum class Meddle { Nothing, MoveIt, TurnIt, PlayAnother };

struct StillCase {
    const char* name;
    Meddle meddle;
    bool stampKept;  // the frame after leaves the transform's change stamp as it was
    // In the cases that change the object, these differ from what the code left behind, so they
    // show that the animator wrote last.
    float x;         // then: the local position's x and the y angle
    float yAngle;
};

void PrintTo(const StillCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimatorStillPoseTest : public AnimatorTest,
                              public ::testing::WithParamInterface<StillCase> {};

// An ended state writes the same pose every frame; only a change may move
// the stamp, and a change made by code or by a new state must still be undone
// or written.
TEST_P(AnimatorStillPoseTest, AnEndedStateWritesOnlyWhatChanged) {
    // The first state ramps and then ends, so its curves keep giving x 5 and y 90 from 0.5 s on.
    const StillCase& c = GetParam();
    nlohmann::json ended = {
        {"name", "Ended"},
        {"length", 0.5},
        {"curves",
         {{{"type", "Transform"}, {"property", "localPosition.x"}, {"keys", {{0, 0}, {0.5, 5}}}},
          EulerCurve("y", {{0, 0}, {0.5, 90}})}}};
    // Both keys of a curve are equal here, so the first frame of this state already writes its
    // final pose and the second step has nothing left to change. A ramp would keep moving the
    // stamp and fail the last check.
    nlohmann::json other = {
        {"name", "Other"},
        {"length", 0.5},
        {"curves",
         {{{"type", "Transform"}, {"property", "localPosition.x"}, {"keys", {{0, 2}, {0.5, 2}}}},
          EulerCurve("y", {{0, 10}, {0.5, 10}})}}};
    Animator* a = Make({{"layers", {{{"states", {ended, other}}}}}});
    Engine::Transform& t = a->transform();
    // Eight frames are 0.8 s for a state of 0.5 s, so the pose has been written unchanged for some
    // frames before code steps in.
    host.RunFrames(8);  // well past the end
    ASSERT_FLOAT_EQ(t.localPosition().x, 5.0f);
    switch (c.meddle) {
        case Meddle::Nothing:
            break;
        case Meddle::MoveIt:
            t.SetLocalPosition({1, 0, 0});
            break;
        case Meddle::TurnIt:
            t.SetLocalEulerAngles({0, 45, 0});
            break;
        case Meddle::PlayAnother:
            a->Play("Other");
            break;
    }
    // Read after the meddling, so that the change made by code is not counted. From here on only a
    // write by the animator can move the stamp.
    const std::uint64_t before = t.changeStamp();
    host.Step();
    // Both sides are truth values: the stamp must stay in the case left alone and must move in the
    // other three.
    EXPECT_EQ(t.changeStamp() == before, c.stampKept);
    EXPECT_FLOAT_EQ(t.localPosition().x, c.x);
    EXPECT_LT(Apart(t.localRotation(), Engine::Quaternion::Euler({0, c.yAngle, 0})), 0.05f);
    // Whatever happened in the step before, one frame is enough to settle: the next one writes
    // equal values and must leave the stamp as it is. Anything that watches the stamp for changes
    // relies on this.
    const std::uint64_t settled = t.changeStamp();
    host.Step();
    EXPECT_EQ(t.changeStamp(), settled) << "the pose stands still again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorStillPoseTest,
    ::testing::Values(StillCase{"left_alone", Meddle::Nothing, true, 5, 90},
                      StillCase{"moved_by_code", Meddle::MoveIt, false, 5, 90},
                      StillCase{"turned_by_code", Meddle::TurnIt, false, 5, 90},
                      StillCase{"another_state_played", Meddle::PlayAnother, false, 2, 10}));

// ---- an animator at rest

// At rest in a state of a clip with no length, no curves and no transition
// that holds, an animator leaves the frame's walk; whatever can change what
// it plays must bring it back, as if it had been evaluated all along.
// Rest: a clip of no length, out by a bool or a trigger; Moving: a second of curve.
nlohmann::json RestThenMoving() {
    // Two separate ways to the same state, so that a bool and a trigger can each be tried without
    // the other being set.
    nlohmann::json rest = {
        {"name", "Rest"},
        {"length", 0},
        {"transitions",
         {{{"to", "Moving"}, {"conditions", {{{"parameter", "Go"}, {"mode", "if"}}}}},
          {{"to", "Moving"}, {"conditions", {{{"parameter", "Kick"}, {"mode", "if"}}}}}}}};
    // The curve keeps this state from coming to rest, and its slope of 10 a second lets a test
    // read the state's time off the position: x 1.0 is one frame of 0.1 s.
    nlohmann::json moving = {
        {"name", "Moving"},
        {"length", 1.0},
        {"curves",
         {{{"type", "Transform"}, {"property", "localPosition.x"}, {"keys", {{0, 0}, {1, 10}}}}}}};
    return {{"parameters",
             {{{"name", "Go"}, {"type", "bool"}}, {{"name", "Kick"}, {"type", "trigger"}}}},
            {"layers", {{{"states", {rest, moving}}}}}};
}

enum class Wake { SetBool, SetTrigger, Play, CrossFade, Hold };

struct RestCase {
    const char* name;
    Wake wake;
    int frames;  // after the wake
    // The result tells when Moving was entered as well as that it plays.
    float x;     // "Moving" writes localPosition.x = 10 × its time
};

void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimatorRestTest : public AnimatorTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(AnimatorRestTest, AWakeAtRestPlaysAsAlways) {
    const RestCase& c = GetParam();
    Animator* a = Make(RestThenMoving());
    Engine::AnimationSystem& system = Engine::AnimationSystem::Instance();
    host.RunFrames(3);
    // Resting takes the animator out of the walk but not out of the system: one is still counted
    // while none is walked. Without these checks the wakes below could pass on an animator that
    // had never rested.
    ASSERT_TRUE(a->isStill());
    ASSERT_EQ(system.walkedCount(), 0u);
    ASSERT_EQ(system.count(), 1u);
    switch (c.wake) {
        case Wake::SetBool:
            a->SetBool("Go", true);
            break;
        case Wake::SetTrigger:
            a->SetTrigger("Kick");
            break;
        case Wake::Play:
            a->Play("Moving");
            break;
        case Wake::CrossFade:
            a->CrossFade("Moving", 0.5f);
            break;
        case Wake::Hold:
            // The hold puts the animator at 0.3 of Moving. Released, it goes on from there and not
            // from the start, so two frames lead to 0.5 and x 5.
            a->HoldState(Animator::StringToHash("Moving"), 0.3f);
            a->ReleaseHold();
            break;
    }
    // The call itself has to end the rest, before any frame. An animator outside the walk is not
    // looked at, so it could not notice a changed parameter later.
    EXPECT_FALSE(a->isStill());
    host.RunFrames(c.frames);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Moving"));
    EXPECT_NEAR(a->transform().localPosition().x, c.x, 1e-4f);
    EXPECT_EQ(system.walkedCount(), 1u);
}

// Bool and trigger spend the first frame on taking the transition, which leaves one frame of
// movement and x 1; Play moves in both frames and gives 2. The cross-fade gives 2 as well: 0.5 of
// a state with no length is no time, so there is nothing to fade over.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorRestTest,
    // A transition is taken at the end of a step, so Moving starts a frame later than a call.
    ::testing::Values(RestCase{"bool_parameter", Wake::SetBool, 2, 1.0f},
                      RestCase{"trigger", Wake::SetTrigger, 2, 1.0f},
                      RestCase{"play", Wake::Play, 2, 2.0f},
                      RestCase{"cross_fade_from_no_length", Wake::CrossFade, 2, 2.0f},
                      RestCase{"hold_then_release", Wake::Hold, 2, 5.0f}));

TEST_F(AnimatorTest, ATransitionThatDoesNotHoldKeepsItAtRestAndOneThatComesToHoldWakesIt) {
    // Giving a parameter the value it already has must not lead anywhere: the condition on Go
    // still fails, so after the next step the animator is at rest in the same state.
    Animator* a = Make(RestThenMoving());
    host.RunFrames(2);
    ASSERT_TRUE(a->isStill());
    a->SetBool("Go", false);  // set, and still does not hold
    host.Step();
    EXPECT_TRUE(a->isStill());
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Rest"));
}

// Woken by an event of one switched on before it, an animator is evaluated in
// that same walk; by one after it, its turn has passed and it plays a frame
// later, as it did when every animator was walked every frame.
struct WalkCase {
    const char* name;
    // Animators are walked in the order they were switched on, and creating one switches it on, so
    // this flag decides who comes first.
    bool wakerFirst;
    // One frame of Moving if the sleeper's turn was still to come when the event fired, none if it
    // had passed.
    float xAfterTheEventFrame;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimatorWakeInWalkTest : public AnimatorTest,
                               public ::testing::WithParamInterface<WalkCase> {};

TEST_P(AnimatorWakeInWalkTest, AWakeDuringTheWalkKeepsTheOrder) {
    const WalkCase& c = GetParam();
    // The message is only there to make the entry an event; the test listens through
    // onAnimationEvent. At 0.15 s it falls inside the second frame, after the sleeper has had one
    // frame to come to rest.
    const nlohmann::json ticking = OneState(
        {{"name", "Tick"}, {"length", 1.0}, {"events", {{{"time", 0.15}, {"message", "Nobody"}}}}});
    Animator* waker = nullptr;
    Animator* sleeper = nullptr;
    if (c.wakerFirst) waker = Make(ticking, "Waker");
    sleeper = Make(RestThenMoving(), "Sleeper");
    if (!c.wakerFirst) waker = Make(ticking, "Waker");
    // The handler runs in the middle of the walk and changes the state of another animator. The
    // walk must cope with an animator joining it at that moment.
    waker->onAnimationEvent.Subscribe(
        [sleeper](const Animator::EventInfo&) { sleeper->Play("Moving"); });
    host.Step();  // 0 to 0.1: the sleeper comes to rest
    ASSERT_TRUE(sleeper->isStill());
    host.Step();  // 0.1 to 0.2: the event
    EXPECT_NEAR(sleeper->transform().localPosition().x, c.xAfterTheEventFrame, 1e-4f);
    host.Step();
    // A sleeper woken too late for its turn stays one frame behind, at 1.0 where the other is at
    // 2.0. The wake is delayed but never dropped.
    EXPECT_NEAR(sleeper->transform().localPosition().x, c.xAfterTheEventFrame + 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimatorWakeInWalkTest,
                         ::testing::Values(WalkCase{"woken_by_an_earlier_one", true, 1.0f},
                                           WalkCase{"woken_by_a_later_one", false, 0.0f}));

// ---- cross-fades

enum class Read { ScaleX, EulerX };

struct FadeCase {
    const char* name;
    nlohmann::json from;  // state A's curves
    nlohmann::json to;    // state B's curves
    bool byTransition;    // a transition of the file (else a CrossFade call)
    Read read;
    // Where the object stands before anything plays. It matters only if A has no curve for the
    // property; in the case where both drive it, A's 3 replaces it in the first frame.
    float start;      // the value before the fade
    // A fade of 0.4 s has four frames, so these are a quarter, a half and three quarters of the
    // way: 1 to 2 gives 1.25, 1.5, 1.75, and 0 to 160 degrees gives 40, 80, 120.
    float during[3];  // after each of the fade's first three frames
    float end;        // once the fade is over
};

void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimatorFadeTest : public AnimatorTest, public ::testing::WithParamInterface<FadeCase> {};

// If only the next state has a curve for a property, the blend needs something to start from, and
// that is the value the object had when the fade began. Without it the property would jump to B's
// value in the first frame.
TEST_P(AnimatorFadeTest, APropertyBlendsFromWhereItStoodIntoTheNextState) {
    const FadeCase& c = GetParam();
    // A lasts one second, so a share of 0.4 in the CrossFade call and 0.4 in the transition come
    // to the same four frames, and one table serves both.
    nlohmann::json a = {{"name", "A"}, {"length", 1.0}, {"loop", true}, {"curves", c.from}};
    if (c.byTransition)
        a["transitions"] = {{{"to", "B"},
                             {"duration", 0.4},
                             {"conditions", {{{"parameter", "Go"}, {"mode", "if"}}}}}};
    Animator* animator =
        Make({{"parameters", {{{"name", "Go"}, {"type", "trigger"}}}},
              {"layers", {{{"states", {a, {{"name", "B"}, {"length", 1.0}, {"curves", c.to}}}}}}}});
    Engine::Transform& t = animator->transform();
    if (c.read == Read::ScaleX)
        t.SetLocalScale({c.start, 1, 1});
    else
        t.SetLocalEulerAngles({c.start, 0, 0});
    // Angles are read through the animator, since the 120 of the third frame could come back from
    // the rotation as 60 with the other two axes turned.
    auto value = [&] {
        return c.read == Read::ScaleX ? t.localScale().x : animator->EulerAnglesOf(t).x;
    };
    host.Step();  // A plays a frame
    if (c.byTransition) {
        // Taken at the end of a step: that frame still shows where it stood.
        animator->SetTrigger("Go");
        host.Step();
        EXPECT_TRUE(animator->IsInTransition(0));
        EXPECT_NEAR(value(), c.start, 1e-3f);
    } else {
        animator->CrossFade("B", 0.4f);  // 0.4 of A's second
    }
    for (float expected : c.during) {
        host.Step();
        EXPECT_TRUE(animator->IsInTransition(0));
        EXPECT_NEAR(value(), expected, 1e-3f);
    }
    // The fourth frame ends the fade; one more follows with B alone, which shows that the value
    // stays when A's part is gone.
    host.RunFrames(2);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_NEAR(value(), c.end, 1e-3f);
}

// Two equal keys make the value independent of the state's time, so that what a fade test measures
// is the blend alone.
nlohmann::json Constant(const char* property, float v) {
    return {{"type", "Transform"}, {"property", property}, {"keys", {{0, v}, {1, v}}}};
}

// An empty array is spelled out for a state without curves, because empty braces would make a JSON
// null. In the case where both drive the property, the blend runs down from 3 to 2: 3 - 0.25 =
// 2.75 after the first frame.
INSTANTIATE_TEST_SUITE_P(Cases, AnimatorFadeTest,
                         ::testing::Values(FadeCase{"only_the_next_drives_it_by_a_call",
                                                    nlohmann::json::array(),
                                                    {Constant("localScale.x", 2)},
                                                    false,
                                                    Read::ScaleX,
                                                    1,
                                                    {1.25f, 1.5f, 1.75f},
                                                    2},
                                           FadeCase{"only_the_next_drives_it_by_a_transition",
                                                    nlohmann::json::array(),
                                                    {Constant("localScale.x", 2)},
                                                    true,
                                                    Read::ScaleX,
                                                    1,
                                                    {1.25f, 1.5f, 1.75f},
                                                    2},
                                           FadeCase{"only_the_next_turns_it",
                                                    nlohmann::json::array(),
                                                    {Constant("localEulerAngles.x", 160)},
                                                    false,
                                                    Read::EulerX,
                                                    0,
                                                    {40, 80, 120},
                                                    160},
                                           FadeCase{"both_drive_it",
                                                    {Constant("localScale.x", 3)},
                                                    {Constant("localScale.x", 2)},
                                                    false,
                                                    Read::ScaleX,
                                                    1,
                                                    {2.75f, 2.5f, 2.25f},
                                                    2}));

// ---- curve shapes

struct ShapeCase {
    const char* name;
    nlohmann::json keys;
    // In seconds, as the times of the keys are; the curve is asked directly and no frame is run.
    float at;
    float expected;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimatorCurveShapeTest : public AnimatorTest,
                               public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(AnimatorCurveShapeTest, KeysWithoutTangentsAreStraightAndTangentsShapeTheCurve) {
    const ShapeCase& c = GetParam();
    // Only read if a check fails: a curve that can't be parsed is dropped, and the captured lines
    // then say why the list is empty.
    Platform::LogCapture log;
    auto controller = AnimatorController::FromJson(
        OneState({{"name", "S"},
                  {"length", 1.0},
                  {"curves",
                   {{{"type", "Transform"}, {"property", "localScale.x"}, {"keys", c.keys}}}}}),
        "test");
    ASSERT_NE(controller, nullptr);
    const auto& curves = controller->layers()[0].states[0].curves;
    // Must stop the test, since the next line takes the first curve without looking.
    ASSERT_EQ(curves.size(), 1u) << Joined(log);
    EXPECT_NEAR(curves[0].Evaluate(c.at), c.expected, 1e-3f);
}

// Between two keys the curve is a cubic shaped by their tangents. With both flat it is 100 × (3t²
// - 2t³), at 0.25 this gives 100 × (0.1875 - 0.03125) = 15.625. With only the first flat, the
// straight slope of 100 at the far end takes 0.125 × 100 off the 50 at the middle and leaves 37.5.
// Keys are put in order of time, and two at the same time make a step from the first value to the
// second.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorCurveShapeTest,
    ::testing::Values(
        ShapeCase{"two_plain_keys_are_a_line", {{0, 0}, {1, 100}}, 0.25f, 25},
        ShapeCase{"three_plain_keys_are_two_lines", {{0, 0}, {0.5, 100}, {1, 0}}, 0.75f, 50},
        ShapeCase{"keys_out_of_order", {{1, 100}, {0, 0}}, 0.4f, 40},
        ShapeCase{
            "a_repeated_time_is_a_step_before", {{0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}}, 0.49f, 0},
        ShapeCase{
            "a_repeated_time_is_a_step_after", {{0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}}, 0.51f, 1},
        ShapeCase{"held_after_the_last_key", {{0, 0}, {0.5, 10}}, 0.9f, 10},
        // Flat tangents at both ends: slow, fast, slow.
        ShapeCase{"eased_in_and_out", {{0, 0, 0, 0}, {1, 100, 0, 0}}, 0.25f, 15.625f},
        ShapeCase{"eased_as_named_tangents",
                  {{{"time", 0}, {"value", 0}, {"outTangent", 0}},
                   {{"time", 1}, {"value", 100}, {"inTangent", 0}}},
                  0.25f,
                  15.625f},
        // Flat leaving the first key, straight arriving at the second.
        ShapeCase{"eased_on_one_side",
                  {{{"time", 0}, {"value", 0}, {"outTangent", 0}}, {1, 100}},
                  0.5f,
                  37.5f}));

// At 0.2 s the eased curve gives 100 × (0.12 - 0.016) = 10.4. The check at 0.5 s could not tell it
// from a line, as both pass through 50 there.
TEST_F(AnimatorTest, AnEasedCurveMovesTheObjectOffTheStraightLine) {
    Animator* a = Make(OneState({{"name", "S"},
                                 {"length", 1.0},
                                 {"curves",
                                  {{{"type", "Transform"},
                                    {"property", "localPosition.x"},
                                    {"keys", {{0, 0, 0, 0}, {1, 100, 0, 0}}}}}}}));
    host.RunFrames(2);
    EXPECT_NEAR(a->transform().localPosition().x, 10.4f, 1e-3f);  // a line: 20
    host.RunFrames(3);
    EXPECT_NEAR(a->transform().localPosition().x, 50.0f, 1e-3f);
}

TEST_F(AnimatorTest, BadKeysAndSpriteListsAreLoggedAndTheCurveSkipped) {
    struct Bad {
        // Only the part that is wrong; the loop adds the type and property that a valid curve
        // needs, so that nothing else is complained about.
        nlohmann::json curve;
        const char* logged;
    };
    // The key with a word for its time is built with explicit arrays, because in plain braces a
    // pair that begins with a string would become an object. The last case has good keys, so its
    // message can only come from the sprite list.
    const Bad cases[] = {
        {{{"keys", {{0, 1, 2}}}}, "a key is [time, value] or [time, value, inTangent, outTangent]"},
        {{{"keys", nlohmann::json::array({nlohmann::json::array({"soon", 1})})}},
         "expected a number"},
        {{{"keys", nlohmann::json::array()}}, "\"keys\" must be a list of keys"},
        {{{"keys", {{0, 0}}}, {"sprites", {1}}}, "\"sprites\" must be a list of sprite paths"},
    };
    for (const Bad& c : cases) {
        // A new capture for each case, so that a message left by an earlier one can't satisfy the
        // check.
        Platform::LogCapture log;
        nlohmann::json curve = c.curve;
        curve["type"] = "Transform";
        curve["property"] = "localScale.x";
        auto controller = AnimatorController::FromJson(
            OneState({{"name", "S"}, {"curves", {curve}}}), "Animators/Bad");
        // A bad curve costs only itself: the controller and its state must still be there, with
        // the curve left out.
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->layers()[0].states[0].curves.empty()) << curve;
        EXPECT_TRUE(log.Contains(c.logged)) << curve << "\n" << Joined(log);
        EXPECT_TRUE(log.Contains("Animators/Bad")) << Joined(log);
    }
}

// ---- files

TEST_F(AnimatorTest, DamagedFilesAndMistakesAreLoggedAndSkipped) {
    // Opened before the first load, since the complaints about Door's broken transitions come when
    // the file is read, and the second load hands back the same controller.
    Platform::LogCapture log;
    EXPECT_EQ(AnimatorController::Load("Animators/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("'Animators/Missing' is not packaged"));
    EXPECT_EQ(AnimatorController::Load("Animators/NotAController"), nullptr);
    EXPECT_TRUE(log.Contains("needs a list of \"layers\""));

    auto door = AnimatorController::Load("Animators/Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(AnimatorController::Load("Animators/Door"), door);  // read once
    const auto& layer = door->layers()[0];
    // FindState gives a signed index, hence the cast. Both faulty transitions of this state are
    // dropped, while the state itself stays in the layer.
    const auto& broken = layer.states[static_cast<std::size_t>(layer.FindState("Broken"))];
    EXPECT_TRUE(broken.transitions.empty());
    EXPECT_TRUE(log.Contains("no state 'Nowhere' to go to"));
    EXPECT_TRUE(log.Contains("needs an exit time or a condition"));

    auto* g = Engine::GameObject::Create("Door");
    auto* a = g->AddComponent<Animator>();
    // A failed load leaves the animator without a controller. It must remain usable: the step does
    // nothing, the state's hash reads 0 and the list of clips is empty.
    EXPECT_FALSE(a->SetControllerPath("Animators/Missing"));
    a->Play("Closed");  // no controller: logged, nothing happens
    host.Step();
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_TRUE(a->GetCurrentAnimatorClipInfo(0).empty());
}

TEST_F(AnimatorTest, AnimatorsFromATemplateAndTheirCopiesReadTheirFile) {
    // The copy is made before any frame has run, and must have a controller and the speed of 2
    // from the template just as the first one does.
    Engine::GameObject* door = Engine::Templates::Instantiate("Prefabs/Door");
    ASSERT_NE(door, nullptr);
    Engine::GameObject* copy = Engine::GameObject::Instantiate(*door);
    for (Engine::GameObject* g : {door, copy}) {
        auto* a = g->GetComponent<Animator>();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->controller(), nullptr);
        EXPECT_FLOAT_EQ(a->speed(), 2.0f);
        a->SetBool("Locked", false);
        a->SetTrigger("Open");
    }
    host.RunFrames(3);  // twice the speed: Opening's event at 0.25 s after one more frame
    // Frame 1 enters Opening at 0, frame 2 moves it to 0.2 and frame 3 to 0.4, past the event at
    // 0.25. There are two lines because both probes write to the same list, one for each door, so
    // neither animator has used up the other's trigger.
    EXPECT_THAT(Heard(), ElementsAre("OnHalfOpen(half) at frame 3", "OnHalfOpen(half) at frame 3"));
}

}  // namespace
