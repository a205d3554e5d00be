// The fixture police scene played through its choices: the level's progress
// stages each pass completes, and the end of the story.

#include "StoryTestSupport.h"

#include "platform/device/Log.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using ZBGameplay::GameProgressManager;

struct ProgressCase {
    const char* label;
    bool settingsDocument;  // false: none held
    bool skipChase;
    int savedStage;                      // the progress stage the police scene starts at
    std::vector<int> stageAfterPass;     // the saved stage after each of the three passes
    std::vector<std::string> completed;  // the progress stages completed, as reported
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.label;
}

class StoryProgressTest : public StoryTest::StoryFixture,
                          public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(StoryProgressTest, EachPassButTheLastCompletesItsOwnProgressStage) {
    const ProgressCase& c = GetParam();
    if (c.settingsDocument) GameplaySection().skipDrivingGame = c.skipChase;
    GameProgressManager::Instance()->OverrideStage(c.savedStage);
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();

    std::vector<int> stages;
    for (int pass = 0; pass < 3; ++pass) {
        Choose(Stage::NEXT_STAGE);
        stages.push_back(GameProgressManager::CurrentStage());
    }
    EXPECT_EQ(stages, c.stageAfterPass);
    EXPECT_THAT(Progressions("COMPLETE"), ElementsAreArray(c.completed));
    EXPECT_EQ(LevelRoot::Instance()->currentStage(), 3);
    EXPECT_THAT(stageUpdates, ElementsAre(Stage::NEXT_STAGE, Stage::NEXT_STAGE, Stage::NEXT_STAGE));
    EXPECT_THAT(journal, Contains("interstitial story_mode_finished"));
}

INSTANTIATE_TEST_SUITE_P(
    Story, StoryProgressTest,
    ::testing::Values(
        // The chase is progress stage 0 of four: the police scene starts at 1.
        ProgressCase{.label = "ChasePlayed",
                     .settingsDocument = true,
                     .skipChase = false,
                     .savedStage = 1,
                     .stageAfterPass = {2, 3, 3},
                     .completed = {"progression 4,1,COMPLETE,-1", "progression 4,2,COMPLETE,-1"}},
        // A fail in stage 1 and a restart: stage 2 was saved; passing decision
        // 0 again writes its own stage first, so the save goes back to 2, not 3.
        ProgressCase{.label = "RestartAfterAFailInStage1",
                     .settingsDocument = true,
                     .skipChase = false,
                     .savedStage = 2,
                     .stageAfterPass = {2, 3, 3},
                     .completed = {"progression 4,1,COMPLETE,-1", "progression 4,2,COMPLETE,-1"}},
        ProgressCase{.label = "ChaseSkipped",
                     .settingsDocument = true,
                     .skipChase = true,
                     .savedStage = 0,
                     .stageAfterPass = {1, 2, 2},
                     .completed = {"progression 4,0,COMPLETE,-1", "progression 4,1,COMPLETE,-1"}},
        // A document without the gameplay section reads as the chase skipped.
        ProgressCase{.label = "NoGameplaySettings",
                     .settingsDocument = false,
                     .skipChase = false,
                     .savedStage = 0,
                     .stageAfterPass = {1, 2, 2},
                     .completed = {"progression 4,0,COMPLETE,-1", "progression 4,1,COMPLETE,-1"}}),
    [](const auto& info) { return std::string(info.param.label); });

class StoryFlowTest : public StoryTest::StoryFixture {};

TEST_F(StoryFlowTest, TheFirstStageStartsItsProgressAndItsChoicesFollowTheIdle) {
    GameplaySection().skipDrivingGame = false;
    GameProgressManager::Instance()->OverrideStage(1);
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    EXPECT_THAT(Progressions("START"), Contains("progression 4,1,START,0"));
    Engine::TimelinePlayer* idle = Timeline("Stage1-Idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_EQ(Controller().currentTimeline(), idle);

    Seconds(0.9);
    EXPECT_EQ(timelineFinished, 0) << "the idle (1 s) still runs";
    WaitForChoices();
    EXPECT_EQ(timelineFinished, 1);
    EXPECT_EQ(idle->state(), Engine::TimelinePlayer::PlayState::Stopped)
        << "stopped as its wait ends";
}

// The fixture scene is sound: every timeline file reads, every track's
// target resolves and every clip's state exists, through a whole story.
TEST_F(StoryFlowTest, TheFixtureScenePlaysWithoutAWarning) {
    Platform::LogCapture capture;
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    for (int pass = 0; pass < 3; ++pass)
        Choose(Stage::NEXT_STAGE);
    std::vector<std::string> warnings;
    for (const auto& line : capture.Lines())
        if (line.level != Platform::LogLevel::Info &&
            (line.category == "anim" || line.category == "police"))
            warnings.push_back(line.message);
    EXPECT_THAT(warnings, IsEmpty());
    EXPECT_EQ(Controller().stagesList().size(), 3u);
}

// One decision: its pass is the last, so no progress stage is completed here
// (the game manager completes it after the level-complete screen), its pass
// timeline holds its last frame, and the level completes behind the
// "story_mode_finished" interstitial.
TEST_F(StoryFlowTest, ALevelOfOneDecisionCompletesThroughTheFinishedInterstitial) {
    GameplaySection().skipDrivingGame = false;
    GameProgressManager::Instance()->OverrideStage(1);
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel(1, "FixturePoliceOneStage")));
    WaitForChoices();
    journal.clear();

    Choose(Stage::NEXT_STAGE);
    Seconds(0.5);

    EXPECT_THAT(Progressions("COMPLETE"), IsEmpty());
    EXPECT_EQ(GameProgressManager::CurrentStage(), 1);
    Engine::TimelinePlayer* pass = Timeline("Stage1-Pass");
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->isPlaying()) << "left on its final frame";
    EXPECT_DOUBLE_EQ(pass->time(), pass->duration());
    EXPECT_THAT(journal, ElementsAre("interstitial story_mode_finished"));
    EXPECT_EQ(TopScreen(), "LevelCompleteScreen");
    EXPECT_EQ(timelineFinished, 2) << "the idle's end and the pass's end";
}

}  // namespace
