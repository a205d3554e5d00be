// The game's own analytics records: the free-form record they are made of, the keyed record
// each builder keeps, the chase record and the level-complete record, seen through an analytics
// manager that keeps open records by key as the real one does (a join of a closed key makes a new
// record under it).

#include "game/flow/GameFlowTestSupport.h"

#include "core/Analytics/GenericEvent.h"
#include "core/Zembra.h"
#include "game/analytics/GameRecords.h"
#include "game/chase/CarChaseAnalytics.h"
#include "game/chase/ChaseLevel.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCompleteAnalytics.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"

#include <gmock/gmock.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using GameFlowTest::Level;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBAnalytics::Analytics::GenericEvent;

// ---- the free-form record

struct ParamCase {
    const char* name;
    std::function<void(GenericEvent&)> fill;
    // The whole map is compared, so an extra parameter fails a case just as a missing one does.
    std::map<std::string, GenericEvent::Value> stored;
};

// The wire name is built from the family and the index, so an int and a string at index 0 are
// stored side by side and neither overwrites the other. Only indexes 0 to 4 exist; others are
// dropped, not clamped to the nearest one. SetParam with a type argument writes to the same names
// as the named setters, so SetParam<std::int32_t>(2, ...) fills generic_int_2.
TEST(GenericEventTest, StoresEachFamilyUnderItsOwnWireNameForIndexesZeroToFour) {
    const ParamCase cases[] = {
        {"IntAndStringAtIndexZeroAreTwoParameters",
         [](GenericEvent& e) {
             e.SetIntParam(0, 7);
             e.SetStringParam(0, "seven");
         },
         {{"generic_int_0", 7}, {"generic_string_0", std::string("seven")}}},
        {"FloatAndBoolAtTheLastIndex",
         [](GenericEvent& e) {
             e.SetFloatParam(4, 2.5f);
             e.SetBoolParam(4, true);
         },
         {{"generic_float_4", 2.5f}, {"generic_bool_4", true}}},
        {"IndexFiveAndNegativeIndexesAreIgnored",
         [](GenericEvent& e) {
             e.SetIntParam(5, 1);
             e.SetStringParam(-1, "x");
             e.SetParam<bool>(5, true);
         },
         {}},
        {"ALaterValueReplacesTheEarlier",
         [](GenericEvent& e) {
             e.SetParam<std::int32_t>(2, 1);
             e.SetParam<std::int32_t>(2, 9);
         },
         {{"generic_int_2", 9}}},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        GenericEvent event;
        c.fill(event);
        EXPECT_EQ(event.Params(), c.stored);
    }
}

TEST(GenericEventTest, TheFirstNameAlsoNamesTheJoinKeyUnlessOneWasSet) {
    GenericEvent fresh;
    EXPECT_EQ(fresh.GetEventName(), "");
    EXPECT_EQ(fresh.GetUniqueKeyForJoin(), "");

    GenericEvent named;
    // The first name is also taken as the join key because none was set. The second call changes
    // the name alone, so a record that is already known by its key stays reachable under it.
    named.SetEventName("generic_event_0");
    named.SetEventName("generic_event_9");
    EXPECT_EQ(named.GetEventName(), "generic_event_9");
    EXPECT_EQ(named.GetUniqueKeyForJoin(), "generic_event_0");

    GenericEvent keyed;
    keyed.SetUniqueKeyForJoin("chase");
    keyed.SetEventName("generic_event_0");
    EXPECT_EQ(keyed.GetUniqueKeyForJoin(), "chase");
}

// ---- the game's records


constexpr int LEVEL = 3;

