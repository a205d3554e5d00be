// The police stage records ("generic_event_1") of the fixture scene: their
// parameters, one open record at a time, and no stray or late record.

#include "StoryTestSupport.h"

#include "game/police/KeldorAnalytics.h"
#include "platform/device/Log.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

// A closed stage record as its parameters read.
struct Row {
    int level;
    int stage;
    int seconds;
    std::string offered;
    std::string used;
    std::string outcome;
    std::string continued;

    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << "{level " << r.level << ", stage " << r.stage << ", " << r.seconds << " s, " << r.offered
        << ", " << r.used << ", " << r.outcome << ", " << r.continued << "}";
}

Row Read(const GameFlowTest::ClosedRecord& record) {
    return {GameFlowTest::Int(record, "generic_int_0"),
            GameFlowTest::Int(record, "generic_int_1"),
            GameFlowTest::Int(record, "generic_int_2"),
            GameFlowTest::Str(record, "generic_string_0"),
            GameFlowTest::Str(record, "generic_string_1"),
            GameFlowTest::Str(record, "generic_string_2"),
            GameFlowTest::Str(record, "generic_string_3")};
}

class StoryRecordsTest : public StoryTest::StoryFixture {
protected:
    std::vector<Row> Closed() const {
        std::vector<Row> rows;
        for (const auto& record : GameFlowTest::ClosedNamed(records, KeldorAnalytics::EVENT_NAME))
            rows.push_back(Read(record));
        return rows;
    }
    std::size_t OpenCount() const { return GameFlowTest::OpenNamed(records, KeldorAnalytics::EVENT_NAME).size(); }
};

// A pass, a fail, a continue and the taser: each record carries its own
// stage, its own whole seconds from its opening, the taser offer of its
// decision and how it ended; the continued stage's new record says so.
TEST_F(StoryRecordsTest, EachStageRecordCarriesItsParameters) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    EXPECT_EQ(OpenCount(), 1u) << "stage 0's, opened as the scene loaded";
    WaitForChoices();  // the 1 s idle
    Seconds(1.6);
    Choose(Stage::NEXT_STAGE);  // 1 s pass
    Seconds(0.3);
    GameplayEvents::SendDecisionInputEvent(Stage::FAIL);
    Seconds(1.6);
    GameplayEvents::SendContinueStoryEvent();
    LevelRoot::Instance()->ContinueLevel();
    host.Step();
    Seconds(3.2);
    GameplayEvents::SendDecisionInputEvent(Stage::TASER);

    const std::vector<Row> want = {
        {LEVEL, 0, 2, "no_option", "no_taser", "success", "no"},
        {LEVEL, 1, 1, "taser", "no_taser", "fail", "no"},
        {LEVEL, 1, 3, "taser", "taser_used", "success", "continue"},
    };
    EXPECT_EQ(Closed(), want);
    EXPECT_EQ(OpenCount(), 0u) << "the taser ends the story: no record follows";
    EXPECT_EQ(records.strayJoins, 0);
}

TEST_F(StoryRecordsTest, PassingTheLastStageOpensNoRecordAfterIt) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    for (int pass = 0; pass < 3; ++pass)
        Choose(Stage::NEXT_STAGE);

    const std::vector<Row> rows = Closed();
    ASSERT_THAT(rows, SizeIs(3));
    for (int stage = 0; stage < 3; ++stage) {
        EXPECT_EQ(rows[stage].stage, stage);
        EXPECT_EQ(rows[stage].offered, stage == 1 ? "taser" : "no_option");
        EXPECT_EQ(rows[stage].outcome, "success");
    }
    EXPECT_EQ(OpenCount(), 0u);
    EXPECT_EQ(records.strayJoins, 0);
}

// The fail panel's restart after a fail choice: the choice already closed the
// record, so the restart ends nothing and joins nothing; the reloaded scene
// opens stage 0's record afresh.
TEST_F(StoryRecordsTest, RestartAfterAFailEndsOnlyAnOpenRecord) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    GameplayEvents::SendDecisionInputEvent(Stage::FAIL);
    Seconds(1.6);
    LevelRoot* failed = LevelRoot::Instance();
    failed->FailLevel();

    EXPECT_THAT(Closed(), SizeIs(1));
    EXPECT_EQ(records.strayJoins, 0);
    EXPECT_EQ(OpenCount(), 0u);

    RunUntil([] { return LevelManager::Instance()->PoliceSceneLoaded(); }, 200);
    host.Step();
    ASSERT_NE(LevelRoot::Instance(), nullptr);
    EXPECT_EQ(LevelRoot::Instance()->currentStage(), 0);
    EXPECT_EQ(OpenCount(), 1u);
    EXPECT_THAT(Closed(), SizeIs(1));
    EXPECT_EQ(records.strayJoins, 0);
}

// A restart from an open record (the debug resetter's) ends it as failed.
TEST_F(StoryRecordsTest, FailLevelEndsAnOpenRecordAsFailed) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel()));
    WaitForChoices();
    Seconds(0.3);
    LevelRoot::Instance()->FailLevel();
    const std::vector<Row> rows = Closed();
    ASSERT_THAT(rows, SizeIs(1));
    EXPECT_EQ(rows[0], (Row{LEVEL, 0, 1, "no_option", "no_taser", "fail", "no"}));
}

// A scene with more stages than its level has decisions: the decision list
// is read within its bounds (logged; no taser offered).
TEST_F(StoryRecordsTest, AStagePastTheDecisionsIsRecordedWithoutATaserOffer) {
    ASSERT_TRUE(EnterPoliceScene(FixtureLevel(2)));
    WaitForChoices();
    Platform::LogCapture capture;
    KeldorAnalytics& analytics = *LevelRoot::Instance()->keldorAnalytics();
    analytics.StageEnd(false, 0, false);
    analytics.NewStage(2);
    analytics.StageEnd(false, 2, false);

    const std::vector<Row> rows = Closed();
    ASSERT_THAT(rows, SizeIs(2));
    EXPECT_EQ(rows[1].stage, 2);
    EXPECT_EQ(rows[1].offered, "no_option");
    EXPECT_TRUE(capture.Contains("stage 2 is past the level's 2 decisions"));
}

}  // namespace
