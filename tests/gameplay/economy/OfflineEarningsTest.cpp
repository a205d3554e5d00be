/*
 * Checks what a player earns while away, from the saved time stamp to the money in the bank.
 * UpgradeManager holds the rate and the limits; Configure, a resume or a direct check compares the
 * stamp with the clock and opens a pop-up when enough time has passed. Paying out adds to
 * SimpleBank, moves the stamp to the present and writes analytics lines, while closing without a
 * payout leaves the stamp alone. The later tests put a fake set of reward buttons in the pop-up
 * and call its stored handlers, as a press and a finished video would. Time is a plain variable
 * that the tests move by hand.
 */
#include "../ToolkitTestSupport.h"

#include "PackagedPaths.h"
#include "core/Zembra.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/economy/OfflineEarningsPopUp.h"
#include "gameplay/economy/UpgradeManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ZBCore::Events::CoreEvents;
using ZBGameplay::GameBinding;
using ZBGameplay::IVideoEarningsButtons;
using ZBGameplay::OfflineEarningsPopUp;
using ZBGameplay::SimpleBank;
using ZBGameplay::UpgradeData;
using ZBGameplay::UpgradeManager;

constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();

// The game's reward buttons as the pop-up sees them: keeps what Config hands it.
class FakeEarningsButtons final : public Engine::Component, public IVideoEarningsButtons {
public:
    // A static function without arguments, so that it can be handed to the component registry as a
    // registration callback.
    static void RegisterType() {
        Engine::ComponentRegistry::Register<FakeEarningsButtons>("Test.VideoEarningsButtons");
    }

    // Nothing is called here. The handlers are kept so that a test decides when the button is
    // pressed and whether the video ever succeeds.
    void Config(std::int64_t amountGiven, std::shared_ptr<const Settings> settingsGiven,
                ButtonClicked onButtonClicked, VideoSuccess onVideoSuccess, bool forceTripleGiven,
                std::function<void()> onAdFailed, float claimDelay) override {
        ++configured;
        amount = amountGiven;
        settings = std::move(settingsGiven);
        clicked = std::move(onButtonClicked);
        success = std::move(onVideoSuccess);
        forceTriple = forceTripleGiven;
        adFailed = std::move(onAdFailed);
        claimDelayOverrideSeconds = claimDelay;
    }

    // Counts the calls, so a test can tell buttons set up once from buttons left untouched.
    int configured = 0;
    std::int64_t amount = 0;
    std::shared_ptr<const Settings> settings;
    ButtonClicked clicked;
    VideoSuccess success;
    // Starts as the opposite of what the tests expect, as does the delay of 0 below, so a value
    // that Config did not receive cannot pass by chance.
    bool forceTriple = true;
    std::function<void()> adFailed;
    float claimDelayOverrideSeconds = 0.0f;
};

class OfflineEarningsTest : public ToolkitTest::ToolkitFixture {
protected:
    // Seconds, and still below the 32-bit limit of 2,147,483,647; the test of the older save
    // format relies on that when it casts a stamp near this value.
    static constexpr std::int64_t START = 1'900'000'000;

    // The clock is set on every call, so whichever instance exists, also after a Restart, reads
    // the test's time. The lambda reads `now` when it is called, so a later change to `now` takes
    // effect without setting it again.
    UpgradeManager& Upgrades() {
        UpgradeManager& upgrades = *UpgradeManager::Instance();
        upgrades.SetTimeSource([this] { return now; });
        return upgrades;
    }
    // The offline-earnings upgrade earning `rate` a minute, away limits 60 s to 7200 s.
    void RegisterRate(float rate) {
        UpgradeData data;
        data.SetUpgradeValueObject({.initialValue = rate});
        Upgrades().RegisterOfflineEarnings("income", data);
    }
    // Builds the settings form of an entry. Its limits are in milliseconds, while the manager
    // reports seconds.
    static std::unique_ptr<UpgradeManager::UpgradeSettings> Entry(float rate, std::int64_t minMs,
                                                                  std::int64_t maxMs) {
        auto entry = std::make_unique<UpgradeManager::UpgradeSettings>();
        entry->value = std::make_unique<UpgradeManager::UpgradeSettings::Value>();
        entry->value->initialValue = rate;
        entry->minTimeAway = minMs;
        entry->maxTimeAway = maxMs;
        return entry;
    }
    // Counts back from the present value of `now`, so moving `now` afterwards lengthens the
    // absence. A negative argument puts the stamp in the future.
    void AwayFor(std::int64_t seconds) { Zembra::SetLong("while_away_time_stamp", now - seconds); }
    // -1 stands for no stamp saved, which lets the table below compare before and after in that
    // case too.
    std::int64_t Stamp() { return Zembra::GetLong("while_away_time_stamp", -1); }

