/*
 * Tests 64-bit and boolean preferences, named resource counters, experience levels and the widgets
 * that show them. Resources are kept as decimal text in the device preferences and become usable
 * through RegisterResource(), which reads the stored text; experience keeps its level and points
 * through Zembra. The widgets that need fields are wired while their object is inactive and then
 * activated, so they start with those fields in place. After that Step() moves the shown value one
 * stage towards its target, which lets the tests check the easing without waiting for frames.
 */
#include "../GameplayTestSupport.h"
#include "../ToolkitTestSupport.h"

#include "core/Zembra.h"
#include "gameplay/economy/Experience.h"
#include "gameplay/economy/ExperienceManager.h"
#include "gameplay/economy/ExperienceWidget.h"
#include "gameplay/economy/PlayerPrefsExtension.h"
#include "gameplay/economy/ResourcesManager.h"
#include "gameplay/economy/ResourcesWidget.h"
#include "platform/device/Log.h"
#include "platform/device/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ZBCore::Events::SubscriberId;
using ZBGameplay::ExpData;
using ZBGameplay::Experience;
using ZBGameplay::ExperienceManager;
using ZBGameplay::ExperienceWidget;
using ZBGameplay::PlayerPrefsExtension;
using ZBGameplay::ResourcesManager;
using ZBGameplay::ResourcesWidget;

constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();

// ---- 64-bit and boolean preferences

struct StoredLongCase {
    const char* name;
    std::optional<std::string> stored;  // none: nothing stored
    std::int64_t value;                 // read with default 99
};

void PrintTo(const StoredLongCase& c, std::ostream* os) {
    *os << c.name;
}

class StoredLongTable : public ToolkitTest::ToolkitFixture,
                        public ::testing::WithParamInterface<StoredLongCase> {};

// The fallback of 99 is used only when the key is missing or empty. Text that is present but
// cannot be read as a 64-bit number gives 0 instead, so a damaged value does not turn into the
// caller's default.
TEST_P(StoredLongTable, ReadsTheDecimalTextOrFallsBack) {
    const StoredLongCase& c = GetParam();
    if (c.stored) Platform::Prefs::SetString("key", *c.stored);
    EXPECT_EQ(PlayerPrefsExtension::GetLong("key", 99), c.value);
}

// Spaces around the number and a single sign are accepted. One more than MAX gives 0 and is not
// held at MAX, and a number followed by other text is refused as a whole rather than read up to
// that text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredLongTable,
    ::testing::Values(StoredLongCase{"Missing", std::nullopt, 99}, StoredLongCase{"Empty", "", 99},
                      StoredLongCase{"NotANumber", "abc", 0}, StoredLongCase{"Plain", "42", 42},
                      StoredLongCase{"Spaces", " -17 ", -17}, StoredLongCase{"Plus", "+8", 8},
                      StoredLongCase{"Largest", "9223372036854775807", MAX},
                      StoredLongCase{"Smallest", "-9223372036854775808", MIN},
                      StoredLongCase{"TooLarge", "9223372036854775808", 0},
                      StoredLongCase{"TrailingText", "12abc", 0},
                      StoredLongCase{"Fraction", "1.5", 0}, StoredLongCase{"SignsOnly", "+-3", 0}),
    [](const auto& info) { return std::string(info.param.name); });

class PlayerPrefsExtensionTest : public ToolkitTest::ToolkitFixture {};

TEST_F(PlayerPrefsExtensionTest, LongsAndBoolsRoundTripThroughThePreferencesStore) {
    PlayerPrefsExtension::SetLong("big", MIN);
    EXPECT_EQ(Platform::Prefs::GetString("big"), "-9223372036854775808");
    EXPECT_EQ(PlayerPrefsExtension::GetLong("big", 0), MIN);
    PlayerPrefsExtension::SetBool("flag", true);
    EXPECT_EQ(Platform::Prefs::GetInt("flag", -1), 1);
    EXPECT_TRUE(PlayerPrefsExtension::GetBool("flag", false));
    EXPECT_TRUE(PlayerPrefsExtension::GetBool("missing", true));
    // A stored 2 reads as false even with a default of true: the value is not simply tested for
    // being nonzero, and the default serves a missing key only.
    Platform::Prefs::SetInt("flag", 2);
    EXPECT_FALSE(PlayerPrefsExtension::GetBool("flag", true));
}

