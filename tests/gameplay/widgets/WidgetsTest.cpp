/*
 * Drives five small widgets (timer, typewriter, palette picker, coin counter, sound switch) and
 * compares what they show or call with exact values. The timer, coin counter and switch are built
 * from JSON field strings that refer to other objects by name, so those objects are created first.
 * A frame of the gameplay fixture lasts a quarter second, which makes the expected times exact.
 * The timer's static state is cleared before each of its tests, and each palette case sets the
 * shared manager's list anew.
 */
#include "../GameplayTestSupport.h"
#include "../ToolkitTestSupport.h"

#include "core/Localisation/TextManager.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "gameplay/economy/SimpleBank.h"
#include "gameplay/widgets/CoinWidget.h"
#include "gameplay/widgets/SimplePaletteManager.h"
#include "gameplay/widgets/SoundToggleWidget.h"
#include "gameplay/widgets/TextWriter.h"
#include "gameplay/widgets/TimerWidget.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::UI::Text;
using ZBGameplay::TimerWidget;

namespace {

// What the timer's file-bound actions reached.
class ActionProbe final : public Engine::Component {
public:
    // Static because AddComponent() passes the probe no argument here. It points at the running
    // test's journal and is null otherwise, when calls are dropped.
    static inline std::vector<std::string>* journal = nullptr;
    // Records the action's own second, passed as its argument, beside the timer's action time at
    // the call: the action for 10 that runs with 9.75 s left gives "action 10 at 9".
    void Fired(std::int64_t time) {
        if (journal)
            journal->push_back("action " + std::to_string(time) + " at " +
                               std::to_string(TimerWidget::ActionTime()));
    }
};

class TimerWidgetTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        // ActionTime() is read through the class and not through a timer, so its value could
        // otherwise carry over from an earlier test.
        TimerWidget::ResetStatics();
        // The JSON from Make() names the component and its method as strings, so both must be
        // registered under these names before a timer is built.
        Engine::ComponentRegistry::Register<ActionProbe>("Test.ActionProbe")
            .Method("Fired", &ActionProbe::Fired);
        ActionProbe::journal = &journal;
        probe = GameObject::Create("Probe");
        probe->AddComponent<ActionProbe>();
        display = GameObject::Create("Display")->AddComponent<Text>();
    }
    void TearDown() override {
        // Cleared before the base fixture tears down, so that nothing fired during teardown writes
        // into this journal.
        ActionProbe::journal = nullptr;
        GameplayFixture::TearDown();
    }

    // A timer showing in `display` in that format, with actions at those seconds (in file order).
    TimerWidget& Make(int format, const std::vector<int>& actionTimes) {
        // The comma goes in front of every entry but the first, and an empty list gives "[]". Each
        // second is written twice, as the due time and as the argument of Fired(), so the journal
        // tells which action ran.
        std::string actions = "[";
        for (std::size_t i = 0; i < actionTimes.size(); ++i) {
            const std::string t = std::to_string(actionTimes[i]);
            actions += (i ? "," : "") + std::string(R"({"time": )") + t +
                       R"(, "action": [{"target": {"ref": "Probe", "component": "Test.ActionProbe"},
                          "method": "Fired", "args": [)" +
                       t + "]}]}";
        }
        actions += "]";
        return GameplayTest::Build<TimerWidget>(
            "Timer",
            R"({"m_display": {"ref": "Display"}, "m_displayFormat": )" + std::to_string(format) +
                R"(, "m_timeActions": )" + actions + "}",
            {probe, &display->gameObject()});
    }

    std::vector<std::string> journal;
    GameObject* probe = nullptr;
    Text* display = nullptr;
};