// Runs the real game flow against a recording event manager, so a test can look up records by
// event name both while they are open and after they have closed. The current level is fixed to
// LEVEL, which is the number the records are expected to carry.
class GameRecordsTest : public GameFlowTest::GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        // Comes after the base set-up because it registers the save, statistics and UI services
        // that the base fixture owns.
        UseKeyedRecords();
        // The chase is played, not skipped by the settings.
        GameplaySection().skipDrivingGame = false;
        // The object's name has to match the reference in StartManager's JSON, and the Canvas
        // component added below is what that reference asks for.
        m_gameCanvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        m_gameCanvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        m_gameCanvas->AddComponent<Engine::UI::Canvas>();
        LevelManager::Instance()->SetPackagedLevels({Level("level_1")});
        ZBGameplay::GameProgressManager::Instance()->OverrideLevel(LEVEL);
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
    }

    // The same services, with the keyed records as the typed-event manager.
    void UseKeyedRecords() {
        // Clearing the registry drops every service the base fixture registered, so each group is
        // registered again here, not just the analytics one that changes.
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &records);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(ads)));
    }

    GameManager& StartManager() {
        return GameplayTest::Build<GameManager>(
            "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
            {m_gameCanvas});
    }

    // Start-up over the loaded chase, then the play button's start behind the fade.
    GameManager& PlayChase() {
        GameManager& manager = StartManager();
        Settle();
        manager.StartGame(true);
        Settle();
        return manager;
    }

    // Null while no chase is loaded. The object belongs to the chase level, so a pointer from here
    // shouldn't be kept across a restart.
    static CarChaseAnalytics* ChaseRecords(const GameManager& manager) {
        ChaseLevel* chase = manager.CurrentChaseLevel();
        return chase ? chase->carChaseAnalytics() : nullptr;
    }

    // Runs frames of `step` seconds until `seconds` of engine time have passed.
    void Play(double seconds, double step) {
        host.SetDeltaTime(step);
        // Stopping half a step early absorbs the rounding error that builds up in t. For 12.9
        // seconds in steps of 0.3 the loop should run 43 frames; compared with 12.9 directly, a
        // sum just below it would let a 44th frame through and bring the time to 13.2. The step
        // stays set on the host afterwards.
        for (double t = 0; t < seconds - step / 2; t += step)
            host.Step();
    }

    static std::int32_t Int(const GameFlowTest::ClosedRecord& record, const char* key) {
        return GameFlowTest::Int(record, key);
    }
    static std::string Str(const GameFlowTest::ClosedRecord& record, const char* key) {
        return GameFlowTest::Str(record, key);
    }

    // Registered by address, so it has to live as long as the services that point to it.
    TestSupport::RecordingAnalytics records;
    Engine::GameObject* m_gameCanvas = nullptr;
};

// ---- the keyed record every builder keeps

TEST_F(GameRecordsTest, AKeyedRecordIsFilledWhileOpenThenClosedOnceAndNeverJoinedClosed) {
    // The 2 is the int index at which the record stores the current level by itself, seen below as
    // generic_int_2. The test's own callbacks don't set it.
    GameRecords::KeyedRecord record("generic_event_9", 2);
    // Before Open, closing reports false and an update is dropped. Neither may reach the manager,
    // where joining a key that isn't open would make a new record.
    EXPECT_FALSE(record.Close()) << "nothing open yet";
    record.Update([](GenericEvent& e) { e.SetIntParam(0, 1); });

    // The callback given to Open fills the record as it starts, and the one given to Close adds
    // the last values before it is sent. What Open and Update stored has to survive until then.
    ASSERT_TRUE(record.Open([](GenericEvent& e) { e.SetStringParam(1, "first"); }));
    EXPECT_TRUE(record.open());
    record.Update([](GenericEvent& e) { e.SetIntParam(1, 5); });
    EXPECT_TRUE(record.Close([](GenericEvent& e) { e.SetStringParam(0, "last"); }));
    EXPECT_FALSE(record.open());
    // Late calls on the closed key: a second close and an update.
    EXPECT_FALSE(record.Close([](GenericEvent& e) { e.SetStringParam(0, "again"); }));
    record.Update([](GenericEvent& e) { e.SetIntParam(1, 6); });

    const auto closed = GameFlowTest::ClosedNamed(records, "generic_event_9");
    // The late calls must leave no trace: there is one closed record, its int 1 is still 5 and not
    // 6, and its string 0 is still "last" and not "again".
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(Int(closed[0], "generic_int_2"), LEVEL);
    EXPECT_EQ(Int(closed[0], "generic_int_1"), 5);
    EXPECT_EQ(Str(closed[0], "generic_string_1"), "first");
    EXPECT_EQ(Str(closed[0], "generic_string_0"), "last");
    EXPECT_THAT(GameFlowTest::OpenNamed(records, "generic_event_9"), IsEmpty());
    // Counts joins of keys with no open record. Zero shows that the record itself holds late calls
    // back, and that the result doesn't depend on the manager ignoring them.
    EXPECT_EQ(records.strayJoins, 0);

    // A new open takes a new key.
    const std::int32_t first = record.key();
    ASSERT_TRUE(record.Open());
    EXPECT_NE(record.key(), first);
}