    // Null when no pop-up exists. The tests look it up again each time because a closed pop-up is
    // destroyed.
    static OfflineEarningsPopUp* PopUp() {
        return Engine::GameObject::FindObjectOfType<OfflineEarningsPopUp>();
    }
    static std::size_t PopUps() {
        return Engine::GameObject::FindObjectsOfType<OfflineEarningsPopUp>().size();
    }
    // Prefers the text on the object named "Amount" and falls back to the first one found. A
    // missing pop-up or text gives a marker string, so the test fails with a readable message and
    // not with a null access.
    static std::string AmountText() {
        OfflineEarningsPopUp* popUp = PopUp();
        if (!popUp) return "<no pop-up>";
        auto* text = popUp->GetComponentInChildren<Engine::UI::Text>();
        for (auto* t : popUp->GetComponentsInChildren<Engine::UI::Text>()) {
            if (t->gameObject().name() == "Amount") text = t;
        }
        return text ? text->text() : "<no text>";
    }
    // Closing plays an animation, so the object lives on for some frames after Close or a payout;
    // this waits until it is really gone.
    void RunUntilClosed() {
        RunUntil([] { return PopUp() == nullptr; });
    }
    std::int64_t Balance() { return SimpleBank::Instance()->Money(); }

    std::int64_t now = START;
};

// ---- when a pop-up comes, and for how much

struct AwayCase {
    // An empty `amount` means that no pop-up may open at all, which is different from one that
    // offers 0.
    const char* name;
    std::optional<std::int64_t> away;  // none: no stamp saved
    std::optional<std::int64_t> amount;
};

void PrintTo(const AwayCase& c, std::ostream* os) {
    *os << c.name;
}

class AwayTable : public OfflineEarningsTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(AwayTable, PaysWholeMinutesOfTheCappedTimeAway) {
    const AwayCase& c = GetParam();
    RegisterRate(10.0f);
    if (c.away) AwayFor(*c.away);
    const std::int64_t stamp = Stamp();
    // The pop-up is expected straight after Configure, with no frame run in between.
    Upgrades().Configure();
    ASSERT_EQ(PopUp() != nullptr, c.amount.has_value());
    if (c.amount) {
        EXPECT_EQ(PopUp()->amount(), *c.amount);
    }
    EXPECT_EQ(OfflineEarningsPopUp::IsShowing(), c.amount.has_value());
    EXPECT_EQ(Stamp(), stamp);  // the check never writes it
}

