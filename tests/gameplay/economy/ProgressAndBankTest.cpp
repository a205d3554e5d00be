/*
 * Tests two saved singletons: a level and stage counter, and a soft-currency balance. Results are
 * compared with what lands in the save under fixed keys and with one shared journal,
 * analytics.journal. Event handlers add their own lines to that journal beside the analytics
 * lines, so the order of saving, reporting and raising events shows as the order of its entries.
 * Bank tests mostly start from BankWith(), which clears the journal once the balance is set.
 */
#include "../ToolkitTestSupport.h"

#include "core/Zembra.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/SimpleBank.h"

#include <gmock/gmock.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBCore::Events::SubscriberId;
using ZBGameplay::GameProgressManager;
using ZBGameplay::SimpleBank;

constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();

// ---- level and stage progress

class GameProgressTest : public ToolkitTest::ToolkitFixture {
protected:
    GameProgressManager& Progress() { return *GameProgressManager::Instance(); }
    bool BucketChanged() const {
        return m_save->GetBucketForStoreKey(ToolkitTest::ToolkitBucket::STORE_KEY)
            ->NeedsSaveToDisk();
    }
};

TEST_F(GameProgressTest, AFirstRunStartsAtLevelZeroStageZero) {
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 0);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
}

TEST_F(GameProgressTest, ThreeStagesCompleteTheLevelSavingBeforeReportingTheStageJustFinished) {
    // The handler reads both keys back while the event is being raised, so its line shows what was
    // saved by then. The default -1 would show up for a key not yet written.
    GameProgressManager::LevelCompleted.Subscribe(SubscriberId::Key(this), [this] {
        analytics.journal.push_back(
            "LevelCompleted saved " + std::to_string(Zembra::GetInt("progress_manager_level", -1)) +
            "/" + std::to_string(Zembra::GetInt("progress_manager_stage", -1)));
    });
    std::vector<bool> results;
    for (int i = 0; i < 3; ++i)
        results.push_back(Progress().CompleteStage(3));

    EXPECT_THAT(results, ElementsAre(false, false, true));
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    // On the third call the event finds 1/0 already saved, yet the analytics lines after it still
    // say 0,2. The level and stage to report must therefore be kept from before the advance;
    // reading them afterwards would report 1,0.
    EXPECT_THAT(
        analytics.journal,
        ElementsAre("progression 0,0,COMPLETE,-1", "record game_level_progress 0,0,complete",
                    "progression 0,1,COMPLETE,-1", "record game_level_progress 0,1,complete",
                    "LevelCompleted saved 1/0", "progression 0,2,COMPLETE,-1",
                    "record game_level_progress 0,2,complete"));

    Restart();
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
}

struct CompleteCase {
    const char* name;
    int overrideStage;  // -1: none
    int levelSize;
    int calls;
    std::vector<bool> results;
    int level;
    int stage;
};

void PrintTo(const CompleteCase& c, std::ostream* os) {
    *os << c.name;
}

class CompleteStageTable : public GameProgressTest,
                           public ::testing::WithParamInterface<CompleteCase> {};

TEST_P(CompleteStageTable, AdvancesAsTheLevelSizeSays) {
    const CompleteCase& c = GetParam();
    if (c.overrideStage >= 0) Progress().OverrideStage(c.overrideStage);
    std::vector<bool> results;
    // Size 1 is passed by leaving the argument out, which checks that the default is one stage per
    // level.
    for (int i = 0; i < c.calls; ++i)
        results.push_back(c.levelSize == 1 ? Progress().CompleteStage()
                                           : Progress().CompleteStage(c.levelSize, 7));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(Progress().level(), c.level);
    EXPECT_EQ(Progress().stage(), c.stage);
    // Level falls back to 0 because some rows complete no level, so they pass whether or not that
    // key was written. Stage falls back to -1, so a missing stage key fails.
    EXPECT_EQ(Zembra::GetInt("progress_manager_level", 0), c.level);
    EXPECT_EQ(Zembra::GetInt("progress_manager_stage", -1), c.stage);
}