// ---- the chase record

enum class Step { CRASH, SKIP, END, RESTART };

struct OutcomeCase {
    const char* name;
    // Sent in this order once the chase is running, so a row can express what happens after the
    // record should already be closed.
    std::vector<Step> steps;
    const char* outcome;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

// The game fixture already derives from the GoogleTest base class, so the parameter comes from
// WithParamInterface. TestWithParam would bring in that base a second time.
class ChaseOutcomeTest : public GameRecordsTest,
                         public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ChaseOutcomeTest, ClosesOneRecordWithTheOutcomeOfTheCrashAndTheSkip) {
    const OutcomeCase& c = GetParam();
    GameManager& manager = PlayChase();
    // Exactly one record has to be open before the steps run, so that the closed one found at the
    // end is known to be this chase's.
    ASSERT_THAT(GameFlowTest::OpenNamed(records, CarChaseAnalytics::EVENT_NAME), ::testing::SizeIs(1));

    for (Step step : c.steps) {
        switch (step) {
            case Step::CRASH:
                // A crash alone must not close the record, because a skip may still follow and has
                // to end up in the same outcome, as "fail_skipped".
                GameplayEvents::SendPlayerCrashedEvent();
                break;
            case Step::SKIP:
                GameplayEvents::SendStartedSkipDrivingMinigameEvent();
                break;
            case Step::END:
                GameplayEvents::SendLevelCompleteEvent();
                break;
            case Step::RESTART:
                manager.RestartDrivingMinigame();
                // Lets the reload finish. The reloaded chase opens a record of its own, which
                // stays open and so doesn't disturb the count of closed ones.
                Settle();
                break;
        }
    }

    const auto chases = GameFlowTest::ClosedNamed(records, CarChaseAnalytics::EVENT_NAME);
    // One closed record even when the end comes after a skip: the skip closes it, and the later
    // end must neither change the outcome nor send another.
    ASSERT_EQ(chases.size(), 1u);
    EXPECT_EQ(Str(chases[0], "generic_string_0"), c.outcome);
    EXPECT_EQ(Int(chases[0], "generic_int_0"), LEVEL);
    EXPECT_EQ(records.strayJoins, 0);
}

