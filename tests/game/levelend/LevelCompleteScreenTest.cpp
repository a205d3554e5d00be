// The level-complete screen and its reward panel over the packaged template, with the game
// manager, the bank and ads that hold each rewarded video until the test ends it.

#include "game/flow/GameFlowTestSupport.h"

#include "core/Zembra.h"
#include "game/flow/GameManager.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/levelend/LevelCompleteScreen.h"
#include "game/levelend/VideoEarningsButtons.h"
#include "game/screens/TopBarUI.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/device/Device.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using GameFlowTest::HeldVideoAds;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ZBGameplay::GameProgressManager;
using Settings = ZBGameSettings::GameSettings::VideoRewardButtonSettings;

// The settings and the stored ignore count both use this name. If the two differed, a count
// written by a test would not be the one the panel reads.
constexpr const char* EARNINGS_TYPE = "level";

// Replaces the services set up by the base fixture with ones the tests can observe, and configures
// the reward buttons so that amounts and offers can be predicted.
class LevelCompleteTest : public GameFlowTest::GameManagerFixture {
protected:
    void SetUp() override {
        GameManagerFixture::SetUp();
        m_ads = Engine::GameObject::Create("HeldAds")->AddComponent<HeldVideoAds>();
        // The reset drops every registered service, so all those the screen uses are registered
        // again below, this time with the held ads and the recorder for analytics records.
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &records);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(m_ads)));
        GameplaySection().skipDrivingGame = false;
        // With a modifier of zero the level pays exactly its base earnings, so a case with 37
        // expects 37 and not a figure that grows with the level.
        GameplaySection().earningsModifier = 0.0f;
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
        auto& buttons = settings.document->levelCompleteVideoRewardButton;
        buttons = std::make_unique<Settings>();
        buttons->adLocationDouble = "lc_double";
        buttons->adLocationTriple = "lc_triple";
        buttons->earningsType = EARNINGS_TYPE;
        // From an ignore count of 3 the triple offer takes the place of the double.
        buttons->ignoreDoubleTargetShowTriple = 3;
    }
    void TearDown() override {
        // Connectivity and time scale are global and some tests change them. Restoring them here
        // works even when a test stops early at a failed assertion.
        Platform::Device::EditProfile([](Platform::DeviceProfile& p) {
            p.reachability = Platform::NetworkReachability::ReachableViaLocalAreaNetwork;
        });
        Engine::Time::SetTimeScale(1.0f);
        GameManagerFixture::TearDown();
    }

    Settings& ButtonSettings() { return *settings.document->levelCompleteVideoRewardButton; }
    // The same section, kept alive with its document.
    std::shared_ptr<const Settings> SharedButtonSettings() {
        // This shared pointer counts the whole document but points at the section inside it.
        // Replacing the section while such a pointer is in use would leave it dangling.
        return {settings.document, settings.document->levelCompleteVideoRewardButton.get()};
    }

    // The start screen over the loaded chase.
    GameManager& Boot() {
        GameManager& manager = StartManager();
        Settle();
        return manager;
    }

    // A play of the level to its end, with these earnings: the level-complete screen.
    LevelCompleteScreen& Complete(GameManager& manager, std::int32_t earnings) {
        // The earnings have to be set before the level is played to its end, since the screen
        // shows and pays what was worked out by then.
        GameplaySection().baseEarnings = earnings;
        manager.StartGame(true);
        Settle();
        manager.LevelComplete();
        // The screen is on top as soon as LevelComplete returns. No frame is run here, so a caller
        // can still check what is visible at the very start.
        auto* top = ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen();
        auto* screen = dynamic_cast<LevelCompleteScreen*>(top);
        // A gtest ASSERT cannot be used in a function that returns a value, so a wrong screen is
        // reported by an exception.
        if (!screen) throw std::runtime_error("the level-complete screen is not on top");
        return *screen;
    }

    static std::int64_t Bank() { return ZBGameplay::SimpleBank::Instance()->Money(); }
    static std::int32_t IgnoreCount() { return VideoEarningsButtons::IgnoreCount(EARNINGS_TYPE); }

    // Takes the pressed button's name from each closed record of this event, in order, so a record
    // closed twice would show up as an extra entry.
    static std::vector<std::string> ClosedButtons(const TestSupport::RecordingAnalytics& records) {
        std::vector<std::string> out;
        for (const auto& record : GameFlowTest::ClosedNamed(records, "generic_event_2"))
            out.push_back(GameFlowTest::Str(record, "generic_string_0"));
        return out;
    }

    TestSupport::RecordingAnalytics records;
    // The component belongs to its game object, so this pointer does not own it.
    HeldVideoAds* m_ads = nullptr;
};

