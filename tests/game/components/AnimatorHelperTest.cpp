// The layered state player over a real animator: a looping state's end, a
// second play on the same layer, two layers at once, an unknown name, and a
// state the animator leaves by itself.

#include "gameplay/GameplayTestSupport.h"

#include "game/PeripheryTypes.h"
#include "game/components/AnimatorHelper.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using ::testing::ElementsAre;

// Rest is each layer's default; the frames are 0.25 s.
constexpr const char* CONTROLLER = R"({"layers": [
    {"name": "Base Layer", "defaultState": "Rest", "states": [
        {"name": "Rest", "length": 1.0, "loop": true},
        {"name": "Idle", "length": 1.0, "loop": true},
        {"name": "Walk", "length": 0.5},
        {"name": "Hop", "length": 1.0, "transitions": [{"to": "Rest", "exitTime": 0.5}]}]},
    {"name": "Upper", "defaultState": "Rest", "states": [
        {"name": "Rest", "length": 1.0, "loop": true},
        {"name": "Wave", "length": 1.0}]}]})";

class AnimatorHelperTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        Engine::RegisterAnimTypes();
        RegisterPeripheryTypes();
        GameObject* object = GameObject::Create("Dancer");
        auto* animator = object->AddComponent<Engine::Animator>();
        animator->SetController(
            Engine::AnimatorController::FromJson(nlohmann::json::parse(CONTROLLER), "test"));
        object->SetActive(false);
        helper = object->AddComponent<AnimatorHelper>();
        // The states as a file lists them; the animator is the one beside it.
        EXPECT_TRUE(GameplayTest::SetFields(*helper, R"({"m_animStates": [
            {"animationName": "Idle"}, {"animationName": "Walk"}, {"animationName": "Hop"},
            {"animationName": "Wave"}, {"animationName": "Rest"}]})"));
        object->SetActive(true);
        frames.Step();  // the animator starts in its default states
    }

    // Runs frames, noting on which frame (1 = the next) each call came.
    void Run(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            frames.Step();
        }
    }
    AnimatorHelper::Callback Note(const std::string& name) {
        return [this, name] { calls.push_back(name + "@" + std::to_string(frame)); };
    }

    AnimatorHelper* helper = nullptr;
    std::vector<std::string> calls;
    int frame = 0;
};

TEST_F(AnimatorHelperTest, ALoopingStateFinishesWhenItsTimeFirstReachesOne) {
    helper->Play("Idle", Note("idle"));
    Run(8);
    // Entered in frame 1's evaluation at 0.25; its time reads 1 at frame 5's update.
    EXPECT_THAT(calls, ElementsAre("idle@5"));
    EXPECT_TRUE(helper->activeKeys().empty());
    EXPECT_EQ(helper->GetCurrentStateName(0), "Idle");
}

TEST_F(AnimatorHelperTest, ASecondPlayOnTheLayerDropsTheFirstCallback) {
    helper->Play("Idle", Note("idle"));
    Run(1);
    helper->Play("Walk", Note("walk"));
    Run(6);
    EXPECT_THAT(calls, ElementsAre("walk@4"));
}

TEST_F(AnimatorHelperTest, TwoLayersCallBackIndependently) {
    helper->Play("Walk", Note("walk"), 0.0f, false, 0.0f, 0);
    helper->Play("Wave", Note("wave"), 0.0f, false, 0.0f, 1);
    EXPECT_THAT(helper->activeKeys(), ElementsAre(0, 1));
    Run(8);
    EXPECT_THAT(calls, ElementsAre("walk@3", "wave@5"));
    EXPECT_EQ(helper->GetCurrentStateName(1), "Wave");
}

TEST_F(AnimatorHelperTest, AnUnknownNameNeverCallsBack) {
    helper->Play("Moonwalk", Note("moon"));
    Run(6);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(helper->activeKeys().empty());
    EXPECT_EQ(helper->GetCurrentStateName(0), "");
    EXPECT_FALSE(helper->HasAnimationStateWithName("Moonwalk"));
}

TEST_F(AnimatorHelperTest, AStateTheAnimatorLeavesByItselfCountsAsFinished) {
    helper->Play("Hop", Note("hop"));
    Run(6);
    // Hop leaves for Rest at half time (frame 2's evaluation); the next read sees Rest.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), "hop@3");
}

TEST_F(AnimatorHelperTest, CheckIsPlayingFirstSkipsTheStateAlreadyActive) {
    helper->Play("Idle", Note("first"));
    Run(2);
    helper->Play("Idle", Note("second"), 0.0f, true);
    Run(6);
    EXPECT_THAT(calls, ElementsAre("first@5"));
}

}  // namespace
