// The game's progress rewards: the increase a level adds, the unlock flow
// through the toolkit's pop-up (reached through the game binding point) and
// the outcome record, under the headless host with recording stand-ins.

#include "game/flow/GameFlowTestSupport.h"

#include "core/Zembra.h"
#include "game/levelend/ProgressRewardAnalytics.h"
#include "game/levelend/ProgressRewardManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/PopUpProgressReward.h"
#include "gameplay/rewards/UnlockManager.h"
#include "settings/GameSettingsEvents.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Result = ProgressRewardManager::Result;
using Settings = ZBGameSettings::GameSettings;
using ZBGameplay::PopUpProgressReward;

// None of the override tables in these tests has an entry at index 4, so a flow at this level adds
// the default of 20 unless a case passes another level.
constexpr int LEVEL = 4;

class ProgressRewardManagerTest : public GameFlowTest::GameFlowFixture {
protected:
    // The order matters. The base fixture builds the services that UseKeyedRecords registers
    // again, the static events are cleared before the new subscriptions go on, and the settings
    // are filled before the cosmetics run their first frame. Subscribing comes last, so "events"
    // starts empty for the test body.
    void SetUp() override {
        GameFlowFixture::SetUp();
        ResetRewards();
        UseKeyedRecords();
        ZBGameplay::GameProgressManager::Instance()->OverrideLevel(LEVEL);
        // A is also the default cosmetic and starts unlocked, so B is the next unlock and C
        // follows it. The tests that save progress for B rely on this.
        Cosmetics().cosmeticUnlockOrder = std::vector<std::string>{"A", "B", "C"};
        Progress().isEnabled = true;
        // Used for every level without an override of zero or more: 40 saved becomes 60, and 95
        // would become 115 but stops at 100.
        Progress().progressTowardsRewardDefault = 20;
        Progress().fillLerpTime = 200;
        Progress().stillLockedContinueTime = 100;
        MakeCosmetics();
        // The three subscriptions share the fixture's address and differ by the number, which
        // keeps their keys apart. Their lambdas capture "this", so TearDown has to clear the
        // events while the fixture still exists.
        ProgressRewardManager::ItemFillStartedEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 1), [this] { events.push_back("started"); });
        // Id and outcome go into one string, such as "ended B unlocked", so a single comparison
        // checks both along with the order.
        ProgressRewardManager::ItemFillEndedEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 2),
            [this](const std::string& id, bool unlocked) {
                events.push_back("ended " + id + (unlocked ? " unlocked" : " locked"));
            });
        ProgressRewardManager::ItemAtTargetPercent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 3),
            [this](const std::string& id) { events.push_back("target " + id); });
    }
    // Subscriptions and pop-up state are static and would outlive the test, so they are cleared
    // first, before the base fixture takes its services down.
    void TearDown() override {
        ResetRewards();
        GameFlowFixture::TearDown();
    }

    static void ResetRewards() {
        ProgressRewardManager::ResetEvents();
        PopUpProgressReward::Reset();
        ZBGameplay::UnlockManager::ResetEvents();
        ZBGameSettings::GameSettingsEvents::Reset();
    }

    // The same services, with the keyed records as the typed-event manager.
    void UseKeyedRecords() {
        // The reset drops what the base SetUp registered, so each service the tests need has to be
        // handed over again below. Leaving one out would remove it for the test, not keep the
        // earlier one.
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        // This is the one registration meant to differ: "records" takes the typed events, and the
        // outcome tests read it back by event and field name.
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &records);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(ads)));
    }