// With size 3 and stage 5, one more stage gives 6, so the level completes: reaching or passing the
// size counts, not just equalling it. Sizes 0 and -4 mean a level without an end. A bare "at least
// the size" comparison would complete at once for them, so they need their own check.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteStageTable,
    ::testing::Values(
        CompleteCase{"DefaultSizeCompletesEveryCall", -1, 1, 3, {true, true, true}, 3, 0},
        CompleteCase{"SizeZeroNeverCompletes", -1, 0, 3, {false, false, false}, 0, 3},
        CompleteCase{"NegativeSizeNeverCompletes", -1, -4, 2, {false, false}, 0, 2},
        CompleteCase{"StageAlreadyPastTheSizeCompletesNext", 5, 3, 1, {true}, 1, 0},
        CompleteCase{"SizeTwo", -1, 2, 4, {false, true, false, true}, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameProgressTest, DefaultCompletionReportsScoreMinusOne) {
    Progress().CompleteStage();
    EXPECT_THAT(analytics.Lines("progression"), ElementsAre("progression 0,0,COMPLETE,-1"));
}

TEST_F(GameProgressTest, StartAndFailReportTheCurrentStageAndChangeNothing) {
    Progress().OverrideLevel(4);
    Progress().OverrideStage(2);
    // Flushing here clears the change mark left by the two overrides, so a mark found later can
    // only come from StartStage() or FailStage().
    m_save->SaveToDisk();
    ASSERT_FALSE(BucketChanged());

    Progress().StartStage();
    Progress().FailStage(12);
    Progress().FailStage();

    EXPECT_FALSE(BucketChanged());
    EXPECT_EQ(Progress().level(), 4);
    EXPECT_EQ(Progress().stage(), 2);
    EXPECT_THAT(analytics.journal,
                ElementsAre("progression 4,2,START,0", "record game_level_progress 4,2,start",
                            "progression 4,2,FAIL,12", "record game_level_progress 4,2,fail",
                            "progression 4,2,FAIL,-1", "record game_level_progress 4,2,fail"));
}

TEST_F(GameProgressTest, AStageCountAtTheTopOfTheRangeStaysThere) {
    // Size 0 completes no level, so the call would have to count one past the largest 32-bit
    // value. The stage is held at the limit instead of wrapping to a negative number.
    Progress().OverrideStage(std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(Progress().CompleteStage(0));
    EXPECT_EQ(Progress().stage(), std::numeric_limits<std::int32_t>::max());
}

// ---- soft-currency bank

class SimpleBankTest : public ToolkitTest::ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        // Subscribed before the first Bank() call, because the bank announces its balance when it
        // starts and the first-run test expects to hear it.
        SimpleBank::MoneyValueChanged.Subscribe(SubscriberId::Key(this), [this](std::int64_t m) {
            analytics.journal.push_back("MoneyValueChanged " + std::to_string(m));
        });
        // When a record comes, what the save held by then.
        analytics.onNote = [this](const std::string& line) {
            // Only lines that begin with "record " are handled. The hook runs before the line
            // itself enters the journal, which is why each "saved" entry stands just ahead of its
            // record.
            if (line.rfind("record ", 0) != 0) return;
            analytics.journal.push_back("saved " +
                                        std::to_string(Zembra::GetLong("simple_bank_money", -1)));
        };
    }
    SimpleBank& Bank() { return *SimpleBank::Instance(); }
    // The bank with that balance and an empty journal.
    SimpleBank& BankWith(std::int64_t money) {
        // Adds to the balance rather than setting it, so the result equals money only while the
        // bank is at zero. Passing no context keeps the payment out of analytics, and the clear
        // drops the remaining event line.
        Bank().AddMoney(money, std::nullopt);
        analytics.journal.clear();
        return Bank();
    }
};

TEST_F(SimpleBankTest, AFirstRunStartsAtZeroAndAnnouncesIt) {
    EXPECT_EQ(Bank().Money(), 0);
    EXPECT_THAT(analytics.journal, ElementsAre("MoneyValueChanged 0"));
}

TEST_F(SimpleBankTest, PaymentsSaveBeforeTheirRecordAndPurchasesRecordBeforeTheSave) {
    BankWith(100).AddMoney(10, "level_complete");
    EXPECT_TRUE(Bank().Purchase(30));
    // The payment's record finds the new balance, 110, already saved. The purchase's record
    // reports 80 while the save still holds 110, so that save comes later; the last check shows it
    // did arrive.
    EXPECT_THAT(
        analytics.journal,
        ElementsAre("saved 110", "record currency_transaction soft_currency 10,110,level_complete",
                    "MoneyValueChanged 110", "saved 110",
                    "record currency_transaction soft_currency -30,80,purchase",
                    "MoneyValueChanged 80"));
    EXPECT_EQ(Zembra::GetLong("simple_bank_money", -1), 80);
}

struct PurchaseCase {
    const char* name;
    std::int64_t balance;
    std::int64_t cost;
    bool paid;
    std::int64_t after;
};

void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.name;
}