struct DisplayCase {
    const char* name;
    TimerWidget::Format format;
    float seconds;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter; without it the
// struct would be shown as raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class TimerDisplayTest : public TimerWidgetTest,
                         public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(TimerDisplayTest, ShowsTheRunningTimeInItsFormat) {
    const DisplayCase& c = GetParam();
    TimerWidget& timer = Make(c.format, {});
    timer.StartTimer();
    // Moves the time to the wanted value in one go; the step of zero seconds then refreshes the
    // text without adding anything.
    timer.AddTime(c.seconds);
    timer.Step(0.0f);
    EXPECT_EQ(display->text(), c.shown);
}

// Seconds are cut, not rounded, so 5.9 shows as 05. Minutes run on past 59 with no hour field:
// 6001 s is 100 minutes and 1 second. The plus-one format adds to the cut value: 75.4 becomes 75,
// then 76.
INSTANTIATE_TEST_SUITE_P(
    Formats, TimerDisplayTest,
    ::testing::Values(
        DisplayCase{"MinutesSeconds75_4", TimerWidget::MINUTES_SECONDS, 75.4f, "01:15"},
        DisplayCase{"MinutesSecondsUnderAMinute", TimerWidget::MINUTES_SECONDS, 5.9f, "00:05"},
        DisplayCase{"MinutesSecondsPastAnHour", TimerWidget::MINUTES_SECONDS, 6001.0f, "100:01"},
        DisplayCase{"Seconds", TimerWidget::SECONDS, 75.4f, "75"},
        DisplayCase{"SecondsPlus1", TimerWidget::SECONDS_PLUS_1, 75.4f, "76"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimerWidgetTest, ACountdownFiresItsLargestActionInItsFirstFrameAndTheRestOnTheWayDown) {
    TimerWidget& timer = Make(TimerWidget::SECONDS, {3, 10, 5});  // ordered when created
    int finished = 0;
    timer.StartCountDown(10.0f, [&finished] { ++finished; });

    frames.Step();  // 9.75 s
    EXPECT_EQ(journal, std::vector<std::string>{"action 10 at 9"});
    EXPECT_EQ(display->text(), "9");

    std::vector<std::string> shownAtAction;
    // Ten seconds take 40 frames at a quarter second each, so the limit of 60 only matters if the
    // timer fails to stop.
    for (int i = 0; i < 60 && timer.IsRunning(); ++i) {
        const std::size_t before = journal.size();
        frames.Step();
        // A longer journal means an action ran in this frame, so the text read here is what was on
        // screen together with it.
        if (journal.size() != before) shownAtAction.push_back(display->text());
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"action 10 at 9", "action 5 at 5", "action 3 at 3"}));
    EXPECT_EQ(shownAtAction, (std::vector<std::string>{"5", "3"}));
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetTime(), 0.0f);
    EXPECT_EQ(display->text(), "0");
    EXPECT_EQ(finished, 1);
    frames.Step();
    frames.Step();
    EXPECT_EQ(finished, 1);
}

TEST_F(TimerWidgetTest, AFinishedCountdownShowsOneInSecondsPlusOne) {
    TimerWidget& timer = Make(TimerWidget::SECONDS_PLUS_1, {});
    timer.StartCountDown(0.5f);
    frames.Step();
    frames.Step();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(display->text(), "1");
}

TEST_F(TimerWidgetTest, ACountUpFiresItsLargestActionAtOnce) {
    TimerWidget& timer = Make(TimerWidget::SECONDS, {2, 30});
    timer.StartTimer();
    frames.Step();
    // Counting up also starts with the largest second: 30 fires in the first frame, while the
    // whole second is still 0. The action for 2 comes when the whole second changes to 1, in the
    // fourth frame, and not at 2.
    EXPECT_EQ(journal, std::vector<std::string>{"action 30 at 0"});
    frames.Step();
    frames.Step();
    frames.Step();  // 1.0 s: the next second
    EXPECT_EQ(journal, (std::vector<std::string>{"action 30 at 0", "action 2 at 1"}));
}

TEST_F(TimerWidgetTest, ResetGoesBackToTheStartOfItsDirectionAndKeepsRunningAsItWas) {
    TimerWidget& timer = Make(TimerWidget::SECONDS, {});
    timer.StartCountDown(8.0f);
    frames.Step();
    timer.PauseTimer();
    timer.Reset();
    EXPECT_EQ(timer.GetTime(), 8.0f);
    EXPECT_FALSE(timer.IsRunning());

    // Turns the same timer from counting down to counting up, so the next Reset() must give 0 and
    // not the 8 of the earlier countdown.
    timer.StartTimer();
    frames.Step();
    timer.Reset();
    EXPECT_EQ(timer.GetTime(), 0.0f);
    EXPECT_TRUE(timer.IsRunning());
}

TEST_F(TimerWidgetTest, APausedTimerStandsStill) {
    TimerWidget& timer = Make(TimerWidget::SECONDS, {});
    timer.StartTimer();
    frames.Step();
    timer.PauseTimer();
    frames.Step();
    // The frame stepped while paused must not count. Quarters are exact in binary floating point,
    // so comparing for equality works.
    EXPECT_EQ(timer.GetTime(), 0.25f);
    timer.ResumeTimer();
    frames.Step();
    EXPECT_EQ(timer.GetTime(), 0.5f);
}

// ---- typewriter

class TextWriterTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        GameObject* object = GameObject::Create("Speech");
        text = object->AddComponent<Text>();
        // Set before the writer is added, so a test can see that adding the writer empties the
        // text before any frame runs.
        text->SetText("old");
        writer = object->AddComponent<ZBGameplay::TextWriter>();
    }

    // What the text shows after each frame until typing ends (at most 100 frames).
    std::vector<std::string> Type(const std::string& message) {
        std::vector<std::string> shown;
        bool done = false;
        writer->SetText(message, 0.25f, [&done] { done = true; });
        shown.push_back(text->text());  // the first step runs at once
        for (int i = 0; i < 100 && !done; ++i) {
            frames.Step();
            // Frames that leave the text unchanged are skipped, so the result lists the distinct
            // stages, whatever number of frames each one takes.
            if (shown.back() != text->text()) shown.push_back(text->text());
        }
        EXPECT_TRUE(done) << message;
        return shown;
    }

    Text* text = nullptr;
    ZBGameplay::TextWriter* writer = nullptr;
};

