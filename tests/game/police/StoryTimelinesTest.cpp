// The fixture police scene's stage timelines: which one plays after each
// choice, the rewind of a continued fail, the hand-over to taser mode, and
// the hub subscriptions of the scene's components.

#include "StoryTestSupport.h"

#include "game/police/KeldorAnalytics.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using PlayState = Engine::TimelinePlayer::PlayState;
using ZBGameplay::GameProgressManager;

class StoryTimelinesTest : public StoryTest::StoryFixture {
protected:
    static Engine::GameObject* Panel() { return SceneObject("UI/WastedStoryPanel"); }
};

// Fail, then continue: the fail timeline plays (its end shows the fail
// panel), the continue pauses it, and the restart rewinds the stage: the fail
// timeline paused on its first frame and the choices back the next frame.
TEST_F(StoryTimelinesTest, ContinueAfterAFailRewindsTheStageToItsFailTimelinesStart) {
    GameplaySection().skipDrivingGame = false;
    GameProgressManager::Instance()->OverrideStage(1);
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    Engine::TimelinePlayer* fail = Timeline("Stage1-Fail");
    ASSERT_NE(fail, nullptr);
    ASSERT_NE(Panel(), nullptr);

    GameplayEvents::SendDecisionInputEvent(Stage::FAIL);
    EXPECT_EQ(Controller().currentTimeline(), fail);
    EXPECT_FALSE(Panel()->activeSelf());
    Seconds(1.6);
    EXPECT_TRUE(Panel()->activeSelf()) << "the fail timeline's end shows the panel";
    EXPECT_EQ(timelineFinished, 1) << "nothing follows a fail in code";

    GameplayEvents::SendContinueStoryEvent();
    EXPECT_EQ(fail->state(), PlayState::Paused);
    analytics.journal.clear();
    LevelRoot::Instance()->ContinueLevel();
    EXPECT_EQ(timelineFinished, 1) << "not in the same frame";
    EXPECT_EQ(fail->state(), PlayState::Playing);
    host.Step();
    EXPECT_EQ(timelineFinished, 2);
    EXPECT_EQ(fail->state(), PlayState::Paused);
    EXPECT_DOUBLE_EQ(fail->time(), 0.0);
    EXPECT_FALSE(Panel()->activeSelf()) << "rewound before the panel";
    EXPECT_EQ(LevelRoot::Instance()->currentStage(), 0);
    EXPECT_THAT(analytics.journal, Contains("progression 4,1,START,0"))
        << "the same progress stage starts again";
    Seconds(2.0);
    EXPECT_DOUBLE_EQ(fail->time(), 0.0) << "stays paused while the choices are up";

    // The same stage again, passed this time.
    Choose(Stage::NEXT_STAGE);
    EXPECT_EQ(LevelRoot::Instance()->currentStage(), 1);
    EXPECT_EQ(Controller().currentTimeline(), Timeline("Stage2-Idle"));
}

TEST_F(StoryTimelinesTest, EachPassPlaysItsStagesPassThenTheNextIdle) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    const char* passes[] = {"Stage1-Pass", "Stage2-Pass", "Stage3-Pass"};
    const char* idles[] = {"Stage2-Idle", "Stage3-Idle"};
    for (int stage = 0; stage < 3; ++stage) {
        GameplayEvents::SendDecisionInputEvent(Stage::NEXT_STAGE);
        Engine::TimelinePlayer* pass = Timeline(passes[stage]);
        ASSERT_NE(pass, nullptr) << passes[stage];
        EXPECT_EQ(Controller().currentTimeline(), pass);
        EXPECT_TRUE(pass->isPlaying());
        WaitForChoices();
        if (stage < 2) {
            EXPECT_EQ(pass->state(), PlayState::Stopped) << "stopped as its wait ends";
            EXPECT_EQ(Controller().currentTimeline(), Timeline(idles[stage]));
            EXPECT_TRUE(Timeline(idles[stage])->isPlaying());
        } else {
            EXPECT_TRUE(pass->isPlaying()) << "the last pass holds its final frame";
        }
    }
    EXPECT_EQ(timelineFinished, 4);
}