class PurchaseTable : public SimpleBankTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PurchaseTable, TakesOnlyWhatTheBalanceCovers) {
    const PurchaseCase& c = GetParam();
    BankWith(c.balance);
    // BankWith() leaves unsaved changes behind. They are flushed here so that a refused purchase
    // can be shown to have changed nothing.
    m_save->SaveToDisk();
    EXPECT_EQ(Bank().Purchase(c.cost), c.paid);
    EXPECT_EQ(Bank().Money(), c.after);
    EXPECT_EQ(Zembra::GetLong("simple_bank_money", -1), c.after);
    if (!c.paid) {
        // No record, no save, no event.
        EXPECT_THAT(analytics.journal, IsEmpty());
        EXPECT_FALSE(
            m_save->GetBucketForStoreKey(ToolkitTest::ToolkitBucket::STORE_KEY)->NeedsSaveToDisk());
    }
}

// A purchase needs a cost of at least 0 as well as a balance that covers it. Without the first
// rule 100 >= -5 would hold and paying would raise the balance to 105; with MIN the subtraction
// from 0 would not even fit in 64 bits. A free purchase still fails at -20, since -20 is less than
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PurchaseTable,
    ::testing::Values(PurchaseCase{"ExactlyTheBalance", 100, 100, true, 0},
                      PurchaseCase{"OneMoreThanTheBalance", 100, 101, false, 100},
                      PurchaseCase{"Free", 100, 0, true, 100},
                      PurchaseCase{"NegativeCostRefused", 100, -5, false, 100},
                      PurchaseCase{"MostNegativeCostRefused", 0, MIN, false, 0},
                      PurchaseCase{"FromANegativeBalance", -20, 0, false, -20}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddCase {
    const char* name;
    std::int64_t money;
    std::optional<std::string> context;
    bool useDefaultContext;
    std::vector<std::string> records;
};

void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

class AddMoneyTable : public SimpleBankTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddMoneyTable, AlwaysSavesAndAnnouncesButRecordsOnlyPaymentsInWithAContext) {
    const AddCase& c = GetParam();
    BankWith(50);
    if (c.useDefaultContext) {
        Bank().AddMoney(c.money);
    } else {
        Bank().AddMoney(c.money, c.context);
    }
    EXPECT_EQ(Zembra::GetLong("simple_bank_money", -1), 50 + c.money);
    EXPECT_EQ(analytics.Lines("record"), c.records);
    EXPECT_THAT(analytics.Lines("MoneyValueChanged"),
                ElementsAre("MoneyValueChanged " + std::to_string(50 + c.money)));
}

// A record needs a positive amount and a context. An empty string still counts as a context and
// leaves the record ending in a comma, while std::nullopt suppresses it. Leaving the argument out
// gives "none".
INSTANTIATE_TEST_SUITE_P(
    Cases, AddMoneyTable,
    ::testing::Values(
        AddCase{"Zero", 0, "ctx", false, {}}, AddCase{"Negative", -5, "ctx", false, {}},
        AddCase{"NoContext", 10, std::nullopt, false, {}},
        AddCase{"DefaultContext",
                10,
                std::nullopt,
                true,
                {"record currency_transaction soft_currency 10,60,none"}},
        AddCase{
            "EmptyContext", 10, "", false, {"record currency_transaction soft_currency 10,60,"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimpleBankTest, OverrideRecordsTheNewBalance) {
    // An override puts the new balance in both number positions of the record, not the difference
    // of -73, and it records before it saves, as the 70 shows.
    BankWith(70).OverrideMoney(-3);
    EXPECT_THAT(analytics.journal,
                ElementsAre("saved 70", "record currency_transaction soft_currency -3,-3,override",
                            "MoneyValueChanged -3"));
    EXPECT_TRUE(Bank().CanAfford(-3));
    EXPECT_FALSE(Bank().CanAfford(-2));
}

TEST_F(SimpleBankTest, TheBalanceStopsAtTheInt64Limits) {
    // MAX - 5 plus 10 would overflow, so the sum is held at MAX, and adding MAX again leaves it
    // there. The lower end mirrors this: MIN + 1 minus 10 is held at MIN.
    Bank().OverrideMoney(MAX - 5);
    Bank().AddMoney(10);
    EXPECT_EQ(Bank().Money(), MAX);
    Bank().AddMoney(MAX);
    EXPECT_EQ(Bank().Money(), MAX);
    Bank().OverrideMoney(MIN + 1);
    Bank().AddMoney(-10);
    EXPECT_EQ(Bank().Money(), MIN);
    EXPECT_EQ(Zembra::GetLong("simple_bank_money", 0), MIN);
}

TEST_F(SimpleBankTest, TheBalanceSurvivesARestart) {
    // The amount is too large for 32 bits, so a value cut down between saving and loading would
    // not match.
    Bank().AddMoney(1234567890123);
    Restart();
    EXPECT_EQ(Bank().Money(), 1234567890123);
}

}  // namespace