public:
    // What the table cases arrange with.
    using GameFlowFixture::GameplaySection;
    using GameFlowFixture::settings;

    // Creates the section on first use, so it can't be used to look at a missing one: a case that
    // wants it absent resets the pointer through GameplaySection(). Public because the case
    // lambdas reach the fixture from outside, through a reference.
    Settings::CosmeticSettings& Cosmetics() {
        auto& g = GameplaySection();
        if (!g.cosmeticSettings)
            g.cosmeticSettings = std::make_unique<Settings::CosmeticSettings>();
        return *g.cosmeticSettings;
    }
    // Like Cosmetics(), this rebuilds a section that was reset, with fresh values. Calling it
    // after removing the section would undo the removal.
    Settings::ProgressRewardSettings& Progress() {
        auto& g = GameplaySection();
        if (!g.progressRewardSettings)
            g.progressRewardSettings = std::make_unique<Settings::ProgressRewardSettings>();
        return *g.progressRewardSettings;
    }

    // A catalogue of A, B and C with A, the default, unlocked; its first frame has run.
    void MakeCosmetics() {
        // The ids must match those in the unlock order set by SetUp, since the two lists are tied
        // together by id alone.
        GameplayTest::Build<ZBGameplay::CosmeticManager>("Cosmetics", R"({
            "m_subKey": "_officer",
            "m_cosmetics": [{"clientID": "A"}, {"clientID": "B"}, {"clientID": "C"}],
            "m_defaultCosmetic": {"clientID": "A"}})");
        host.Step();
    }
    // Leaves no next unlock in the order, which the flow answers with PopupNotShown and the
    // outcome record answers by staying open.
    static void UnlockAll() {
        for (const char* id : {"A", "B", "C"})
            ZBGameplay::CosmeticManager::Instance()->UnlockItemWithClientID(id, false);
    }

    static ProgressRewardManager& Manager() { return *ProgressRewardManager::Instance(); }
    // Reads the stored value directly, not through the manager, so a test can check what was
    // really saved. An id with nothing saved reads as 0.
    static float Saved(const std::string& id) {
        return Zembra::GetFloat("progress_reward_current_progress", 0.0f, id);
    }
    static void Save(const std::string& id, float progress) {
        Zembra::SetFloat("progress_reward_current_progress", progress, id);
    }
    // Counts live pop-up objects. The tests check this beside the static IsShowing(), since the
    // object and the flag could disagree.
    static int PopUps() {
        return static_cast<int>(
            Engine::GameObject::FindObjectsOfType<PopUpProgressReward>().size());
    }

    // Starts a flow whose answers go to `into`.
    static void Flow(std::vector<Result>& into, int level = LEVEL) {
        // "into" is captured by reference and written when the flow answers, possibly many frames
        // later, so the vector must outlive the flow. A list is used instead of a single value so
        // that a second answer would show up.
        Manager().TryDoUnlockFlow(level, [&into](Result r) { into.push_back(r); });
    }
    // Frames until the pop-up has gone.
    void RunUntilClosed() {
        // 1200 is the limit on the wait, well above what a fill with the times from SetUp needs.
        RunUntil([] { return PopUps() == 0; }, 1200);
    }

    TestSupport::RecordingAnalytics records;
    // All three subscriptions append here, so the order of the entries is the order in which the
    // events were raised.
    std::vector<std::string> events;
};

// ---- the increase of a level

struct IncreaseCase {
    // With "overrides" empty as an optional, the settings' table is left alone, which is different
    // from setting a table with no entries. "level" is a zero-based index into the table.
    const char* name;
    std::optional<std::vector<std::int32_t>> overrides;
    std::int32_t level;
    std::int32_t added;
};

// GoogleTest finds this by argument type and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const IncreaseCase& c, std::ostream* os) {
    *os << c.name;
}

class IncreaseForLevel : public ProgressRewardManagerTest,
                         public ::testing::WithParamInterface<IncreaseCase> {};

TEST_P(IncreaseForLevel, TakesAnOverrideOfZeroOrMoreElseTheDefault) {
    const IncreaseCase& c = GetParam();
    if (c.overrides) Progress().progressTowardsRewardOverride = *c.overrides;
    EXPECT_EQ(Manager().GetRewardIncreaseForLevel(c.level), c.added);
}

// Indexed by level: level 0 adds 10, level 1 adds 0, and level 2 holds -1 and so falls back to 20.
// Index 3 is the first past the end.
const std::vector<std::int32_t> kOverrides{10, 0, -1};