// PlayTimeline's stop, when its wait ends, stops whichever timeline is current
// then, not necessarily the one it waited for.
TEST_F(StoryTimelinesTest, PlayTimelineStopsTheTimelineCurrentWhenItsWaitEnds) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    Engine::TimelinePlayer* waited = Timeline("Stage2-Pass");  // 0.9 s
    Engine::TimelinePlayer* later = Timeline("Stage3-Idle");   // 0.6 s
    int called = 0;
    Controller().PlayTimeline(
        waited, [&] { ++called; }, true);
    Seconds(0.2);
    Controller().PlayTimeline(later);
    EXPECT_EQ(Controller().currentTimeline(), later);
    RunUntil([&] { return called > 0; }, 40);

    EXPECT_EQ(called, 1);
    EXPECT_EQ(later->state(), PlayState::Stopped);
    EXPECT_TRUE(waited->isPlaying()) << "holds its last frame";
}

TEST_F(StoryTimelinesTest, ContinueStoryPausesTheCurrentTimeline) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    Seconds(0.3);
    Engine::TimelinePlayer* idle = Timeline("Stage1-Idle");
    GameplayEvents::SendContinueStoryEvent();
    EXPECT_EQ(idle->state(), PlayState::Paused);
    const double time = idle->time();
    Seconds(0.3);
    EXPECT_DOUBLE_EQ(idle->time(), time);
}

struct TaserCase {
    const char* label;
    int stage;                 // the stage whose taser is chosen
    double secondsToActivate;  // until taser mode begins; 0: at once, inside the choice
};

void PrintTo(const TaserCase& c, std::ostream* os) {
    *os << c.label;
}

class StoryTaserTest : public StoryTimelinesTest,
                       public ::testing::WithParamInterface<TaserCase> {};

TEST_P(StoryTaserTest, TheTaserHandsOverWithEveryStageTimelineSwitchedOff) {
    const TaserCase& c = GetParam();
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    for (int pass = 0; pass < c.stage; ++pass)
        Choose(Stage::NEXT_STAGE);

    GameplayEvents::SendDecisionInputEvent(Stage::TASER);
    EXPECT_EQ(LevelRoot::Instance()->currentStage(), c.stage) << "the counter stays";
    EXPECT_EQ(stageUpdates.back(), Stage::TASER);
    if (c.secondsToActivate > 0) {
        EXPECT_EQ(taserActivated, 0);
        EXPECT_EQ(Controller().currentTimeline(), Timeline("Stage2-Taser"));
        Seconds(c.secondsToActivate - 0.1);
        EXPECT_EQ(taserActivated, 0);
        Seconds(0.2);
    }
    EXPECT_EQ(taserActivated, 1);

    for (const char* name :
         {"Stage1-Idle", "Stage1-Pass", "Stage1-Fail", "Stage2-Idle", "Stage2-Pass", "Stage2-Fail",
          "Stage2-Taser", "Stage3-Idle", "Stage3-Pass", "Stage3-Fail"}) {
        EXPECT_FALSE(Timeline(name)->gameObject().activeSelf()) << name;
    }
    EXPECT_TRUE(Timeline("Stage2-TaserEnd")->gameObject().activeSelf())
        << "the taser-end timeline stays on";
    EXPECT_EQ(Controller().currentStageTazerEndTimeline(),
              c.stage == 1 ? Timeline("Stage2-TaserEnd") : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Story, StoryTaserTest,
                         ::testing::Values(TaserCase{"WithoutATaserTimeline", 0, 0.0},
                                           TaserCase{"AfterItsTaserTimeline", 1, 0.5}),
                         [](const auto& info) { return std::string(info.param.label); });

// The scene's components leave the hub as they go: once the police scene is
// gone, the choices, the continue and a scene load reach nothing of it.
TEST_F(StoryTimelinesTest, TheSceneComponentsUnsubscribeWhenDestroyed) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    const std::size_t closed = records.closed.size();
    const std::size_t open = records.open.size();
    Engine::GameObject::Destroy(Engine::GameObject::Find("PoliceScene"));
    host.Step();
    EXPECT_EQ(LevelRoot::Instance(), nullptr);

    for (auto state : {Stage::NEXT_STAGE, Stage::FAIL, Stage::TASER, Stage::RESTART})
        GameplayEvents::SendDecisionInputEvent(state);
    GameplayEvents::SendContinueStoryEvent();
    GameplayEvents::SendKeldorCopSceneLoadedEvent();
    Seconds(0.5);
    EXPECT_EQ(records.closed.size(), closed);
    EXPECT_EQ(records.open.size(), open);
    EXPECT_TRUE(stageUpdates.empty());
    EXPECT_EQ(taserActivated, 0);
}

}  // namespace