using Steps = std::vector<std::string>;

TEST_F(TextWriterTest, TakesTheTextOnItsObjectAndEmptiesIt) {
    EXPECT_EQ(text->text(), "");
}

TEST_F(TextWriterTest, ABoldTagPairAppearsInOneStep) {
    // The pair and its content form one step, so the text never holds an opening tag without its
    // end, while the characters around it still come singly.
    EXPECT_EQ(Type("A <b>big</b>!"), (Steps{"A", "A ", "A <b>big</b>", "A <b>big</b>!"}));
}

TEST_F(TextWriterTest, ATagWithoutItsClosingPartIsTypedCharacterByCharacter) {
    EXPECT_EQ(Type("<i>x"), (Steps{"<", "<i", "<i>", "<i>x"}));
}

TEST_F(TextWriterTest, WithoutRichTextTagsAreTypedCharacterByCharacter) {
    text->SetSupportRichText(false);
    EXPECT_EQ(Type("<b>a</b>").size(), 8u);
}

TEST_F(TextWriterTest, AnOpeningBracketAtTheEndIsAPlainCharacter) {
    EXPECT_EQ(Type("a<"), (Steps{"a", "a<"}));
    EXPECT_EQ(Type("a<b"), (Steps{"a", "a<", "a<b"}));
    // The closing tag lacks its last bracket, so there is no pair to take in one step and the six
    // characters make six steps.
    EXPECT_EQ(Type("<b></b"), (Steps{"<", "<b", "<b>", "<b><", "<b></", "<b></b"}));
}

TEST_F(TextWriterTest, FinishingShowsTheWholeMessageWithoutTheCallback) {
    bool called = false;
    writer->SetText("Hello there", 0.25f, [&called] { called = true; });
    frames.Step();
    writer->FinishMessage();
    EXPECT_EQ(text->text(), "Hello there");
    // Twenty frames outnumber the eleven characters of the message, giving typing that was wrongly
    // left running the time to change the text or call back.
    for (int i = 0; i < 20; ++i)
        frames.Step();
    EXPECT_FALSE(called);
    EXPECT_EQ(text->text(), "Hello there");
    writer->ClearMessage();
    EXPECT_EQ(text->text(), "");
}

TEST_F(TextWriterTest, ANewMessageReplacesOneBeingTyped) {
    writer->SetText("first message", 0.25f);
    frames.Step();
    // Leftover typing from the first message would add stages of its own, so the exact list shows
    // that it was dropped.
    EXPECT_EQ(Type("ok"), (Steps{"o", "ok"}));
}

// ---- palettes