// ---- the earnings text

struct AmountCase {
    const char* name;
    std::int32_t earnings;
    const char* shown;
};
void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << c.name;
}

class AmountTest : public LevelCompleteTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountTest, ShowsTheEarningsInDollarsWithGroupedDigits) {
    const AmountCase& c = GetParam();
    GameManager& manager = Boot();
    LevelCompleteScreen& screen = Complete(manager, c.earnings);
    ASSERT_NE(screen.earnedAmountText(), nullptr);
    EXPECT_EQ(screen.earnedAmountText()->text(), c.shown);
}

// The largest amount is close to the 32-bit limit of 2,147,483,647, so the grouping is checked up
// to nearly the highest value the earnings type can hold.
INSTANTIATE_TEST_SUITE_P(Earnings, AmountTest,
                         ::testing::Values(AmountCase{"Zero", 0, "$0"},
                                           AmountCase{"BelowAThousand", 999, "$999"},
                                           AmountCase{"Millions", 1234567, "$1,234,567"},
                                           AmountCase{"Billions", 2000000000, "$2,000,000,000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the level's pips

TEST_F(LevelCompleteTest, ThePipsShowEveryStageOfTheLevelPassed) {
    // The level has three decisions and so three pips. It has to be set before Boot, which loads
    // the chase from the packaged list.
    LevelManager::Instance()->SetPackagedLevels({GameFlowTest::Level("level_1", 3)});
    GameManager& manager = Boot();
    LevelCompleteScreen& screen = Complete(manager, 100);
    Settle();
    ASSERT_NE(screen.topBarUI(), nullptr);
    std::vector<bool> completed;
    // A null pip counts as not completed, and comparing whole vectors also checks that there are
    // exactly three.
    for (const auto& pip : screen.topBarUI()->pips())
        completed.push_back(pip && pip->completed());
    EXPECT_EQ(completed, std::vector<bool>(3, true));
}

// ---- when collect and the offer show

struct DelayCase {
    const char* name;
    std::int64_t collectDelayMs;
    std::int64_t offerDelayMs;
    // Applies to collect alone. A value above zero replaces the collect setting, while zero or a
    // negative value leaves the setting in force.
    float claimDelayOverrideSeconds;
    bool frozenTime;      // the game's time scale at 0: the delays run on real time
    double collectAfter;  // seconds; 0 for the next frame
    double offerAfter;
};
void PrintTo(const DelayCase& c, std::ostream* os) {
    *os << c.name;
}

// The panel of the packaged screen on its own, started as the toolkit's pop-up starts it.
class DelayTest : public LevelCompleteTest, public ::testing::WithParamInterface<DelayCase> {
protected:
    VideoEarningsButtons& Panel() {
        Engine::GameObject* shown =
            Engine::Templates::Instantiate("Prefabs/Screens/LevelCompleteScreen", m_gameCanvas);
        if (!shown) throw std::runtime_error("no level-complete template");
        // The panel is looked up among inactive children too, because it is switched on only by
        // the next line.
        auto* panel = shown->GetComponentInChildren<VideoEarningsButtons>(true);
        panel->gameObject().SetActive(true);
        return *panel;
    }
};

TEST_P(DelayTest, ShowsCollectAndTheOfferAfterWholeSecondsOfRealTime) {
    const DelayCase& c = GetParam();
    ButtonSettings().collectButtonDelayTime = c.collectDelayMs;
    ButtonSettings().doubleTripleButtonDelayTime = c.offerDelayMs;
    VideoEarningsButtons& panel = Panel();
    // Time is frozen before Config starts the waits, so a wait that ran on game time would never
    // end and the case would fail.
    if (c.frozenTime) Engine::Time::SetTimeScale(0.0f);
    panel.Config(500, SharedButtonSettings(), {}, {}, false, {}, c.claimDelayOverrideSeconds);
    // Both buttons start hidden even when their delay is zero: the earliest they can appear is the
    // next frame.
    EXPECT_FALSE(panel.collectButton().IsShown());
    EXPECT_FALSE(panel.doubleButton().IsShown());

    constexpr double STEP = 1.0 / 60.0;
    host.SetDeltaTime(STEP);
    double collectAt = -1, offerAt = -1;
    // 300 frames of a sixtieth of a second make five seconds, well past the longest wait of two. A
    // button that never appears leaves its time at -1, which fails the comparison below.
    for (int frame = 1; frame <= 300 && (collectAt < 0 || offerAt < 0); ++frame) {
        host.Step();
        if (collectAt < 0 && panel.collectButton().IsShown()) collectAt = frame * STEP;
        if (offerAt < 0 && panel.doubleButton().IsShown()) offerAt = frame * STEP;
    }
    // A wait ends in the first frame at or past it: allow a frame either way.
    EXPECT_NEAR(collectAt, c.collectAfter > 0 ? c.collectAfter : STEP, 1.5 * STEP);
    // One and a half frames are 25 ms, so being one frame off (about 17 ms) passes and being two
    // frames off (about 33 ms) fails.
    EXPECT_NEAR(offerAt, c.offerAfter > 0 ? c.offerAfter : STEP, 1.5 * STEP);
    EXPECT_EQ(panel.VideoRewardTryingToShow(), ButtonTypePressed::DOUBLE);
    EXPECT_TRUE(panel.doubleButton().IsInteractable());
    EXPECT_FALSE(panel.tripleButton().IsShown());
}

// Settings in milliseconds are cut to whole seconds: 2500 gives 2, 1999 gives 1 and 999 gives 0,
// which means the next frame. An override is not cut, so 0.5 stays half a second, both when it
// shortens a wait of 2500 and when it lengthens one of 999. A zero override falls back to the
// setting, here two seconds.
INSTANTIATE_TEST_SUITE_P(
    Delays, DelayTest,
    ::testing::Values(DelayCase{"RemainderDropped", 2500, 1999, -1.0f, false, 2.0, 1.0},
                      DelayCase{"UnderASecondIsTheNextFrame", 999, 0, -1.0f, false, 0, 0},
                      DelayCase{"OverrideBeatsALongDelay", 2500, 0, 0.5f, false, 0.5, 0},
                      DelayCase{"OverrideBeatsAShortDelay", 999, 0, 0.5f, false, 0.5, 0},
                      DelayCase{"ZeroOverrideUsesTheSetting", 2500, 0, 0.0f, false, 2.0, 0},
                      DelayCase{"RunsWhileTheGameIsPaused", 2000, 1000, -1.0f, true, 2.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- presses, videos and payments

enum class Do { COLLECT, DOUBLE, TRIPLE, VIDEO_FINISHED, VIDEO_FAILED };

// The balance is the total in the bank after the action and not the amount it added, so a step
// that pays nothing repeats the previous figure.
struct Step {
    Do action;
    std::int64_t bankAfter;
};

struct PressCase {
    const char* name;
    std::int32_t earnings;
    // Compared with the target of 3 set in the fixture, this decides whether the double or the
    // triple is offered.
    std::int32_t ignoreCountBefore;
    bool resetDoubleIgnoreCount;
    bool offline;
    ButtonTypePressed offerShown;
    std::vector<Step> steps;
    std::int32_t ignoreCountAfter;
    // One name is expected for a press that went through. A press whose video failed leaves no
    // entry, so a retry does not count twice.
    std::vector<std::string> recordButtons;
    std::vector<std::string> interstitials;
    std::vector<std::string> videos;
    bool nextLevel;
};
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

class PressTest : public LevelCompleteTest, public ::testing::WithParamInterface<PressCase> {
protected:
    // Presses through the template's button, as a tap does (nothing when it is not live).
    static void Tap(const ButtonConfig& button) {
        if (Engine::UI::Button* b = button.m_button.Get()) b->Press();
    }
};

TEST_P(PressTest, PaysOnceRecordsTheButtonAndMovesOn) {
    const PressCase& c = GetParam();
    ButtonSettings().resetDoubleIgnoreCount = c.resetDoubleIgnoreCount;
    // The count is stored before the screen exists, because the panel picks its offer from it.
    Zembra::SetInt(VideoEarningsButtons::IGNORE_COUNT_KEY, c.ignoreCountBefore, EARNINGS_TYPE);
    GameManager& manager = Boot();
    const int level = GameProgressManager::CurrentLevel();
    LevelCompleteScreen& screen = Complete(manager, c.earnings);
    if (c.offline)
        Platform::Device::EditProfile([](Platform::DeviceProfile& p) {
            // The connection is cut after the screen has come up, so the case tests a press made
            // offline and not a screen opened offline.
            p.reachability = Platform::NetworkReachability::NotReachable;
        });
    Settle(2);  // collect (no delay) and an offer without a delay are up
    VideoEarningsButtons& panel = *screen.videoEarningsButtons();
    EXPECT_EQ(panel.VideoRewardTryingToShow(), c.offerShown);
    // Journalling starts after the first chase has loaded, so a "loaded Level1Chase" found at the
    // end can only come from moving on to the next level.
    JournalFlow();

    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        switch (c.steps[i].action) {
            case Do::COLLECT:
                Tap(panel.collectButton());
                break;
            case Do::DOUBLE:
                Tap(panel.doubleButton());
                break;
            case Do::TRIPLE:
                Tap(panel.tripleButton());
                break;
            case Do::VIDEO_FINISHED:
                // The ads hold the video open until this call, so the step before it shows the
                // balance while the video is still running.
                m_ads->End(Zembra::VideoResult::Finished);
                break;
            case Do::VIDEO_FAILED:
                m_ads->End(Zembra::VideoResult::Skipped);
                break;
        }
        // No frame runs between the action and this check: the base amount is paid within the
        // press itself, and the extra within the video's result.
        EXPECT_EQ(Bank(), c.steps[i].bankAfter) << "after step " << i;
    }
    EXPECT_EQ(IgnoreCount(), c.ignoreCountAfter);
    EXPECT_THAT(ClosedButtons(records), ElementsAreArray(c.recordButtons));
    EXPECT_THAT(m_ads->interstitials, ElementsAreArray(c.interstitials));
    EXPECT_THAT(m_ads->videos, ElementsAreArray(c.videos));

    // Leaves time for the transition and the next chase to load. The offline case uses the same
    // wait to show that nothing moves on late.
    Settle(120);
    if (c.nextLevel) {
        EXPECT_EQ(GameProgressManager::CurrentLevel(), level + 1);
        EXPECT_THAT(TopScreen(), HasSubstr("StartScreen"));
        EXPECT_THAT(journal, ::testing::Contains("loaded Level1Chase"));
    } else {
        EXPECT_EQ(GameProgressManager::CurrentLevel(), level);
        EXPECT_THAT(TopScreen(), HasSubstr("LevelCompleteScreen"));
    }
}

using B = ButtonTypePressed;
using S = std::vector<Step>;
using V = std::vector<std::string>;

// The base is paid at the first press and never again: a double gives 37, then 74, and a triple
// gives 37, then 37 + 2 x 37 = 111. After a failed video the balance stays at 37, and a following
// collect adds nothing but still counts as an ignored double. A triple offer that is settled
// leaves the count at 1, or at 0 with the reset flag. The interstitial goes with collect alone.
// Tripling 2,000,000,000 gives 6,000,000,000, which needs 64-bit sums.
INSTANTIATE_TEST_SUITE_P(
    Flows, PressTest,
    ::testing::Values(
        PressCase{.name = "CollectPaysOnceAndTriesTheInterstitial",
                  .earnings = 37,
                  .ignoreCountBefore = 0,
                  .resetDoubleIgnoreCount = false,
                  .offline = false,
                  .offerShown = B::DOUBLE,
                  .steps = S{{Do::COLLECT, 37}},
                  .ignoreCountAfter = 1,
                  .recordButtons = V{"COLLECT"},
                  .interstitials = V{"level_complete"},
                  .videos = V{},
                  .nextLevel = true},
        PressCase{.name = "DoublePaysTheBaseAtThePressAndOnceMoreAfterTheVideo",
                  .earnings = 37,
                  .ignoreCountBefore = 0,
                  .resetDoubleIgnoreCount = false,
                  .offline = false,
                  .offerShown = B::DOUBLE,
                  .steps = S{{Do::DOUBLE, 37}, {Do::VIDEO_FINISHED, 74}},
                  .ignoreCountAfter = 0,
                  .recordButtons = V{"DOUBLE"},
                  .interstitials = V{},
                  .videos = V{"lc_double"},
                  .nextLevel = true},
        PressCase{.name = "TripleShownAtTheTargetPaysTwiceMoreAfterTheVideo",
                  .earnings = 37,
                  .ignoreCountBefore = 3,
                  .resetDoubleIgnoreCount = false,
                  .offline = false,
                  .offerShown = B::TRIPLE,
                  .steps = S{{Do::TRIPLE, 37}, {Do::VIDEO_FINISHED, 111}},
                  .ignoreCountAfter = 1,
                  .recordButtons = V{"TRIPLE"},
                  .interstitials = V{},
                  .videos = V{"lc_triple"},
                  .nextLevel = true},
        PressCase{.name = "FinishedTripleWithResetLeavesZero",
                  .earnings = 37,
                  .ignoreCountBefore = 5,
                  .resetDoubleIgnoreCount = true,
                  .offline = false,
                  .offerShown = B::TRIPLE,
                  .steps = S{{Do::TRIPLE, 37}, {Do::VIDEO_FINISHED, 111}},
                  .ignoreCountAfter = 0,
                  .recordButtons = V{"TRIPLE"},
                  .interstitials = V{},
                  .videos = V{"lc_triple"},
                  .nextLevel = true},
        PressCase{.name = "CollectDuringATripleOfferWithResetLeavesZero",
                  .earnings = 37,
                  .ignoreCountBefore = 3,
                  .resetDoubleIgnoreCount = true,
                  .offline = false,
                  .offerShown = B::TRIPLE,
                  .steps = S{{Do::COLLECT, 37}},
                  .ignoreCountAfter = 0,
                  .recordButtons = V{"COLLECT"},
                  .interstitials = V{"level_complete"},
                  .videos = V{},
                  .nextLevel = true},
        PressCase{.name = "FailedDoubleThenCollectPaysTheBaseOnce",
                  .earnings = 37,
                  .ignoreCountBefore = 0,
                  .resetDoubleIgnoreCount = false,
                  .offline = false,
                  .offerShown = B::DOUBLE,
                  .steps = S{{Do::DOUBLE, 37}, {Do::VIDEO_FAILED, 37}, {Do::COLLECT, 37}},
                  .ignoreCountAfter = 1,
                  .recordButtons = V{"COLLECT"},
                  .interstitials = V{"level_complete"},
                  .videos = V{"lc_double"},
                  .nextLevel = true},
        PressCase{.name = "FailedDoubleMayBePressedAgain",
                  .earnings = 37,
                  .ignoreCountBefore = 0,
                  .resetDoubleIgnoreCount = false,
                  .offline = false,
                  .offerShown = B::DOUBLE,
                  .steps = S{{Do::DOUBLE, 37},
                             {Do::VIDEO_FAILED, 37},
                             {Do::DOUBLE, 37},
                             {Do::VIDEO_FINISHED, 74}},
                  .ignoreCountAfter = 0,
                  .recordButtons = V{"DOUBLE"},
                  .interstitials = V{},
                  .videos = V{"lc_double", "lc_double"},
                  .nextLevel = true},
        PressCase{.name = "LargeEarningsTripledDoNotWrapRound",
                  .earnings = 2000000000,
                  .ignoreCountBefore = 3,
                  .resetDoubleIgnoreCount = false,
                  .offline = false,
                  .offerShown = B::TRIPLE,
                  .steps = S{{Do::TRIPLE, 2000000000}, {Do::VIDEO_FINISHED, 6000000000}},
                  .ignoreCountAfter = 1,
                  .recordButtons = V{"TRIPLE"},
                  .interstitials = V{},
                  .videos = V{"lc_triple"},
                  .nextLevel = true},
        PressCase{.name = "OfflineDoubleChangesNothing",
                  .earnings = 37,
                  .ignoreCountBefore = 0,
                  .resetDoubleIgnoreCount = false,
                  .offline = true,
                  .offerShown = B::DOUBLE,
                  .steps = S{{Do::DOUBLE, 0}},
                  .ignoreCountAfter = 0,
                  .recordButtons = V{},
                  .interstitials = V{},
                  .videos = V{},
                  .nextLevel = false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- across levels

TEST_F(LevelCompleteTest, TheTripleReplacesTheDoubleAfterThreeSettledPressesThatWereNotDoubles) {
    GameManager& manager = Boot();
    std::vector<ButtonTypePressed> offers;
    for (int level = 0; level < 4; ++level) {
        LevelCompleteScreen& screen = Complete(manager, 10);
        Settle(2);
        offers.push_back(screen.videoEarningsButtons()->VideoRewardTryingToShow());
        // Calls the handler directly and not through the button. Each collect raises the ignore
        // count by one, so the four screens open with counts of 0, 1, 2 and 3, and the last one
        // reaches the target.
        screen.videoEarningsButtons()->OnCollectPressed();
        // The next level has to be loaded and its start screen up before the loop can play it.
        Settle(120);
    }
    EXPECT_THAT(offers, ElementsAreArray({ButtonTypePressed::DOUBLE, ButtonTypePressed::DOUBLE,
                                          ButtonTypePressed::DOUBLE, ButtonTypePressed::TRIPLE}));
    // Four collects of 10 make 40, so no level was paid twice.
    EXPECT_EQ(Bank(), 40);
}

TEST_F(LevelCompleteTest, WithoutButtonSettingsCollectShowsAtOnceAndNothingIsOffered) {
    // The section is removed before the level is played, so the screen gets no settings for its
    // buttons at all.
    settings.document->levelCompleteVideoRewardButton.reset();
    GameManager& manager = Boot();
    const int level = GameProgressManager::CurrentLevel();
    LevelCompleteScreen& screen = Complete(manager, 37);
    VideoEarningsButtons& panel = *screen.videoEarningsButtons();
    // No frame has run since the level was completed. Without settings collect is visible at once,
    // whereas a configured delay of zero waits for the next frame.
    EXPECT_TRUE(panel.collectButton().IsShown());
    // A long wait shows that the offers are missing for good and not merely late.
    Settle(180);
    EXPECT_FALSE(panel.doubleButton().IsShown());
    EXPECT_FALSE(panel.tripleButton().IsShown());

    panel.collectButton().m_button.Get()->Press();
    EXPECT_EQ(Bank(), 37);
    Settle(120);
    EXPECT_EQ(GameProgressManager::CurrentLevel(), level + 1);
}

// A late offer after a press could pay a second video and close the record twice.
TEST_F(LevelCompleteTest, NoOfferIsRevealedOnceAPressWentThrough) {
    // A two-second delay leaves room for a collect press before the offer is due.
    ButtonSettings().doubleTripleButtonDelayTime = 2000;
    Engine::GameObject* shown =
        Engine::Templates::Instantiate("Prefabs/Screens/LevelCompleteScreen", m_gameCanvas);
    ASSERT_NE(shown, nullptr);
    auto* panel = shown->GetComponentInChildren<VideoEarningsButtons>(true);
    panel->gameObject().SetActive(true);
    // Collects what the panel reports when a press settles: the button's name and the multiplier
    // that was paid.
    std::vector<std::string> settled;
    panel->Config(
        37, SharedButtonSettings(), {},
        [&](ButtonTypePressed type, int mult) {
            settled.push_back(std::string(ToString(type)) + " x" + std::to_string(mult));
        },
        false, {}, -1.0f);
    Settle(2);
    panel->collectButton().m_button.Get()->Press();
    // The frames run well past the moment when the offer would have been shown, so a reveal that
    // was still pending would be noticed.
    Settle(240);

    EXPECT_FALSE(panel->doubleButton().IsShown());
    EXPECT_FALSE(panel->tripleButton().IsShown());
    // The value-initialised button type means that no offer was ever chosen, since the reveal did
    // not take place.
    EXPECT_EQ(panel->VideoRewardTryingToShow(), ButtonTypePressed{});
    // Collect settles once, with a multiplier of 1.
    EXPECT_THAT(settled, ElementsAreArray({"COLLECT x1"}));
    EXPECT_THAT(m_ads->videos, ::testing::IsEmpty());
}

// The toolkit's offline-earnings pop-up finds the panel through the binding point.
TEST_F(LevelCompleteTest, TheToolkitSeesThePanelAsItsRewardButtons) {
    Engine::GameObject* shown =
        Engine::Templates::Instantiate("Prefabs/Screens/LevelCompleteScreen", m_gameCanvas);
    ASSERT_NE(shown, nullptr);
    auto* panel = shown->GetComponentInChildren<VideoEarningsButtons>(true);
    auto* screen = shown->GetComponent<LevelCompleteScreen>();
    // The binding returns the same panel when given a component that is one, and null for any
    // other, such as the screen that contains it. It does not search the children.
    EXPECT_EQ(ZBGameplay::GameBinding::VideoEarningsButtons(panel), panel);
    EXPECT_EQ(ZBGameplay::GameBinding::VideoEarningsButtons(screen), nullptr);
}

}  // namespace
