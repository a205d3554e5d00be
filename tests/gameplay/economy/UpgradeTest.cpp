/*
 * Checks the rules behind upgrades without any UI: how prices and values grow with the level, how
 * caps, decay and hints behave, and what is saved and reported when a level is bought. The price
 * tests work on plain definitions built by a helper and need no fixture. The remaining ones
 * register definitions with the UpgradeManager singleton under a name and read the results back
 * through it, the save data and the analytics journal. That journal is a single ordered list,
 * which lets one test prove the sequence of saving, announcing and reporting. Restart stands for a
 * new run of the game: definitions must be registered again, while levels come back from the save.
 */
#include "../ToolkitTestSupport.h"

#include "core/Zembra.h"
#include "gameplay/economy/UpgradeData.h"
#include "gameplay/economy/UpgradeManager.h"
#include "platform/device/Log.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ZBCore::Events::SubscriberId;
using ZBGameplay::UpgradeCost;
using ZBGameplay::UpgradeData;
using ZBGameplay::UpgradeManager;
using ZBGameplay::UpgradeValue;

constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();

// Selects which flags the helper sets. LINEAR is the absence of both, BOTH sets the two together
// to test which one wins, and MANUAL sets none because the list of prices decides.
enum class Curve { LINEAR, EXPONENTIAL, QUADRATIC, BOTH, MANUAL };

UpgradeData CostCurve(Curve curve, std::int64_t initial, float increase,
                      std::vector<float> manual = {}) {
    UpgradeCost cost;
    cost.exponential = curve == Curve::EXPONENTIAL || curve == Curve::BOTH;
    cost.quadratic = curve == Curve::QUADRATIC || curve == Curve::BOTH;
    cost.initialValue = initial;
    cost.increaseValue = increase;
    // A list with entries takes the place of the formula; an empty one leaves the formula in
    // force.
    cost.manualEntry = std::move(manual);
    UpgradeData data;
    data.SetUpgradeCostObject(cost);
    return data;
}

// ---- cost curves

struct CostCase {
    const char* name;
    UpgradeData data;
    std::vector<std::int64_t> costs;  // at levels 0, 1, 2, ...
};

void PrintTo(const CostCase& c, std::ostream* os) {
    *os << c.name;
}

class CostTable : public ::testing::TestWithParam<CostCase> {};

TEST_P(CostTable, GivesTheCurvesCostAtEachLevel) {
    const CostCase& c = GetParam();
    // Gathers the whole curve before comparing, so a failure prints every level side by side.
    std::vector<std::int64_t> costs;
    for (std::size_t level = 0; level < c.costs.size(); ++level)
        costs.push_back(c.data.GetCost(static_cast<std::int32_t>(level)));
    EXPECT_EQ(costs, c.costs);
}