struct PaletteCase {
    const char* name;
    int palettes;
    int level;
    int expected;  // -1: none
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

class PaletteTest : public GameplayTest::GameplayFixture,
                    public ::testing::WithParamInterface<PaletteCase> {};

// Carries its position in the list, so the test can tell which palette came back through the base
// type.
struct NumberedPalette final : ZBGameplay::SimplePaletteScriptable {
    explicit NumberedPalette(int n) : number(n) {}
    int number;
};

TEST_P(PaletteTest, PicksThePaletteOfTheLevelRoundTheList) {
    const PaletteCase& c = GetParam();
    std::vector<ZBGameplay::SimplePaletteManager::Palette> palettes;
    for (int i = 0; i < c.palettes; ++i)
        palettes.push_back(std::make_shared<NumberedPalette>(i));
    auto* manager = ZBGameplay::SimplePaletteManager::Instance();
    manager->SetPalettes(std::move(palettes));
    const auto palette = manager->GetPaletteForLevel(c.level);
    if (c.expected < 0) {
        EXPECT_EQ(palette, nullptr);
    } else {
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(dynamic_cast<const NumberedPalette&>(*palette).number, c.expected);
    }
}

// Levels wrap by the list length in both directions: 6 of 4 gives 2, -1 gives 3, and -6 gives 2,
// since -6 + 8 = 2. The % operator alone gives -2 for the last one, which is no index. An empty
// list must give null.
INSTANTIATE_TEST_SUITE_P(Levels, PaletteTest,
                         ::testing::Values(PaletteCase{"Level6OfFour", 4, 6, 2},
                                           PaletteCase{"Level0", 4, 0, 0},
                                           PaletteCase{"Level3", 4, 3, 3},
                                           PaletteCase{"NegativeWraps", 4, -1, 3},
                                           PaletteCase{"NegativePastTheList", 4, -6, 2},
                                           PaletteCase{"NoPalettes", 0, 5, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the coin counter and the sound switch, over the core's services

class CoreWidgetsTest : public ToolkitTest::ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        m_text.Initialise();
        m_text.localisationManager()->SetLanguage("en");
        ZBCore::Ziroduzi::InitialiseLocalisationZiroduzi(&m_text);
        bank = ZBGameplay::SimpleBank::Instance();
        shown = GameObject::Create("Money")->AddComponent<Text>();
    }

    ZBGameplay::CoinWidget& MakeCoins(const std::string& fields) {
        return GameplayTest::Build<ZBGameplay::CoinWidget>("Coins", fields, {&shown->gameObject()});
    }

    // The core receives this object's address in SetUp(), so it is a member that lasts as long as
    // the test.
    ZBLocalisation::TextManager m_text;
    ZBGameplay::SimpleBank* bank = nullptr;
    Text* shown = nullptr;
};

TEST_F(CoreWidgetsTest, TheCoinCounterStepsAQuarterOfTheGapTowardTheNewBalance) {
    bank->OverrideMoney(100);
    auto& coins = MakeCoins(R"({"m_currentMoney": {"ref": "Money"}, "m_currencyPrefix": "$",
                                "m_currencySuffix": " c"})");
    EXPECT_EQ(shown->text(), "$100 c");
    host.Step();  // its first frame: it hears the bank from now on
    bank->AddMoney(100);
    std::vector<std::int64_t> steps;
    for (int i = 0; i < 600 && coins.shownValue() != 200; ++i) {
        host.Step();
        if (steps.empty() || steps.back() != coins.shownValue())
            steps.push_back(coins.shownValue());
    }
    // An ASSERT, because the iterators and indices below reach three entries in from either end
    // and need that many steps to exist.
    ASSERT_GE(steps.size(), 5u);
    // Each step is a quarter of what is left, cut to whole coins: 100 / 4 = 25 gives 125, 75 / 4 =
    // 18 gives 143, and 57 / 4 = 14 gives 157.
    EXPECT_EQ(std::vector<std::int64_t>(steps.begin(), steps.begin() + 3),
              (std::vector<std::int64_t>{125, 143, 157}));
    // A quarter of a gap below four is cut to zero, so the counter arrives only because it moves
    // by at least one coin.
    EXPECT_EQ(steps.back(), 200);
    // The last steps are single coins.
    EXPECT_EQ(steps[steps.size() - 2], 199);
    EXPECT_EQ(steps[steps.size() - 3], 198);
    EXPECT_EQ(shown->text(), "$200 c");
}

TEST_F(CoreWidgetsTest, TheCoinCounterShowsTheLocalisedMoneyFormat) {
    bank->OverrideMoney(1234567);
    MakeCoins(R"({"m_currentMoney": {"ref": "Money"}, "m_localised": true})");
    EXPECT_EQ(shown->text(), "1,234,567");
}

TEST_F(CoreWidgetsTest, SettingTheCounterWithoutAnimationJumps) {
    auto& coins = MakeCoins(R"({"m_currentMoney": {"ref": "Money"}, "m_valueInterpSpeed": 0})");
    coins.SetValue(50, false);
    EXPECT_EQ(shown->text(), "50");
    // With animation the call sets a target, and the shown value stays at 50 until frames run.
    coins.SetValue(90, true);
    EXPECT_EQ(coins.shownValue(), 50);
    host.Step();
    host.Step();
    // A speed below 1 counts as 1: the whole gap in one step.
    EXPECT_EQ(coins.shownValue(), 90);
}

TEST_F(CoreWidgetsTest, TheSoundSwitchTurnsMusicAndEffectsTogether) {
    GameObject* on = GameObject::Create("On");
    GameObject* off = GameObject::Create("Off");
    auto& toggle = GameplayTest::Build<ZBGameplay::SoundToggleWidget>(
        "Sound", R"({"m_on": {"ref": "On"}, "m_off": {"ref": "Off"}})", {on, off});
    m_audio.SetMusicEnabled(true);
    m_audio.SetSFXEnabled(true);
    host.Step();
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());

    toggle.OnMusicTooglePressed();
    EXPECT_FALSE(m_audio.MusicEnabled());
    EXPECT_FALSE(m_audio.SFXEnabled());
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());

    // Effects off alone: the switch follows music and turns both on.
    m_audio.SetMusicEnabled(false);
    // Flipping each setting by itself would leave music on and effects off here; both must instead
    // take the opposite of the music setting.
    m_audio.SetSFXEnabled(true);
    toggle.OnMusicTooglePressed();
    EXPECT_TRUE(m_audio.MusicEnabled());
    EXPECT_TRUE(m_audio.SFXEnabled());
    EXPECT_TRUE(on->activeSelf());
}

}  // namespace