// The outcome combines two flags. Neither set gives "success", a skip gives "skipped", a crash
// gives "fail" and both give "fail_skipped".
INSTANTIATE_TEST_SUITE_P(
    Flags, ChaseOutcomeTest,
    ::testing::Values(OutcomeCase{"ReachesTheEnd", {Step::END}, "success"},
                      OutcomeCase{"Skipped", {Step::SKIP}, "skipped"},
                      OutcomeCase{"CrashedThenRestarted", {Step::CRASH, Step::RESTART}, "fail"},
                      OutcomeCase{"CrashedThenSkipped", {Step::CRASH, Step::SKIP}, "fail_skipped"},
                      // The skipped chase still drives to its end trigger.
                      OutcomeCase{"SkippedThenReachesTheEnd", {Step::SKIP, Step::END}, "skipped"},
                      OutcomeCase{"CrashedSkippedThenReachesTheEnd",
                                  {Step::CRASH, Step::SKIP, Step::END},
                                  "fail_skipped"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameRecordsTest, AChaseOfTwelvePointNineSecondsReportsTwelve) {
    StartManager();
    Settle();
    GameManager::Instance()->StartGame(false);
    // This runs 43 frames of 0.3 seconds. The seconds are cut off, not rounded, so 12.9 is
    // reported as 12 where rounding would give 13.
    Play(12.9, 0.3);
    GameplayEvents::SendLevelCompleteEvent();

    const auto chases = GameFlowTest::ClosedNamed(records, CarChaseAnalytics::EVENT_NAME);
    ASSERT_EQ(chases.size(), 1u);
    EXPECT_EQ(Int(chases[0], "generic_int_1"), 12);
}

TEST_F(GameRecordsTest, ACrashThenARestartClosesFailAndTheReloadedChaseOpensANewRecord) {
    GameManager& manager = PlayChase();
    CarChaseAnalytics* first = ChaseRecords(manager);
    ASSERT_NE(first, nullptr);
    // The key is copied now because the restart reloads the chase, and the object behind the
    // pointer can't be relied on after that. Comparing keys is also more reliable than comparing
    // pointers, since a new object may land at the old address.
    const int firstKey = first->key();

    GameplayEvents::SendPlayerCrashedEvent();
    manager.RestartDrivingMinigame();
    // Closed when the restart begins, before the chase reloads.
    ASSERT_EQ(GameFlowTest::ClosedNamed(records, CarChaseAnalytics::EVENT_NAME).size(), 1u);
    // The latest closed record is checked before Settle, which shows that the outcome comes from
    // the restart and doesn't wait for the new chase to load.
    EXPECT_EQ(Str(GameFlowTest::AsClosed(records.closed.back()), "generic_string_0"), "fail");
    Settle();

    CarChaseAnalytics* second = ChaseRecords(manager);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->recordOpen());
    EXPECT_NE(second->key(), firstKey);
    EXPECT_FALSE(second->crashed()) << "the reloaded chase starts with fresh flags";
    const auto open = GameFlowTest::OpenNamed(records, CarChaseAnalytics::EVENT_NAME);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(*open[0]->Get<std::int32_t>("generic_int_0"), LEVEL);

    GameplayEvents::SendLevelCompleteEvent();
    const auto chases = GameFlowTest::ClosedNamed(records, CarChaseAnalytics::EVENT_NAME);
    // Closed records are listed in the order they closed, so index 1 is the second chase. Its
    // "success" shows that the crash flag wasn't carried over from the first.
    ASSERT_EQ(chases.size(), 2u);
    EXPECT_EQ(Str(chases[1], "generic_string_0"), "success");
    EXPECT_EQ(records.strayJoins, 0);
}

struct ResumeCase {
    const char* name;
    // When true, the chase level is already loaded before the manager starts, so start-up has to
    // get rid of it as well as load the police part.
    bool chaseStillLoaded;
};
void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << c.name;
}