// Linear adds the rounded step once per level: 2.5 becomes 2, giving 100, 102, 104. Exponential
// truncates: 100 * 1.5^3 = 337.5 becomes 337. Quadratic adds the step times the level squared: 10
// + 2 * 9 = 28 at level 3. The saturating cases matter because converting a float outside the
// int64 range is undefined in C++, and so is signed overflow, as in MAX - 1 plus 3.
INSTANTIATE_TEST_SUITE_P(
    Curves, CostTable,
    ::testing::Values(
        // The linear step rounds a half to the even neighbour.
        CostCase{"LinearHalfRoundsDown", CostCurve(Curve::LINEAR, 100, 2.5f), {100, 102, 104}},
        CostCase{"LinearHalfRoundsUp", CostCurve(Curve::LINEAR, 100, 3.5f), {100, 104, 108}},
        CostCase{"Exponential", CostCurve(Curve::EXPONENTIAL, 100, 1.5f), {100, 150, 225, 337}},
        CostCase{"Quadratic", CostCurve(Curve::QUADRATIC, 10, 2.0f), {10, 12, 18, 28}},
        CostCase{"ExponentialWinsOverQuadratic",
                 CostCurve(Curve::BOTH, 100, 1.5f),
                 {100, 150, 225, 337}},
        CostCase{"ManualListRepeatsItsLastEntry",
                 CostCurve(Curve::MANUAL, 0, 0.0f, {5.9f, 7.0f, 9.5f}),
                 {5, 7, 9, 9, 9}},
        CostCase{
            "ManualNegativeTruncatesTowardZero", CostCurve(Curve::MANUAL, 0, 0.0f, {-2.7f}), {-2}},
        // Beyond the int64 range: its nearest limit, never an undefined conversion.
        CostCase{"ExponentialPastTheTopSaturates",
                 CostCurve(Curve::EXPONENTIAL, std::int64_t{1} << 60, 100.0f),
                 {std::int64_t{1} << 60, MAX, MAX}},
        CostCase{"ManualHugeEntriesSaturate",
                 CostCurve(Curve::MANUAL, 0, 0.0f, {1e30f, -1e30f}),
                 {MAX, MIN}},
        CostCase{"ManualNotANumberIsZero", CostCurve(Curve::MANUAL, 0, 0.0f, {NAN}), {0}},
        CostCase{"LinearPastTheTopSaturates",
                 CostCurve(Curve::LINEAR, MAX - 1, 3.0f),
                 {MAX - 1, MAX, MAX}},
        CostCase{"LinearHugeStepSaturates", CostCurve(Curve::LINEAR, 0, 1e30f), {0, MAX}},
        CostCase{
            "QuadraticNegativeStepSaturates", CostCurve(Curve::QUADRATIC, 0, -1e30f), {0, MIN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpgradeCostTest, ExponentialCostIsWorkedOutInSinglePrecision) {
    // 1.1^7 in single precision times 1000 is 1948.7167..., in double 1948.7171: both
    // truncate to 1948, so check the float product directly at a level where they part.
    const UpgradeData data = CostCurve(Curve::EXPONENTIAL, 3, 1.1f);
    for (int level = 0; level < 40; ++level) {
        // Repeats the calculation in the same order, power first and then the product, with floats
        // throughout. At level 2 this is about 3.63, so the cost is 3. A double at either step
        // could land on the other side of a whole number.
        const float expected = powf(1.1f, static_cast<float>(level)) * 3.0f;
        EXPECT_EQ(data.GetCost(level), static_cast<std::int64_t>(expected)) << level;
    }
}

// ---- values, caps and decay

UpgradeData ValueCurve(float initial, float increase) {
    UpgradeValue value;
    value.initialValue = initial;
    value.increaseValue = increase;
    UpgradeData data;
    data.SetUpgradeValueObject(value);
    data.SetUpgradeCostObject(UpgradeCost{.initialValue = 10, .increaseValue = 1.0f});
    return data;
}

class UpgradeManagerTest : public ToolkitTest::ToolkitFixture {
protected:
    // Fetches the singleton on each call, so no test holds on to an instance across a Restart.
    UpgradeManager& Upgrades() { return *UpgradeManager::Instance(); }
    // Levels the upgrade `times` times.
    void Raise(const std::string& name, int times) {
        // Goes through the ordinary Upgrade call, so a visible cap stops the count early while an
        // internal one does not.
        for (int i = 0; i < times; ++i)
            Upgrades().Upgrade(name);
    }
};

TEST_F(UpgradeManagerTest, AnInternalCapHoldsTheValueButNotTheShownValue) {
    UpgradeData data = ValueCurve(1.0f, 0.5f);
    data.SetUpgradeLevelCapObject({.isCapped = true, .cappedInternal = true, .maxLevel = 3});
    Upgrades().Register("speed", data);
    std::vector<float> values;
    std::vector<std::string> shown;
    // The cap at 3 freezes the real value at 1 + 3 * 0.5 = 2.5, while the formatted one carries on
    // to 1 + 5 * 0.5 = 3.5. A caller that needs the effective number must not read it from the
    // text.
    for (int level = 0; level <= 5; ++level) {
        values.push_back(Upgrades().GetValue("speed", level));
        shown.push_back(Upgrades().GetValueFormatted("speed", level));
    }
    EXPECT_THAT(values, ElementsAre(1.0f, 1.5f, 2.0f, 2.5f, 2.5f, 2.5f));
    EXPECT_THAT(shown, ElementsAre("1s", "1.5s", "2s", "2.5s", "3s", "3.5s"));
    Raise("speed", 6);
    EXPECT_EQ(Upgrades().GetLevel("speed"), 6);
    // An internal cap limits the value alone: the level passes 3 and the upgrade never counts as
    // capped.
    EXPECT_FALSE(Upgrades().IsAtLevelCap("speed"));
}

TEST_F(UpgradeManagerTest, AVisibleCapStopsUpgradesThere) {
    UpgradeData data = ValueCurve(1.0f, 1.0f);
    data.SetUpgradeLevelCapObject({.isCapped = true, .cappedInternal = false, .maxLevel = 2});
    Upgrades().Register("grip", data);
    Raise("grip", 2);
    ASSERT_TRUE(Upgrades().IsAtLevelCap("grip"));
    // Drops the reports of the two real upgrades, so that anything left afterwards comes from the
    // refused one.
    analytics.journal.clear();
    Upgrades().Upgrade("grip", true);  // a video past the cap
    EXPECT_EQ(Upgrades().GetLevel("grip"), 2);
    // The saved level is checked as well as the live one, since a refused upgrade must not write
    // either.
    EXPECT_EQ(Zembra::GetInt("upgrade_manager_upgrade", -1, "grip"), 2);
    EXPECT_TRUE(analytics.journal.empty());
}

TEST_F(UpgradeManagerTest, DecayAccumulatesWhileTheValueStaysAboveTheMinimum) {
    UpgradeData data = ValueCurve(2.0f, 0.0f);
    data.SetDecaySettings(ZBGameplay::UpgradeDecayData{
        .minValue = 1.0f, .maxValue = 5.0f, .enabled = true, .decay = 0.5f});
    Upgrades().Register("fuel", data);
    std::vector<float> decays;
    // The first two calls see 2.0 and 1.5, both above the minimum of 1.0, and each adds 0.5 of
    // decay. The third sees exactly 1.0, which is not above it, so the total stays at 1.0.
    for (int i = 0; i < 3; ++i) {
        Upgrades().TryDecay("fuel");
        decays.push_back(Zembra::GetFloat("upgrade_decay", -1.0f, "fuel"));
    }
    EXPECT_THAT(decays, ElementsAre(0.5f, 1.0f, 1.0f));
    // The accumulated decay is subtracted from the curve: 2.0 - 1.0.
    EXPECT_EQ(Upgrades().GetValue("fuel"), 1.0f);
    // Flushed at once: a run killed now keeps it.
    Platform::Prefs::Reset();
    // A new manager over the same buckets has no memory of this run, so it can find the decay only
    // if TryDecay wrote it out.
    ZBCore::SaveData::SaveDataManager fresh;
    fresh.Initialise(&m_buckets);
    EXPECT_EQ(fresh.GetFloat("upgrade_decay", "fuel", -1.0f), 1.0f);
}

TEST_F(UpgradeManagerTest, UpgradeSavesAnnouncesAndReportsInOrder) {
    // The last argument is the starting level, so the first upgrade leads to level 3.
    Upgrades().Register("Car.Speed", CostCurve(Curve::LINEAR, 100, 10.0f), 2);
    // The handler reads the level back from the save data. Finding the new number there shows that
    // saving happens before the announcement.
    UpgradeManager::UpgradeUpgraded.Subscribe(
        SubscriberId::Key(this), [this](const std::string& n) {
            analytics.journal.push_back(
                "UpgradeUpgraded " + n + " saved " +
                std::to_string(Zembra::GetInt("upgrade_manager_upgrade", -1, n)));
        });
    // The reported cost is the price just paid, while the reported level is the new one: 100 + 2 *
    // 10 = 120 goes with level 3, then 130 with level 4. Names are lower-cased for analytics, and
    // the event also turns the dot into an underscore. Only the video purchase adds a
    // player_interaction record.
    Upgrades().Upgrade("Car.Speed");
    Upgrades().Upgrade("Car.Speed", true);
    EXPECT_THAT(
        analytics.journal,
        ElementsAre("UpgradeUpgraded Car.Speed saved 3", "record progression car.speed,free,3",
                    "event upgrade_pressed upgrade_id=car_speed,upgrade_cost=120,upgrade_level=3,"
                    "reward_used=false",
                    "UpgradeUpgraded Car.Speed saved 4", "record progression car.speed,reward,4",
                    "record player_interaction car.speed,ACCEPT,0",
                    "event upgrade_pressed upgrade_id=car_speed,upgrade_cost=130,upgrade_level=4,"
                    "reward_used=true"));
    EXPECT_EQ(Upgrades().GetLastUpgradeType(), "Car.Speed");
    // The remembered upgrade is cleared only when the name matches, so a video for another upgrade
    // leaves it alone.
    Upgrades().LastUpgradePurchasedForVideo("other");
    EXPECT_EQ(Upgrades().GetLastUpgradeType(), "Car.Speed");
    Upgrades().LastUpgradePurchasedForVideo("Car.Speed");
    EXPECT_EQ(Upgrades().GetLastUpgradeType(), "");

    Restart();
    Upgrades().Register("Car.Speed", CostCurve(Curve::LINEAR, 100, 10.0f), 2);
    // The saved level of 4 wins over the starting level of 2 passed to Register, and the price
    // follows it: 100 + 4 * 10 = 140.
    EXPECT_EQ(Upgrades().GetLevel("Car.Speed"), 4);
    EXPECT_EQ(Upgrades().GetCost("Car.Speed"), 140);
    EXPECT_EQ(Upgrades().GetCost("Car.Speed", 0), 100);
}

TEST_F(UpgradeManagerTest, UnknownNamesAndSecondRegistrationsChangeNothing) {
    Platform::LogCapture log;
    Upgrades().Register("speed", CostCurve(Curve::LINEAR, 5, 1.0f));
    // The first definition stays, so the price remains 5. Replacing one on purpose is the job of
    // UpdateUpgrade.
    Upgrades().Register("speed", CostCurve(Curve::LINEAR, 999, 1.0f));
    EXPECT_EQ(Upgrades().GetCost("speed"), 5);

    Upgrades().Upgrade("nitro");
    Upgrades().TryDecay("nitro");
    Upgrades().SetUpgradeHintActive("nitro", true);
    // Queries for a name that was not registered return neutral values, so a caller gets 0, an
    // empty text or false and has to use IsRegistered to tell the difference.
    EXPECT_EQ(Upgrades().GetLevel("nitro"), 0);
    EXPECT_EQ(Upgrades().GetCost("nitro"), 0);
    EXPECT_EQ(Upgrades().GetValue("nitro"), 0.0f);
    EXPECT_EQ(Upgrades().GetCostFormatted("nitro"), "");
    EXPECT_EQ(Upgrades().GetName("nitro"), "");
    EXPECT_FALSE(Upgrades().IsAtLevelCap("nitro"));
    EXPECT_FALSE(Upgrades().AreAllHintsActive());  // speed's hint is off
    EXPECT_FALSE(Upgrades().IsRegistered("nitro"));
    EXPECT_TRUE(analytics.journal.empty());
    // The default of -1 coming back shows that the failed upgrade left no entry in the save data.
    EXPECT_EQ(Zembra::GetInt("upgrade_manager_upgrade", -1, "nitro"), -1);
    int errors = 0;
    for (const auto& line : log.Lines())
        errors += line.message.find("nitro") != std::string::npos ? 1 : 0;
    // A lower bound and not an exact number, so further messages about the name do not break the
    // test.
    EXPECT_GE(errors, 4);
}

TEST_F(UpgradeManagerTest, HintsAreAllActiveOnlyWhenEveryOneIs) {
    // With nothing registered the answer is true, so a caller must not take it as proof that a
    // hint exists.
    EXPECT_TRUE(Upgrades().AreAllHintsActive());
    Upgrades().Register("a", UpgradeData{});
    Upgrades().Register("b", UpgradeData{});
    Upgrades().SetUpgradeHintActive("a", true);
    EXPECT_FALSE(Upgrades().AreAllHintsActive());
    Upgrades().SetUpgradeHintActive("b", true);
    EXPECT_TRUE(Upgrades().AreAllHintsActive());
}

TEST_F(UpgradeManagerTest, TextsFollowTheDefinitionsFormats) {
    UpgradeData data = CostCurve(Curve::LINEAR, 1250, 1000.0f);
    data.SetUpgradeValueObject({.initialValue = 1.5f, .increaseValue = 0.25f});
    data.SetName("Engine");
    Upgrades().Register("engine", data);
    EXPECT_EQ(Upgrades().GetCostFormatted("engine"), "$1,250");
    // The second argument is a level: 1250 + 1000 * 1000 = 1,001,250.
    EXPECT_EQ(Upgrades().GetCostFormatted("engine", 1000), "$1,001,250");
    // A number format given here replaces the grouped one, so 1250 is padded to five digits and
    // loses its comma.
    EXPECT_EQ(Upgrades().GetCostFormatted("engine", 0, "00000"), "$01250");
    EXPECT_EQ(Upgrades().GetValueFormatted("engine"), "1.5s");
    EXPECT_EQ(Upgrades().GetValueFormatted("engine", 1), "1.75s");
    EXPECT_EQ(Upgrades().GetName("engine"), "Engine");

    data.SetCostFormatString("{0} coins {1}");  // not a format for one argument
    Upgrades().Register("broken", data);
    // The placeholder without an argument stays in the text as written, so a bad format gives odd
    // output but no failure.
    EXPECT_EQ(Upgrades().GetCostFormatted("broken"), "1,250 coins {1}");
}

TEST_F(UpgradeManagerTest, SettingsEntriesBecomeDefinitionsAndReplaceThemKeepingTheLevel) {
    UpgradeManager::UpgradeSettings entry;
    entry.upgradeName = "Income";
    entry.costFormat = "{0}c";
    entry.benefitFormat = "+{0}";
    entry.order = 3;
    entry.freeUpgradeAfterUpgrading = true;
    // The cost, value and cap sections are held by pointer and start out empty, so a settings
    // entry can omit any it does not need.
    entry.cost = std::make_unique<UpgradeManager::UpgradeSettings::Cost>();
    entry.cost->exponential = true;
    entry.cost->initialValue = 100;
    entry.cost->increaseValue = 1.5f;
    entry.cost->videoRewardAdLocation = "upgrade_video";
    entry.cost->freeUpgradeAfterUpgradingChance = 40;
    entry.value = std::make_unique<UpgradeManager::UpgradeSettings::Value>();
    entry.value->initialValue = 10.0f;
    entry.value->increaseValue = 2.0f;
    Upgrades().Register("income", entry);
    Raise("income", 2);

    // Two levels up, the price is 100 * 1.5^2 = 225 and the value is 10 + 2 * 2 = 14.
    EXPECT_EQ(Upgrades().GetCostFormatted("income"), "225c");
    EXPECT_EQ(Upgrades().GetValueFormatted("income"), "+14");
    EXPECT_EQ(Upgrades().GetName("income"), "Income");
    EXPECT_EQ(Upgrades().GetOrder("income"), 3);
    EXPECT_EQ(Upgrades().GetCostAdLocation("income"), "upgrade_video");
    EXPECT_EQ(Upgrades().GetFreeUpgradeAfterUpgradingChance("income"), 40);
    EXPECT_TRUE(Upgrades().GetFreeUpgradeAfterUpgrading("income"));
    // Thresholds left out of the entry come back as -1, which for the offer target means that no
    // video is offered for unaffordable starts.
    EXPECT_EQ(Upgrades().GetCantAffordVideoRewardTarget("income"), -1);
    EXPECT_EQ(Upgrades().GetAttemptsWhilstAvailableBeforeUpgradeHint("income"), -1);
    EXPECT_FALSE(Upgrades().IsAtLevelCap("income"));  // no cap section: uncapped

    entry.cost->exponential = false;
    entry.levelCapSettings = std::make_unique<UpgradeManager::UpgradeSettings::LevelCapSettings>();
    entry.levelCapSettings->isCapped = true;
    entry.levelCapSettings->maxLevel = 2;
    // Swaps the definition but keeps the level of 2. The price becomes 100 + 2 * 2 = 104, and the
    // new cap of 2 applies immediately.
    Upgrades().UpdateUpgrade("income", entry);
    EXPECT_EQ(Upgrades().GetLevel("income"), 2);
    EXPECT_EQ(Upgrades().GetCostFormatted("income"), "104c");  // linear: 1.5 rounds to 2
    EXPECT_TRUE(Upgrades().IsAtLevelCap("income"));
}

TEST_F(UpgradeManagerTest, ConfigureRaisesConfigured) {
    int configured = 0;
    // Subscribed before Configure is called, because the event is raised during that call.
    UpgradeManager::Configured.Subscribe(SubscriberId::Key(this), [&configured] { ++configured; });
    Upgrades().Configure(true);
    EXPECT_TRUE(Upgrades().Localised());
    EXPECT_TRUE(Upgrades().initialised());
    EXPECT_EQ(configured, 1);
}

}  // namespace