// ---- resources

class ResourcesTest : public ToolkitTest::ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        ResourcesManager::ResourceValueChanged.Subscribe(
            SubscriberId::Key(this), [this](const std::string& id, std::int64_t value) {
                events.push_back(id + "=" + std::to_string(value));
            });
    }
    ResourcesManager& Resources() { return *ResourcesManager::Instance(); }
    std::vector<std::string> events;
};

TEST_F(ResourcesTest, RegistrationReadsTheStoredTextAndAnnouncesIt) {
    // The text must be in the store before RegisterResource(), since that is when it is read. Text
    // that is no number and a key that is absent both load as 0, and both are still announced.
    Platform::Prefs::SetString("Resource_gems", "1234567890123");
    Platform::Prefs::SetString("Resource_fuel", "lots");
    Resources().RegisterResource("gems");
    Resources().RegisterResource("fuel");
    Resources().RegisterResource("tickets");
    EXPECT_EQ(Resources().GetResource("gems"), 1234567890123);
    EXPECT_EQ(Resources().GetResource("fuel"), 0);
    EXPECT_EQ(Resources().GetResource("tickets"), 0);
    EXPECT_THAT(events, ElementsAre("gems=1234567890123", "fuel=0", "tickets=0"));
}

TEST_F(ResourcesTest, ChangesAreStoredUnderTheResourceKeyAndSurviveARestart) {
    Resources().RegisterResource("gems");
    Resources().Add("gems", 30);
    EXPECT_TRUE(Resources().Purchase("gems", 30));
    EXPECT_EQ(Resources().GetResource("gems"), 0);
    EXPECT_FALSE(Resources().Purchase("gems", 1));
    Resources().OverrideValue("gems", 77);
    EXPECT_TRUE(Resources().CanAfford("gems", 77));
    EXPECT_FALSE(Resources().CanAfford("gems", 78));
    EXPECT_EQ(Platform::Prefs::GetString("Resource_gems"), "77");
    EXPECT_THAT(events, ElementsAre("gems=0", "gems=30", "gems=0", "gems=77"));

    Restart();
    // The id is registered again because the restarted manager reads a stored value on
    // registration.
    Resources().RegisterResource("gems");
    EXPECT_EQ(Resources().GetResource("gems"), 77);
}

TEST_F(ResourcesTest, ANegativeCostIsRefusedAndValuesStopAtTheLimits) {
    Resources().RegisterResource("gems");
    Resources().OverrideValue("gems", 10);
    EXPECT_FALSE(Resources().Purchase("gems", -5));
    // MIN cannot be negated, and 10 minus MIN does not fit in 64 bits, so a negative cost has to
    // be refused before any arithmetic.
    EXPECT_FALSE(Resources().Purchase("gems", MIN));
    EXPECT_EQ(Resources().GetResource("gems"), 10);
    // 10 plus MAX would overflow, so the value is held at MAX. Further down, MIN + 3 minus 10 is
    // held at MIN in the same way.
    Resources().Add("gems", MAX);
    EXPECT_EQ(Resources().GetResource("gems"), MAX);
    Resources().OverrideValue("gems", MIN + 3);
    Resources().Add("gems", -10);
    EXPECT_EQ(Resources().GetResource("gems"), MIN);
    EXPECT_EQ(Platform::Prefs::GetString("Resource_gems"), std::to_string(MIN));
}

TEST_F(ResourcesTest, UnknownIdsAndSecondRegistrationsChangeNothing) {
    Platform::LogCapture log;
    Resources().RegisterResource("gems");
    Resources().Add("gems", 5);
    Resources().RegisterResource("gems");  // would read the store again and announce
    EXPECT_EQ(Resources().GetResource("gems"), 5);
    events.clear();

    Resources().Add("coins", 5);
    Resources().OverrideValue("coins", 5);
    // Cost 0 is refused although an unknown id reads as 0: being registered is checked apart from
    // the amount.
    EXPECT_FALSE(Resources().Purchase("coins", 0));
    EXPECT_FALSE(Resources().CanAfford("coins", 0));
    EXPECT_EQ(Resources().GetResource("coins"), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Platform::Prefs::HasKey("Resource_coins"));
    EXPECT_TRUE(log.Contains("\"coins\""));
    EXPECT_TRUE(log.Contains("already registered"));
}

