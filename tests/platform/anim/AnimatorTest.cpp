#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

using Engine::Animator;
using Engine::AnimatorController;
using ::testing::ElementsAre;

namespace {

// What the animation events reached, in order.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

class EventProbe final : public Engine::Component {
public:
    void OnHalfOpen(std::string what) {
        Heard().push_back("OnHalfOpen(" + what + ") at frame " +
                          std::to_string(Engine::Time::frameCount()));
    }
    void Tick() {
        Heard().push_back("Tick at frame " + std::to_string(Engine::Time::frameCount()));
    }
};

void RegisterProbe() {
    Engine::ComponentRegistry::Register<EventProbe>("Test.EventProbe")
        .Method("OnHalfOpen", &EventProbe::OnHalfOpen)
        .Method("Tick", &EventProbe::Tick);
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/platform/anim");
        Engine::RegisterAnimTypes();
        Engine::ComponentRegistry::AddStaticRegistration(&RegisterProbe);
        Heard().clear();
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Heard().clear();
    }

    // An object with an animator playing `controller`.
    static Animator* Make(const nlohmann::json& controller, const char* name = "Animated") {
        auto* g = Engine::GameObject::Create(name);
        auto* a = g->AddComponent<Animator>();
        a->SetController(AnimatorController::FromJson(controller, "test"));
        return a;
    }

    static nlohmann::json OneState(const nlohmann::json& state) {
        return {{"layers", {{{"states", {state}}}}}};
    }

    Engine::HeadlessHost host{0.1};
};

// ---- timing

struct TimingCase {
    const char* name;
    nlohmann::json state;  // the one state
    float animatorSpeed;
    Animator::UpdateMode mode;
    float timeScale;
    double dt;
    int frames;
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
    Engine::Time::SetTimeScale(c.timeScale);
    host.RunFrames(c.frames, c.dt);
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_NEAR(info.normalizedTime, c.normalizedTime, 1e-4);
    EXPECT_TRUE(info.IsName("S"));
}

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
    a->SetBool("Locked", false);
    host.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Opening"));
    // Taken once: going back to Closed would need a new trigger.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    host.RunFrames(5);  // 0.5 s: the end of Opening, then its exit
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, Animator::StringToHash("Open"));
}

TEST_F(AnimatorTest, HashesAreCrc32OfTheName) {
    EXPECT_EQ(Animator::StringToHash("Idle"), 2081823275);
    EXPECT_EQ(Animator::StringToHash("Outro"), -744698086);
    EXPECT_EQ(Animator::StringToHash("Base Layer.Intro"), 1586013606);
}

// ---- events

TEST_F(AnimatorTest, AnEventFiresOnceWhenItsTimeIsPassed) {
    auto* g = Engine::GameObject::Create("Door");
    g->AddComponent<EventProbe>();
    auto* a = g->AddComponent<Animator>();
    ASSERT_TRUE(a->SetControllerPath("Animators/Door"));
    std::vector<std::string> listened;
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

TEST_F(AnimatorTest, ALoopingStateFiresItsEventsEveryPassAndCallsByComponent) {
    auto* g = Engine::GameObject::Create("Beat");
    auto* child = Engine::GameObject::Create("Child", g);
    child->AddComponent<EventProbe>();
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
    EXPECT_THAT(Heard(), ElementsAre("Tick at frame 1", "Tick at frame 3", "Tick at frame 5"));
}

// ---- playing

TEST_F(AnimatorTest, PlayTakesEffectAtTheNextEvaluation) {
    Animator* a = Make({{"layers",
                         {{{"states",
                            {{{"name", "A"}, {"length", 1.0}, {"loop", true}},
                             {{"name", "B"}, {"length", 1.0}}}}}}}});
    host.RunFrames(3);
    a->Play("B");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    host.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-5);

    // Again without a time: it goes on. From a time: it starts there.
    a->Play("B");
    host.Step();
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-5);
    a->Play(Animator::StringToHash("B"), 0, 0.5f);
    host.Step();
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-5);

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
    a->CrossFade("B", 0.3f);  // 0.3 of A's second
    host.Step();
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
    host.RunFrames(2);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-5);
}

TEST_F(AnimatorTest, ASwitchOnStartsAfreshInTheDefaultState) {
    Animator* a = Make({{"layers",
                         {{{"defaultState", "B"},
                           {"states", {{{"name", "A"}, {"length", 1.0}}, {{"name", "B"}}}}}}}});
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    a->Play("A");
    host.RunFrames(3);
    a->gameObject().SetActive(false);
    host.RunFrames(3);  // not evaluated while off
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-5);
    a->gameObject().SetActive(true);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("B"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

// ---- curves

TEST_F(AnimatorTest, CurvesMoveTheObjectAndHoldTheAxesTheyDoNotName) {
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

// ---- files

TEST_F(AnimatorTest, DamagedFilesAndMistakesAreLoggedAndSkipped) {
    Platform::LogCapture log;
    EXPECT_EQ(AnimatorController::Load("Animators/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("'Animators/Missing' is not packaged"));
    EXPECT_EQ(AnimatorController::Load("Animators/NotAController"), nullptr);
    EXPECT_TRUE(log.Contains("needs a list of \"layers\""));

    auto door = AnimatorController::Load("Animators/Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(AnimatorController::Load("Animators/Door"), door);  // read once
    const auto& layer = door->layers()[0];
    const auto& broken = layer.states[static_cast<std::size_t>(layer.FindState("Broken"))];
    EXPECT_TRUE(broken.transitions.empty());
    EXPECT_TRUE(log.Contains("no state 'Nowhere' to go to"));
    EXPECT_TRUE(log.Contains("needs an exit time or a condition"));

    auto* g = Engine::GameObject::Create("Door");
    auto* a = g->AddComponent<Animator>();
    EXPECT_FALSE(a->SetControllerPath("Animators/Missing"));
    a->Play("Closed");  // no controller: logged, nothing happens
    host.Step();
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);
    EXPECT_TRUE(a->GetCurrentAnimatorClipInfo(0).empty());
}

TEST_F(AnimatorTest, AnimatorsFromATemplateAndTheirCopiesReadTheirFile) {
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
    EXPECT_THAT(Heard(), ElementsAre("OnHalfOpen(half) at frame 3", "OnHalfOpen(half) at frame 3"));
}

}  // namespace