// At a rate of 10 a minute, 61 and 119 seconds both hold one whole minute and pay 10. Exactly 60
// seconds pays nothing, since the time must exceed the minimum. Three hours are 10,800 seconds,
// cut to 7200, which is 120 minutes and pays 1200. A stamp 500 seconds ahead of the clock opens
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, AwayTable,
                         ::testing::Values(AwayCase{"NoStampSaved", std::nullopt, std::nullopt},
                                           AwayCase{"ExactlyTheMinimum", 60, std::nullopt},
                                           AwayCase{"OneSecondMore", 61, 10},
                                           AwayCase{"AlmostTwoMinutes", 119, 10},
                                           AwayCase{"ThreeHoursHitsTheMaximum", 3 * 3600, 1200},
                                           AwayCase{"ClockWentBack", -500, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RateCase {
    std::int64_t seconds;
    float rate;
    std::int64_t amount;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.seconds << " s at " << c.rate;
}

// Amount is a static calculation, so these cases need neither a save nor a manager.
class RateTable : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTable, RoundsTheRateHalfToEvenAndCountsWholeMinutes) {
    EXPECT_EQ(OfflineEarningsPopUp::Amount(GetParam().seconds, GetParam().rate), GetParam().amount);
}

// The rate is rounded before it is multiplied: 10.5 becomes 10 and 3.5 becomes 4, each the nearest
// even number, and -2.5 becomes -2. 59 seconds hold no whole minute and give 0 at any rate. 120
// minutes at 1e9 need more than 32 bits, and a product too large for 64 bits stops at MAX instead
// of wrapping round.
INSTANTIATE_TEST_SUITE_P(Rates, RateTable,
                         ::testing::Values(RateCase{119, 10.5f, 10}, RateCase{60, 2.5f, 2},
                                           RateCase{60, 3.5f, 4}, RateCase{60, -2.5f, -2},
                                           RateCase{59, 1000.0f, 0},
                                           RateCase{7200, 1e9f, 120'000'000'000},
                                           RateCase{7200, 1e30f, MAX}));

TEST_F(OfflineEarningsTest, TheAmountIsShownWithTheSymbolAndDigitGrouping) {
    RegisterRate(125.0f);
    // 601 seconds are 10 whole minutes, so 10 * 125 = 1250, just large enough to need a grouping
    // comma.
    AwayFor(601);
    Upgrades().Configure();
    EXPECT_EQ(AmountText(), "$1,250");
}

TEST_F(OfflineEarningsTest, SettingsLimitsAreWholeSecondsByIntegerDivision) {
    // 90,500 / 1000 gives 90 and 7,200,999 / 1000 gives 7200. The dropped half second matters: 91
    // seconds away is already over the minimum, and 90 is not.
    Upgrades().RegisterOfflineEarnings("income", *Entry(10.0f, 90'500, 7'200'999));
    EXPECT_EQ(Upgrades().minTimeAway(), 90.0f);
    EXPECT_EQ(Upgrades().maxTimeAway(), 7200.0f);
    AwayFor(90);
    Upgrades().Configure();
    EXPECT_EQ(PopUp(), nullptr);
    AwayFor(91);
    Upgrades().CheckOfflineEarnings();
    ASSERT_NE(PopUp(), nullptr);
    EXPECT_EQ(PopUp()->amount(), 10);
}

TEST_F(OfflineEarningsTest, ASecondRegistrationChangesNothing) {
    Upgrades().RegisterOfflineEarnings("income", *Entry(10.0f, 90'000, 100'000));
    // Had this replaced the first entry, the minimum would have dropped from 90 to the 60 seconds
    // that a plain UpgradeData gets.
    Upgrades().RegisterOfflineEarnings("income", UpgradeData{});
    EXPECT_EQ(Upgrades().minTimeAway(), 90.0f);
    EXPECT_EQ(Upgrades().GetValue("income"), 10.0f);
}

// ---- paying out

TEST_F(OfflineEarningsTest, ContinueCollectsTheBaseAmountOnceAndReports) {
    RegisterRate(10.0f);
    AwayFor(600);
    Upgrades().Configure();
    ASSERT_NE(PopUp(), nullptr);
    // Time passes between opening and paying, so the stamp check below can tell the moment of the
    // payout from the moment the pop-up opened.
    now += 5;
    auto* button = PopUp()->GetComponentInChildren<Engine::UI::Button>();
    ASSERT_NE(button, nullptr);
    analytics.journal.clear();
    button->Press();
    button->Press();  // still on screen while it plays its way out
    RunUntilClosed();
    EXPECT_EQ(Balance(), 100);
    EXPECT_EQ(Stamp(), now);
    EXPECT_FALSE(OfflineEarningsPopUp::IsShowing());
    // The money is recorded first, as the amount followed by the new balance, then the choice is
    // reported. The second press must leave no line here.
    EXPECT_THAT(analytics.journal,
                ElementsAre("record currency_transaction soft_currency 100,100,offline_earnings",
                            "event offline_earnings_collected amount=100,choice=collect",
                            "record player_interaction reward_offline_earnings,COLLECT,100"));
}

TEST_F(OfflineEarningsTest, ClosingWithoutAPayoutKeepsTheStamp) {
    RegisterRate(10.0f);
    AwayFor(600);
    Upgrades().Configure();
    ASSERT_NE(PopUp(), nullptr);
    PopUp()->Close();  // the back key
    RunUntilClosed();
    EXPECT_EQ(Balance(), 0);
    // The stamp still marks the start of the absence, so the same time can be offered again at the
    // next check.
    EXPECT_EQ(Stamp(), START - 600);
    EXPECT_FALSE(OfflineEarningsPopUp::IsShowing());
}

TEST_F(OfflineEarningsTest, AResumeWhileThePopUpIsOpenShowsNoSecondOne) {
    RegisterRate(10.0f);
    AwayFor(600);
    Upgrades().Configure();
    ASSERT_EQ(PopUps(), 1u);
    // False means a resume. The stamp is still 600 seconds old, so without the check for an open
    // pop-up this would open another.
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    EXPECT_EQ(PopUps(), 1u);
}

TEST_F(OfflineEarningsTest, PauseWritesTheStampAndResumeChecksOnlyOnceConfigured) {
    RegisterRate(10.0f);
    AwayFor(30);
    // True means a pause. Before Configure it must not write, or the 30 seconds already counted
    // would be lost.
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    EXPECT_EQ(Stamp(), START - 30);  // not configured yet
    Upgrades().Configure();
    EXPECT_EQ(PopUp(), nullptr);

    now += 500;
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    EXPECT_EQ(Stamp(), START + 500);
    now += 3600;
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    // The pause stamped START + 500 and the resume came 3600 seconds later: 60 minutes at 10 give
    // 600.
    ASSERT_NE(PopUp(), nullptr);
    EXPECT_EQ(PopUp()->amount(), 600);

    // Switched off: neither.
    PopUp()->Close();
    RunUntilClosed();
    Upgrades().EnableOfflineEarnings(false);
    now += 3600;
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    EXPECT_EQ(Stamp(), START + 500);
    EXPECT_EQ(PopUp(), nullptr);
}

TEST_F(OfflineEarningsTest, TheStampIsKeptPast2038AndAnOlderWholeNumberIsStillRead) {
    now = 2'200'000'000;  // beyond 32 bits
    RegisterRate(10.0f);
    Upgrades().ResetOfflineTime();
    // Read straight from the save to see the stored form: the stamp is held as text, which keeps
    // all the digits of a value that a 32-bit number could not hold.
    const JsonValue* held =
        m_save->GetBucketForKey("while_away_time_stamp")->GetValue("while_away_time_stamp");
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(held->IsString());
    EXPECT_EQ(held->AsString(), "2200000000");
    Restart();
    now = 2'200'000'000 + 61;
    // The restart leaves the manager to be set up afresh, so the rate is registered again; the
    // stamp itself comes back from the save.
    RegisterRate(10.0f);
    Upgrades().Configure();
    ASSERT_NE(PopUp(), nullptr);
    EXPECT_EQ(PopUp()->amount(), 10);
    PopUp()->Close();
    RunUntilClosed();

    // A save from before: the stamp as a 32-bit number under the same key.
    now = START;
    // The cast loses nothing, as START - 3600 still fits in 32 bits. Reading it back gives an hour
    // away, so 60 * 10 = 600.
    m_save->SetInt("while_away_time_stamp", "", static_cast<std::int32_t>(START - 3600));
    Upgrades().CheckOfflineEarnings();
    ASSERT_NE(PopUp(), nullptr);
    EXPECT_EQ(PopUp()->amount(), 600);
}

TEST_F(OfflineEarningsTest, LargeAmountsArePaidInFull) {
    RegisterRate(1e9f);
    AwayFor(7200);
    Upgrades().Configure();
    ASSERT_NE(PopUp(), nullptr);
    PopUp()->OnContinueButtonPressed();
    // 120 minutes at 1e9 each. A balance or amount squeezed through 32 bits on the way to the bank
    // would show up here.
    EXPECT_EQ(Balance(), 120'000'000'000);
}

// ---- with the game's reward buttons

class EarningsButtonsTest : public OfflineEarningsTest {
protected:
    // The resource root, the component type and the binding have to be in place before Configure,
    // because that call opens the pop-up and hands the buttons their handlers. The journal is
    // cleared last, so the tests see just what the payout writes.
    void SetUp() override {
        OfflineEarningsTest::SetUp();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/gameplay");
        Engine::ComponentRegistry::AddStaticRegistration(&FakeEarningsButtons::RegisterType);
        // The cast yields null for any component that is not the fake, which marks it as not being
        // the reward buttons.
        GameBinding::Get().asVideoEarningsButtons =
            [](Engine::Component& c) -> IVideoEarningsButtons* {
            return dynamic_cast<FakeEarningsButtons*>(&c);
        };
        m_settings = std::make_shared<IVideoEarningsButtons::Settings>();
        Upgrades().RegisterOfflineEarnings("income", *Entry(10.0f, 60'000, 7'200'000), m_settings);
        AwayFor(600);  // 100
        Upgrades().Configure();
        ASSERT_NE(PopUp(), nullptr);
        m_buttons = PopUp()->GetComponentInChildren<FakeEarningsButtons>();
        ASSERT_NE(m_buttons, nullptr);
        // The handlers outlive the pop-up (and its buttons).
        m_clicked = m_buttons->clicked;
        m_success = m_buttons->success;
        analytics.journal.clear();
    }

    std::shared_ptr<IVideoEarningsButtons::Settings> m_settings;
    // Belongs to the pop-up and dangles once that has closed; tests that run past the closing use
    // the copied handlers instead.
    FakeEarningsButtons* m_buttons = nullptr;
    IVideoEarningsButtons::ButtonClicked m_clicked;
    IVideoEarningsButtons::VideoSuccess m_success;
};

TEST_F(EarningsButtonsTest, TheButtonsGetTheAmountTheSettingsAndTheirOwnDelay) {
    EXPECT_EQ(m_buttons->configured, 1);
    EXPECT_EQ(m_buttons->amount, 100);
    // Compares the shared pointers, so the buttons must get the very object that was registered
    // and not a copy.
    EXPECT_EQ(m_buttons->settings, m_settings);
    EXPECT_FALSE(m_buttons->forceTriple);
    // An empty function tests as false: the pop-up passes no handler for a failed ad.
    EXPECT_FALSE(m_buttons->adFailed);
    EXPECT_EQ(m_buttons->claimDelayOverrideSeconds, -1.0f);
}

TEST_F(EarningsButtonsTest, TriplePaysTheBaseOnThePressAndTwiceTheBaseAfterTheVideo) {
    now += 10;
    m_clicked(IVideoEarningsButtons::TRIPLE);
    EXPECT_EQ(Balance(), 100);
    EXPECT_EQ(Stamp(), now);
    // The pop-up counts as gone from the press on, although its object remains until the closing
    // animation has run.
    EXPECT_FALSE(OfflineEarningsPopUp::IsShowing());
    RunUntilClosed();  // the video plays over the closed pop-up

    // The handler has to work after its pop-up is destroyed. The base was paid on the press, so
    // the multiplier 3 adds 100 * (3 - 1) = 200 and the balance reaches 300.
    m_success(IVideoEarningsButtons::TRIPLE, 3);
    EXPECT_EQ(Balance(), 300);
    // Two payments but one report: the choice is written after the video, with the full 300.
    EXPECT_THAT(analytics.journal,
                ElementsAre("record currency_transaction soft_currency 100,100,offline_earnings",
                            "record currency_transaction soft_currency 200,300,offline_earnings",
                            "event offline_earnings_collected amount=300,choice=triple",
                            "record player_interaction reward_offline_earnings,TRIPLE,300"));
}

TEST_F(EarningsButtonsTest, DoubleWithAFailedVideoPaysTheBaseOnce) {
    m_clicked(IVideoEarningsButtons::DOUBLE);
    // The success handler is deliberately not called, which is all a failed video amounts to here.
    // The base from the press stays, and no choice is reported.
    RunUntilClosed();
    EXPECT_EQ(Balance(), 100);
    EXPECT_EQ(analytics.Lines("record currency").size(), 1u);
    EXPECT_TRUE(analytics.Lines("event").empty());
}

TEST_F(EarningsButtonsTest, CollectPaysNothingExtra) {
    m_clicked(IVideoEarningsButtons::COLLECT);
    // Multiplier 1 leaves 100 * (1 - 1) = 0 to add, so there is no second currency line, yet this
    // call is still what brings the report.
    m_success(IVideoEarningsButtons::COLLECT, 1);
    EXPECT_EQ(Balance(), 100);
    EXPECT_THAT(analytics.journal,
                ElementsAre("record currency_transaction soft_currency 100,100,offline_earnings",
                            "event offline_earnings_collected amount=100,choice=collect",
                            "record player_interaction reward_offline_earnings,COLLECT,100"));
}

TEST_F(EarningsButtonsTest, WithoutTheBindingThePopUpKeepsItsContinueButton) {
    PopUp()->Close();
    RunUntilClosed();
    // Without the binding the pop-up cannot recognise the buttons: they are still among its
    // children but Config is not called, and the continue button pays the base.
    GameBinding::Reset();
    AwayFor(600);
    Upgrades().CheckOfflineEarnings();
    ASSERT_NE(PopUp(), nullptr);
    auto* buttons = PopUp()->GetComponentInChildren<FakeEarningsButtons>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->configured, 0);
    PopUp()->OnContinueButtonPressed();
    EXPECT_EQ(Balance(), 100);
}

}  // namespace