TEST_F(ResourcesTest, TheWidgetCountsTowardTheNewValueStepByStep) {
    Resources().RegisterResource("gems");
    Engine::GameObject* object = Engine::GameObject::Create("Gems");
    object->SetActive(false);
    auto* text = Engine::GameObject::Create("Label", object)->AddComponent<Engine::UI::Text>();
    auto* widget = object->AddComponent<ResourcesWidget>();
    ASSERT_TRUE(
        GameplayTest::SetFields(*widget,
                                R"({"m_resource": "gems", "m_currentValue": {"ref": "Gems/Label"},
                                            "m_resourcePrefix": "x", "m_resourceSuffix": " gems"})",
                                {object}));
    object->SetActive(true);
    EXPECT_EQ(text->text(), "x0 gems");

    Resources().Add("gems", 10);
    std::vector<std::int64_t> shown;
    for (int i = 0; i < 9; ++i) {
        widget->Step();
        shown.push_back(widget->shownValue());
    }
    // The steps fit a quarter of the remaining gap, rounded down but at least 1: a gap of 10 moves
    // 2, a gap of 8 moves 2, a gap of 6 moves 1. Without that least step a gap below 4 would round
    // to 0 and never close. The ninth step finds no gap and stays at 10.
    EXPECT_THAT(shown, ElementsAre(2, 4, 5, 6, 7, 8, 9, 10, 10));
    EXPECT_EQ(text->text(), "x10 gems");

    // Down again, and with digit grouping.
    widget->SetValue(12'345, false);
    EXPECT_EQ(text->text(), "x12,345 gems");
    // Without the second argument the value becomes a target for Step() to approach, where false
    // shows it at once. The gap is -4, a quarter of it is -1, and 12,345 becomes 12,344.
    widget->SetValue(12'341);
    widget->Step();
    EXPECT_EQ(widget->shownValue(), 12'344);

    // The routine runs it every m_valueDelay of game time.
    widget->SetValue(0, false);
    widget->SetValue(10);
    // No Step() is called by hand here, so the value can reach 10 only through the widget's own
    // routine.
    RunUntil([widget] { return widget->shownValue() == 10; }, 100);
    EXPECT_EQ(widget->shownValue(), 10);
}

TEST_F(ResourcesTest, TheWidgetCopesWithTheWidestGap) {
    Resources().RegisterResource("gems");
    auto* widget = Engine::GameObject::Create("Gems")->AddComponent<ResourcesWidget>();
    widget->SetValue(MIN, false);
    // MAX minus MIN does not fit in a signed 64-bit number and would wrap to -1, which would send
    // the shown value the wrong way. One step must land strictly between the two.
    widget->SetValue(MAX);
    widget->Step();
    EXPECT_GT(widget->shownValue(), MIN);
    EXPECT_LT(widget->shownValue(), MAX);
}

// ---- experience

ExpData Table(std::vector<std::int32_t> thresholds) {
    ExpData data;
    // Rewards run 10, 11, 12 along the table, so a reward seen in a test tells which level it came
    // from.
    std::int32_t reward = 10;
    for (std::int32_t t : thresholds)
        data.levelData.push_back({t, reward++});
    return data;
}

class ExperienceTest : public ToolkitTest::ToolkitFixture {
protected:
    Experience& MakeExperience(bool accumulative, ExpData data = Table({100, 250, 500})) {
        Engine::GameObject* object = Engine::GameObject::Create("XP");
        // The table and the mode are set while the object is inactive, so they are there when
        // activation initialises the component.
        object->SetActive(false);
        Experience* xp = object->AddComponent<Experience>();
        xp->SetData(std::move(data));
        xp->SetAccumulative(accumulative);
        object->SetActive(true);
        return *xp;
    }
    // The manager on an object with a table, saving between boots.
    ExperienceManager& MakeManager(bool accumulative = true) {
        Engine::GameObject* object = Engine::GameObject::Create("ExperienceManager");
        object->SetActive(false);
        Experience* xp = object->AddComponent<Experience>();
        xp->SetData(Table({100, 250, 500}));
        xp->SetAccumulative(accumulative);
        auto* manager = object->AddComponent<ExperienceManager>();
        EXPECT_TRUE(GameplayTest::SetFields(*manager, R"({"m_saveBetweenBoots": true})"));
        object->SetActive(true);
        ExperienceManager::LevelUp.Subscribe(
            SubscriberId::Key(this), [this](std::int32_t level, std::int32_t reward) {
                events.push_back("LevelUp " + std::to_string(level) + " " + std::to_string(reward));
            });
        ExperienceManager::XPChanged.Subscribe(SubscriberId::Key(this), [this](float fill) {
            events.push_back("XPChanged " + std::to_string(fill));
        });
        return *ExperienceManager::Instance();
    }
    std::vector<std::string> events;
};

TEST_F(ExperienceTest, AccumulativePointsKeepGrowingAndGainOneLevelAGift) {
    Experience& xp = MakeExperience(true);
    EXPECT_TRUE(xp.initialized());
    EXPECT_TRUE(xp.GiveXP(120));
    EXPECT_EQ(xp.Level(), 1);
    EXPECT_EQ(xp.CurrentXP(), 120);
    // In accumulative mode thresholds are totals. With 120 points at level 1 the bar covers 100 to
    // 250, so it shows (120 - 100) / (250 - 100).
    EXPECT_FLOAT_EQ(xp.CurrentXPNormalized(), 20.0f / 150.0f);

    Experience& big = MakeExperience(true);
    // 1000 is past all three thresholds, yet one call gains one level at most.
    EXPECT_TRUE(big.GiveXP(1000));
    EXPECT_EQ(big.Level(), 1);
}

TEST_F(ExperienceTest, OtherwisePointsRestartFromTheOverflow) {
    Experience& xp = MakeExperience(false);
    EXPECT_TRUE(xp.GiveXP(120));
    EXPECT_EQ(xp.Level(), 1);
    // The 100 points of the first threshold are used up and 20 are left. The next threshold counts
    // in full from zero, hence 20 / 250 rather than 20 / 150.
    EXPECT_EQ(xp.CurrentXP(), 20);
    EXPECT_FLOAT_EQ(xp.CurrentXPNormalized(), 20.0f / 250.0f);
    EXPECT_EQ(xp.GetReward(0), 11);  // the current level's, whatever is asked
}

TEST_F(ExperienceTest, PassingTheLastThresholdIsReportedOnceWithAFullBar) {
    ExperienceManager& manager = MakeManager(true);
    manager.GiveXP(100);  // level 1
    manager.GiveXP(150);  // level 2, the last
    manager.GiveXP(300);  // past the last threshold
    manager.GiveXP(0);
    manager.GiveXP(50);
    // The running totals are 100, 250 and 550. At 550 the last threshold of 500 is passed: the
    // level stays 2, its reward 12 is reported a second time and the bar is full. Later calls
    // raise only XPChanged and add no points, which is why the final count is 550 and not 600.
    EXPECT_THAT(events, ElementsAre("LevelUp 1 11", "XPChanged 0.000000", "LevelUp 2 12",
                                    "XPChanged 0.000000", "LevelUp 2 12", "XPChanged 1.000000",
                                    "XPChanged 1.000000", "XPChanged 1.000000"));
    EXPECT_EQ(manager.Level(), 2);
    EXPECT_EQ(manager.CurrentXP(), 550);

    // Still done after a restart: no report comes again.
    Restart();
    ExperienceManager& again = MakeManager(true);
    events.clear();
    again.GiveXP(0);
    EXPECT_THAT(events, ElementsAre("XPChanged 1.000000"));
}

TEST_F(ExperienceTest, WithoutAccumulationTheLastLevelRepeatsItsReward) {
    Experience& xp = MakeExperience(false);
    EXPECT_TRUE(xp.GiveXP(100));
    EXPECT_TRUE(xp.GiveXP(250));
    // At the last level a further 500 points report a gain again: the level stays 2 and the points
    // return to 0. In accumulative mode the last threshold is reported once.
    EXPECT_TRUE(xp.GiveXP(500));
    EXPECT_EQ(xp.Level(), 2);
    EXPECT_FALSE(xp.GiveXP(0));
    EXPECT_TRUE(xp.GiveXP(500));
    EXPECT_EQ(xp.CurrentXP(), 0);
}

TEST_F(ExperienceTest, SavingBetweenBootsRestoresLevelAndPoints) {
    MakeManager(true).GiveXP(130);
    EXPECT_EQ(Zembra::GetInt("current_level", -1), 1);
    EXPECT_EQ(Zembra::GetInt("current_xp", -1), 130);
    Restart();
    ExperienceManager& manager = MakeManager(true);
    EXPECT_EQ(manager.Level(), 1);
    EXPECT_EQ(manager.CurrentXP(), 130);
    EXPECT_FLOAT_EQ(manager.CurrentXPNormalized(), 30.0f / 150.0f);
}

TEST_F(ExperienceTest, ADamagedSavedLevelIsHeldInsideTheTable) {
    // Written before the manager exists, since the saved level is loaded when it starts. The table
    // has levels 0 to 2, so 40 is brought down to 2.
    Zembra::SetInt("current_level", 40);
    ExperienceManager& manager = MakeManager(true);
    EXPECT_EQ(manager.Level(), 2);
    Experience& empty = MakeExperience(true, ExpData{});
    // Without any levels there is no threshold to divide by; gifts gain nothing and the bar counts
    // as full.
    EXPECT_FALSE(empty.GiveXP(10));
    EXPECT_EQ(empty.CurrentXPNormalized(), 1.0f);
}

TEST_F(ExperienceTest, TheBarEasesTowardTheFillAndSnapsAtTheEnd) {
    ExperienceManager& manager = MakeManager(true);
    Engine::GameObject* object = Engine::GameObject::Create("Bar");
    object->SetActive(false);
    auto* image = Engine::GameObject::Create("Fill", object)->AddComponent<Engine::UI::Image>();
    auto* level = Engine::GameObject::Create("Level", object)->AddComponent<Engine::UI::Text>();
    auto* next = Engine::GameObject::Create("Next", object)->AddComponent<Engine::UI::Text>();
    auto* widget = object->AddComponent<ExperienceWidget>();
    ASSERT_TRUE(GameplayTest::SetFields(*widget, R"({
        "m_progressImage": {"ref": "Bar/Fill"}, "m_levelText": {"ref": "Bar/Level"},
        "m_nextLevelText": {"ref": "Bar/Next"}, "m_prefix": "Lv", "m_suffix": "!"})",
                                        {object}));
    object->SetActive(true);
    EXPECT_EQ(level->text(), "Lv 1 !");
    EXPECT_EQ(next->text(), "Lv 2 !");

    widget->SetValue(0.2f, false);
    widget->SetValue(0.9f);
    std::vector<float> shown;
    // The limit of 20 ends the loop if the fill does not reach its target exactly. The size check
    // after it guards the indexing below.
    while (shown.size() < 20 && widget->shownFill() != widget->targetFill()) {
        widget->Step();
        shown.push_back(widget->shownFill());
    }
    ASSERT_GE(shown.size(), 3u);
    // Each of these steps closes a quarter of the gap: 0.2 + 0.7 / 4 = 0.375, then 0.375 + 0.525 /
    // 4 = 0.50625.
    EXPECT_FLOAT_EQ(shown[0], 0.375f);
    EXPECT_FLOAT_EQ(shown[1], 0.50625f);
    EXPECT_FLOAT_EQ(shown.back(), 0.9f);
    // Every step but the snap is at least the least step; the snap closes less than one.
    for (std::size_t i = 1; i + 1 < shown.size(); ++i)
        EXPECT_GE(shown[i] - shown[i - 1], 0.02f - 1e-6f);
    EXPECT_LT(0.9f - shown[shown.size() - 2], 0.02f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.9f);

    widget->SetValue(0.1f);  // lower: snaps at the next step
    widget->Step();
    EXPECT_FLOAT_EQ(widget->shownFill(), 0.1f);

    // 100 points reach level 1 exactly, so the fill is (100 - 100) / 150 = 0. Levels count from 0
    // but are shown from 1, hence the 2 and 3 in the texts.
    manager.GiveXP(100);  // a level gain sets texts and fill at once
    EXPECT_EQ(level->text(), "Lv 2 !");
    EXPECT_EQ(next->text(), "Lv 3 !");
    EXPECT_FLOAT_EQ(widget->shownFill(), 0.0f);
}

}  // namespace