class ResumeIntoPoliceTest : public GameRecordsTest,
                             public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeIntoPoliceTest, OpensNoChaseRecordButTheLevelsRecord) {
    if (GetParam().chaseStillLoaded) {
        LevelManager::Instance()->LoadCurrentLevel({});
        Settle();
    }
    // The saved flag decides which part of the level start-up resumes, so it has to be written
    // before StartManager.
    Zembra::SetBool(BucketGameplay::IN_DRIVING_SCENE, false);

    StartManager();
    Settle();

    EXPECT_THAT(LoadedScenes(), ::testing::Contains("Level1Police"));
    // In the row where the chase was loaded beforehand, this requires start-up to have unloaded
    // it. That chase was not being played, so unloading it must leave neither an open nor a closed
    // chase record behind.
    EXPECT_THAT(LoadedScenes(), ::testing::Not(::testing::Contains("Level1Chase")));
    EXPECT_THAT(GameFlowTest::OpenNamed(records, CarChaseAnalytics::EVENT_NAME), IsEmpty());
    EXPECT_THAT(GameFlowTest::ClosedNamed(records, CarChaseAnalytics::EVENT_NAME), IsEmpty());
    EXPECT_THAT(GameFlowTest::OpenNamed(records, LevelCompleteAnalytics::EVENT_NAME), ::testing::SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Start, ResumeIntoPoliceTest,
                         ::testing::Values(ResumeCase{"NoChaseLoaded", false},
                                           ResumeCase{"ChaseStillLoaded", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the level-complete record

TEST_F(GameRecordsTest, TheLevelRecordCarriesLevelMoneySecondsButtonAndCosmetic) {
    // With the modifier set below, level 3 comes to 50 + 3 * 12.5 = 87.5. The fraction is chosen
    // so that truncating and rounding give different results, 87 in the record and 88 paid out.
    GameplaySection().baseEarnings = 50;
    GameplaySection().earningsModifier = 12.5f;  // level 3 earns 87.5
    // A is the default and B is the one unlocked, so finding "B" in the record shows that it
    // carries the player's current cosmetic and not the default.
    auto& cosmetics = GameplayTest::Build<ZBGameplay::CosmeticManager>(
        "Cosmetics",
        R"({"m_subKey": "player", "m_cosmetics": [{"clientID": "A", "localKey": "Cosmetics.A"},
            {"clientID": "B", "localKey": "Cosmetics.B"}], "m_defaultCosmetic": {"clientID": "A"}})");
    host.Step();
    cosmetics.UnlockItemWithClientID("B", true);

    GameManager& manager = StartManager();
    Settle();
    manager.StartGame(false);
    // This makes 42 frames of 0.25 seconds, a step that binary floating point holds exactly. The
    // record reports 10 of the 10.5 seconds.
    Play(10.5, 0.25);
    manager.LevelComplete();
    // Completing the level isn't enough to close the record, because the button the player chooses
    // is still missing. SetLevelCompleteButton supplies it and closes the record.
    EXPECT_THAT(GameFlowTest::ClosedNamed(records, LevelCompleteAnalytics::EVENT_NAME), IsEmpty());
    manager.SetLevelCompleteButton("DOUBLE");

    const auto levels = GameFlowTest::ClosedNamed(records, LevelCompleteAnalytics::EVENT_NAME);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(Int(levels[0], "generic_int_0"), LEVEL);
    EXPECT_EQ(Int(levels[0], "generic_int_1"), 87) << "truncated, not the 88 paid";
    EXPECT_EQ(Int(levels[0], "generic_int_2"), 10);
    EXPECT_EQ(Str(levels[0], "generic_string_0"), "DOUBLE");
    EXPECT_EQ(Str(levels[0], "generic_string_1"), "B");

    // A second settlement has no record to join.
    manager.SetLevelCompleteButton("COLLECT");
    // The count stays at one and no stray join is made, so a second choice of button is ignored
    // and doesn't send the level twice.
    EXPECT_EQ(GameFlowTest::ClosedNamed(records, LevelCompleteAnalytics::EVENT_NAME).size(), 1u);
    EXPECT_EQ(records.strayJoins, 0);
}

TEST_F(GameRecordsTest, EarningsPastTheRecordsIntSaturateInsteadOfWrapping) {
    GameplaySection().earningsModifier = 1e9f;  // level 3 earns past the largest int32
    GameManager& manager = StartManager();
    Settle();
    manager.StartGame(false);
    Play(1.0, 0.25);
    manager.LevelComplete();
    manager.SetLevelCompleteButton("COLLECT");

    const auto levels = GameFlowTest::ClosedNamed(records, LevelCompleteAnalytics::EVENT_NAME);
    ASSERT_EQ(levels.size(), 1u);
    // Three times 1e9 is past 2147483647. Converting such a value straight to an int32 is
    // undefined in C++, so it has to be clamped first, and the record then shows the largest
    // int32.
    EXPECT_EQ(Int(levels[0], "generic_int_1"), std::numeric_limits<std::int32_t>::max());
}

TEST_F(GameRecordsTest, EachGameStartOpensTheLevelRecordUnderANewKey) {
    GameManager& manager = StartManager();
    Settle();
    manager.StartGame(false);
    manager.LevelComplete();
    manager.SetLevelCompleteButton("COLLECT");
    // Starts again on the same manager, without a new start-up. The first record is closed by now,
    // so joining under its old key would count as a stray join; zero of them, with one closed and
    // one open record, shows that a fresh key was taken.
    manager.StartGame(false);

    EXPECT_THAT(GameFlowTest::ClosedNamed(records, LevelCompleteAnalytics::EVENT_NAME), ::testing::SizeIs(1));
    EXPECT_THAT(GameFlowTest::OpenNamed(records, LevelCompleteAnalytics::EVENT_NAME), ::testing::SizeIs(1));
    EXPECT_EQ(records.strayJoins, 0);
}

}  // namespace