INSTANTIATE_TEST_SUITE_P(
    Cases, IncreaseForLevel,
    ::testing::Values(IncreaseCase{"FirstLevelTakesItsOverride", kOverrides, 0, 10},
                      IncreaseCase{"ZeroIsARealOverride", kOverrides, 1, 0},
                      IncreaseCase{"NegativeEntryFallsBackToTheDefault", kOverrides, 2, 20},
                      IncreaseCase{"PastTheTableTakesTheDefault", kOverrides, 3, 20},
                      IncreaseCase{"FarPastTheTableTakesTheDefault", kOverrides, 40, 20},
                      IncreaseCase{"NegativeLevelTakesTheDefault", kOverrides, -1, 20},
                      IncreaseCase{"NoTableTakesTheDefault", std::nullopt, 0, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressRewardManagerTest, MissingSectionsReadAsSwitchedOffAndAddNothing) {
    struct Case {
        const char* name;
        std::function<void(ProgressRewardManagerTest&)> arrange;
        bool enabled;
        std::int32_t increase;
    };
    // Switched off still answers the increase: the flag gates the flow, not the table.
    const Case cases[] = {
        {"EnabledSection", [](ProgressRewardManagerTest&) {}, true, 20},
        {"SwitchedOff", [](ProgressRewardManagerTest& t) { t.Progress().isEnabled = false; }, false,
         20},
        {"NoProgressSection",
         [](ProgressRewardManagerTest& t) { t.GameplaySection().progressRewardSettings.reset(); },
         false, 0},
        {"NoGameplaySection",
         [](ProgressRewardManagerTest& t) { t.settings.document->gameplaySettings.reset(); }, false,
         0},
        {"NoDocument", [](ProgressRewardManagerTest& t) { t.settings.document.reset(); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each starts from a new document; otherwise the
        // switched-off flag would leak into the next case. Progress() then builds the missing
        // levels again, and "arrange" runs last so that its removals stay.
        settings.document.reset();
        Progress().isEnabled = true;
        Progress().progressTowardsRewardDefault = 20;
        c.arrange(*this);
        EXPECT_EQ(Manager().IsEnabled(), c.enabled);
        EXPECT_EQ(Manager().GetRewardIncreaseForLevel(0), c.increase);
    }
}

TEST_F(ProgressRewardManagerTest, ProgressIsKeptPerCosmeticUnderTheSharedKey) {
    // 99.5 against 100 shows that the target is inclusive and that nothing is rounded up to reach
    // it.
    Manager().SetNewProgressForClientID("B", 99.5f);
    EXPECT_FLOAT_EQ(Saved("B"), 99.5f);
    // C still reads 0 after B was written, so the id is part of what selects the stored value.
    EXPECT_FLOAT_EQ(Manager().GetRewardProgressFromClientID("C"), 0.0f);
    EXPECT_FALSE(Manager().HasProgressedEnoughToUnlock("B"));
    // Written behind the manager's back: its next answer already uses the new value, so it reads
    // the store each time and keeps no copy of its own.
    Save("B", 100.0f);
    EXPECT_TRUE(Manager().HasProgressedEnoughToUnlock("B"));
    // Skipping sends the item back to the start: B drops from 100 to 0.
    Manager().UserSkippedReward("B");
    EXPECT_FLOAT_EQ(Manager().GetRewardProgressFromClientID("B"), 0.0f);
}

// ---- the unlock flow through the pop-up

struct FillCase {
    const char* name;
    float saved;                          // of B, the next unlock
    std::vector<std::int32_t> overrides;  // per level
    int level;                            // handed to the flow
    float filled;                         // B's progress after the fill
    Result result;
    std::vector<std::string> events;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillThroughThePopUp : public ProgressRewardManagerTest,
                            public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillThroughThePopUp, AddsTheLevelsIncreaseRaisesTheEventsAndAnswersOnce) {
    const FillCase& c = GetParam();
    Save("B", c.saved);
    Progress().progressTowardsRewardOverride = c.overrides;
    std::vector<Result> results;
    Flow(results, c.level);
    // Checked before any frame has run, so the pop-up must open inside the TryDoUnlockFlow call
    // itself.
    EXPECT_EQ(PopUps(), 1);
    EXPECT_TRUE(PopUpProgressReward::IsShowing());
    RunUntilClosed();
    // Matches exactly one element, so a missing answer and a repeated one both fail.
    EXPECT_THAT(results, ElementsAre(c.result));
    EXPECT_FLOAT_EQ(Saved("B"), c.filled);
    // An equality of two booleans, so it checks both ways: B is unlocked after AdRewardShown and
    // still locked after any other result.
    EXPECT_EQ(ZBGameplay::CosmeticManager::Instance()->HasUnlockedCosmetic("B"),
              c.result == Result::AdRewardShown);
    EXPECT_EQ(events, c.events);
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
}

// With no overrides the default applies: 95 + 20 is held at 100 and unlocks, 40 + 20 gives 60.
// Level 1 of {5, 30} gives 40 + 30 = 70, though the progress manager is forced to level 4, so the
// level passed to the flow decides. A zero override still opens the pop-up and raises both fill
// events.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillThroughThePopUp,
    ::testing::Values(FillCase{"NinetyFivePlusTwentyStopsAtTheTargetAndUnlocks",
                               95.0f,
                               {},
                               LEVEL,
                               100.0f,
                               Result::AdRewardShown,
                               {"started", "ended B unlocked", "target B"}},
                      FillCase{"BelowTheTargetStaysLocked",
                               40.0f,
                               {},
                               LEVEL,
                               60.0f,
                               Result::RewardInProgress,
                               {"started", "ended B locked"}},
                      FillCase{"TheFlowsLevelPicksTheOverride",
                               40.0f,
                               {5, 30},
                               1,
                               70.0f,
                               Result::RewardInProgress,
                               {"started", "ended B locked"}},
                      FillCase{"AZeroOverrideFillsNothing",
                               40.0f,
                               {0},
                               0,
                               40.0f,
                               Result::RewardInProgress,
                               {"started", "ended B locked"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotShownCase {
    const char* name;
    std::function<void(ProgressRewardManagerTest&)> arrange;
};

void PrintTo(const NotShownCase& c, std::ostream* os) {
    *os << c.name;
}

class NotShown : public ProgressRewardManagerTest,
                 public ::testing::WithParamInterface<NotShownCase> {};

TEST_P(NotShown, AnswersPopupNotShownAtOnceAndOpensNothing) {
    // Has to come before the flow starts, because the decision not to show is made within that
    // call.
    GetParam().arrange(*this);
    std::vector<Result> results;
    Flow(results);
    // No frame has run yet, so the refusal is given inside the call and not through the pop-up.
    EXPECT_THAT(results, ElementsAre(Result::PopupNotShown));
    EXPECT_EQ(PopUps(), 0);
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
    // Nothing else arrives later either.
    Settle(120);
    // Repeated after the wait to catch a late second answer, which the first check could not see.
    EXPECT_THAT(results, ElementsAre(Result::PopupNotShown));
    EXPECT_THAT(events, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotShown,
    ::testing::Values(
        NotShownCase{"AllUnlocked", [](ProgressRewardManagerTest& t) { t.UnlockAll(); }},
        NotShownCase{"SwitchedOff",
                     [](ProgressRewardManagerTest& t) { t.Progress().isEnabled = false; }},
        NotShownCase{"NoProgressSection",
                     [](ProgressRewardManagerTest& t) {
                         // Resets the pointer directly, since going through Progress() would
                         // create the section again.
                         t.GameplaySection().progressRewardSettings.reset();
                     }},
        NotShownCase{
            "NoUnlockOrder",
            [](ProgressRewardManagerTest& t) { t.GameplaySection().cosmeticSettings.reset(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressRewardManagerTest, ASecondFlowWhileThePopUpShowsIsAnsweredAndTheFirstGoesOn) {
    Save("B", 40.0f);
    std::vector<Result> first;
    std::vector<Result> second;
    Flow(first);
    ASSERT_EQ(PopUps(), 1);
    Flow(second);
    EXPECT_THAT(second, ElementsAre(Result::PopupNotShown));
    EXPECT_EQ(PopUps(), 1);
    // The first caller is still waiting: refusing the second flow neither answers nor cancels the
    // one in progress.
    EXPECT_THAT(first, IsEmpty());
    // An unanswered caller may also pass no callback at all.
    Manager().TryDoUnlockFlow(LEVEL);
    RunUntilClosed();
    EXPECT_THAT(first, ElementsAre(Result::RewardInProgress));
    EXPECT_THAT(second, ElementsAre(Result::PopupNotShown));
    // Filled once, by the first flow only.
    EXPECT_FLOAT_EQ(Saved("B"), 60.0f);
}

TEST_F(ProgressRewardManagerTest, TheEventsReachEverySubscriberUntilItLeaves) {
    int calls = 0;
    // Keyed on the address of a local, apart from the fixture's own keys, so that it can be
    // removed alone. It has to go before "calls" does, as the lambda refers to it.
    const auto id = ZBCore::Events::SubscriberId::Key(&calls);
    ProgressRewardManager::ItemAtTargetPercent.Subscribe(id,
                                                         [&calls](const std::string&) { ++calls; });
    ProgressRewardManager::SendItemAtTargetPercent("C");
    ProgressRewardManager::ItemAtTargetPercent.Unsubscribe(id);
    ProgressRewardManager::SendItemAtTargetPercent("C");
    EXPECT_EQ(calls, 1);
    // The fixture's subscriber hears both sends while the local one counted a single call, so
    // Unsubscribe removes just the id it is given.
    EXPECT_THAT(events, ElementsAre("target C", "target C"));
}

// ---- the outcome record

struct RecordCase {
    // When "sent" is false the record is expected to stay open, and "result" and "progress" are
    // not compared.
    const char* name;
    std::function<void(ProgressRewardManagerTest&)> arrange;
    const char* result;
    bool sent;
    std::int32_t progress;  // int 1 when sent
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class OutcomeRecord : public ProgressRewardManagerTest,
                      public ::testing::WithParamInterface<RecordCase> {};

TEST_P(OutcomeRecord, ClosesWithTheNextItemsProgressAndTheResultName) {
    const RecordCase& c = GetParam();
    auto* recorder =
        Engine::GameObject::Create("LevelCompleteScreen")->AddComponent<ProgressRewardAnalytics>();
    // The component needs a frame before its record is open, and the assertion after it stops the
    // test if that did not happen.
    host.Step();
    ASSERT_TRUE(recorder->recordOpen());
    // Runs after the record was opened, so the expected progress can only come from values read
    // when it closes.
    c.arrange(*this);
    recorder->ProgressFinished(c.result);
    // A second call never reopens or duplicates the record.
    recorder->ProgressFinished("again");
    const auto closed = GameFlowTest::ClosedNamed(records, "generic_event_4");
    EXPECT_EQ(records.strayJoins, 0);
    if (!c.sent) {
        // With no next item the record is neither closed nor dropped: one is still open, even
        // after the second call. The return keeps the checks below from indexing an empty list.
        EXPECT_THAT(closed, IsEmpty());
        EXPECT_EQ(GameFlowTest::OpenNamed(records, "generic_event_4").size(), 1u);
        return;
    }
    // An assertion, not an expectation, because closed[0] is read next.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(GameFlowTest::Int(closed[0], "generic_int_0"), LEVEL);
    EXPECT_EQ(GameFlowTest::Int(closed[0], "generic_int_1"), c.progress);
    // Also shows that the second call changed nothing, as the string would otherwise be "again".
    EXPECT_EQ(GameFlowTest::Str(closed[0], "generic_string_0"), c.result);
    EXPECT_THAT(GameFlowTest::OpenNamed(records, "generic_event_4"), IsEmpty());
}

// 42.9 is sent as 42 and 12.5 as 12, so the fraction is cut off; rounding would turn the first
// into 43. With everything unlocked there is no item to report on, so nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutcomeRecord,
    ::testing::Values(
        RecordCase{"ProgressIsTruncated", [](ProgressRewardManagerTest& t) { t.Save("B", 42.9f); },
                   "RewardInProgress", true, 42},
        RecordCase{"NoProgressIsZero", [](ProgressRewardManagerTest&) {}, "PopupNotShown", true, 0},
        RecordCase{"AfterAnUnlockTheItemNowNextIsSent",
                   [](ProgressRewardManagerTest& t) {
                       // B keeps its saved 100 after the unlock, so picking the wrong item would
                       // send 100 instead of C's 12.
                       t.Save("B", 100.0f);
                       t.Save("C", 12.5f);
                       ZBGameplay::CosmeticManager::Instance()->UnlockItemWithClientID("B", true);
                   },
                   "AdRewardShown", true, 12},
        RecordCase{"NoNextUnlockSendsNothing", [](ProgressRewardManagerTest& t) { t.UnlockAll(); },
                   "PopupNotShown", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressRewardManagerTest, AFlowsResultNameClosesTheRecordAfterThePopUp) {
    Save("B", 95.0f);
    auto* recorder =
        Engine::GameObject::Create("LevelCompleteScreen")->AddComponent<ProgressRewardAnalytics>();
    host.Step();
    // The callback holds a plain pointer to the recorder, whose object must therefore still exist
    // when the pop-up answers. ToString turns the result into the name stored in the record.
    Manager().TryDoUnlockFlow(
        LEVEL, [recorder](Result r) { recorder->ProgressFinished(ZBGameplay::ToString(r)); });
    RunUntilClosed();
    const auto closed = GameFlowTest::ClosedNamed(records, "generic_event_4");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(GameFlowTest::Str(closed[0], "generic_string_0"), "AdRewardShown");
    // B was earned: C, untouched, is the next.
    EXPECT_EQ(GameFlowTest::Int(closed[0], "generic_int_1"), 0);
}

}  // namespace
