/*
 * Plays promotion ads through the display driver and checks what comes out: callbacks, touch
 * records, stage starts and web view calls. Build() turns stage specs into one interstitial and
 * loads it into the driver, so load failures already appear there; Show() then starts playback.
 * Tests drive the show through the stage doubles or by stepping frames, and compare the collected
 * strings in order. The later tests add a click-through, where a stage opens a recorded web view
 * that must go away on resume, close or stage end.
 */
#include "XPromoTestSupport.h"

#include "core/Events/CoreEvents.h"
#include "services/promotion/DurationTimer.h"
#include "services/promotion/XPromoStateMachineManager.h"

#include <gtest/gtest.h>

namespace {

using namespace XPromoTest;
using Driver = ZBXPromo::UI::DisplayDriverManager;
using P = ZBAnalytics::Analytics::AnalyticParameterTypes;

// A driver over doubles for one ad, shown with its outcomes noted.
class XPromoStageMachineTest : public XPromoFixture {
protected:
    void SetUp() override {
        XPromoFixture::SetUp();
        stageDoubles.emplace();
    }
    void Build(std::vector<StageSpec> stages) {
        Make();
        manager->InitializeXPromoAds(Struct({{"A", "c1", "ml", 0, 0, 1.0f}}, {}),
                                     {Creative("c1", "int", std::move(stages))});
        ad = manager->Ads(AdType::INTERSTITIAL).at(0);
        driver = std::make_unique<Driver>();
        // Stages are made during this call, so made is filled and a load failure is noted before
        // any Show().
        driver->InitializeCrossPromo(ad,
                                     [this](const auto&) { outcomes.push_back("load failed"); });
    }
    void Show() {
        driver->DisplayCrossPromo(
            "u-1", [this] { outcomes.push_back("failed"); },
            [this] { outcomes.push_back("skipped"); }, [this] { outcomes.push_back("finished"); },
            [this] { outcomes.push_back("clicked"); });
    }
    // Each touches record as "stage/partition data".
    std::vector<std::string> Touches() const {
        std::vector<std::string> out;
        for (const auto& r : analytics.Of<ZBAnalytics::Analytics::AdTouchesSchema>()) {
            EXPECT_EQ(Value<P::AppAdID>(*r), "c1");
            EXPECT_EQ(Value<P::AppAdUniqueId>(*r), "u-1");
            // The stage index counts from 1 and the partition index from 0; a record without touch
            // data ends in a dash, so a first stage left without clicks gives "1/0 -".
            out.push_back(
                std::to_string(Value<P::AppAdStageIndex>(*r)) + "/" +
                std::to_string(Value<P::AppAdPartitionIndex>(*r)) + " " +
                (r->HasDictValue<P::AppAdData>() ? Value<P::AppAdData>(*r) : std::string("-")));
        }
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }

    // After the fixture's reset of the stage makers.
    std::optional<StageDoubles> stageDoubles;
    std::shared_ptr<ZBXPromo::XPromoAds::XPromoAd> ad;
    std::unique_ptr<Driver> driver;
    std::vector<std::string> outcomes;
};

// The first stage has no duration and waits for the skip. The second runs 1000 ms, read as 1
// second: 30 frames are too few, 70 in total are enough. Skipping between stages reports no
// outcome; only the end of the last stage does.
TEST_F(XPromoStageMachineTest, SkipStartsTheVideoAndItsDurationEndsTheShow) {
    Build({{"s/1.jpg", "jpg"}, {"s/2.mp4", "mp4", {{"duration", 1000}}}});
    Show();
    ASSERT_EQ(stageDoubles->made.size(), 2u);
    stageDoubles->made[0]->SetTouches("AAAA");
    stageDoubles->made[0]->OnSkipped();
    EXPECT_EQ(Touches(), (std::vector<std::string>{"1/0 AAAA"}));
    EXPECT_EQ(stageDoubles->log, (std::vector<std::string>{"start s/1.jpg", "start s/2.mp4"}));
    EXPECT_TRUE(outcomes.empty());
    Frames(30);
    EXPECT_TRUE(outcomes.empty());
    Frames(40);
    EXPECT_EQ(Touches(), (std::vector<std::string>{"1/0 AAAA", "2/0 -"}));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"finished"}));
    EXPECT_EQ(stageDoubles->made[1]->durationTimer(), nullptr);
}

// Exit differs from a skip: it ends the whole show, so the second stage never starts and leaves no
// touch record.
TEST_F(XPromoStageMachineTest, CloseOnTheFirstOfTwoEndsTheShow) {
    Build({{"s/1.png"}, {"s/2.png"}});
    Show();
    stageDoubles->made[0]->OnExit();
    EXPECT_EQ(Touches(), (std::vector<std::string>{"1/0 -"}));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"finished"}));
    EXPECT_EQ(stageDoubles->log, (std::vector<std::string>{"start s/1.png"}));
}

// A click closes the current partition, and the skip closes the last one: two clicks and a skip on
// stage 1 write partitions 0, 1 and 2. Counting starts again at 0 on stage 2.
TEST_F(XPromoStageMachineTest, ClicksCountPartitionsUntilTheSkip) {
    Build({{"s/1.png"}, {"s/2.png"}});
    Show();
    stageDoubles->made[0]->OnUrlOpened("https://example.com/a", false);
    stageDoubles->made[0]->OnUrlOpened("https://example.com/b", false);
    stageDoubles->made[0]->OnSkipped();
    EXPECT_EQ(Touches(), (std::vector<std::string>{"1/0 -", "1/1 -", "1/2 -"}));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"clicked", "clicked"}));
    stageDoubles->made[1]->OnSkipped();
    EXPECT_EQ(Touches().back(), "2/0 -");
    EXPECT_EQ(outcomes.back(), "finished");
}

// Timers are given in milliseconds, the expected values in whole seconds.
struct TimerCase {
    const char* name;
    std::vector<std::pair<std::string, int>> timers;
    int close;
    int skip;
    int duration;
};

// GoogleTest calls this to name the case in a failure message.
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class XPromoTimerTest : public XPromoStageMachineTest,
                        public ::testing::WithParamInterface<TimerCase> {};

TEST_P(XPromoTimerTest, MillisecondsBecomeWholeSeconds) {
    const auto& c = GetParam();
    Build({{"s/1.png", "png", c.timers}});
    ASSERT_EQ(driver->stateList().size(), 1u);
    const auto& stage = *driver->stateList()[0];
    EXPECT_EQ(stage.closeButtonTimer(), c.close);
    EXPECT_EQ(stage.skipButtonTimer(), c.skip);
    EXPECT_EQ(stage.duration(), c.duration);
    EXPECT_FALSE(stage.hasCTA());
    EXPECT_EQ(stage.clickUrl(), "https://example.com/click/A");
}

// The rest is dropped: 999 gives 0 and 2500 gives 2. A key that is missing, or differs in case
// such as Close, leaves its timer at 0 without touching the others.
INSTANTIATE_TEST_SUITE_P(
    Timers, XPromoTimerTest,
    ::testing::Values(TimerCase{"CloseSkipNoDuration", {{"close", 10000}, {"skip", 999}}, 10, 0, 0},
                      TimerCase{"TruncatedDuration", {{"duration", 2500}}, 0, 0, 2},
                      TimerCase{"KeysAreExact", {{"Close", 5000}, {"skip", 3000}}, 0, 3, 0}));

// Loading stops at the gif: stage 1 is already made, stage 3 is never reached, and the failure is
// reported once, from Build().
TEST_F(XPromoStageMachineTest, GifSecondStageFailsOnceAndBuildsNothingFurther) {
    Build({{"s/1.png"}, {"s/2.gif", "gif"}, {"s/3.png"}});
    EXPECT_EQ(outcomes, (std::vector<std::string>{"load failed"}));
    EXPECT_EQ(stageDoubles->made.size(), 1u);
}

// Having no stages is not a load failure; it is reported only when the show is asked for.
TEST_F(XPromoStageMachineTest, EmptyListFailsTheShow) {
    Build({});
    Show();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"failed"}));
}

// The placeholder stage ends by itself: at its duration, or at once.
TEST_F(XPromoStageMachineTest, PlaceholderEndsAtItsDurationOrAtOnce) {
    // Removes the doubles set up by the fixture; it has to precede Build(), which is where stages
    // are made.
    ZBXPromo::UI::DisplayDriverManager::ResetStageFactories();
    Build({{"s/1.png"}, {"s/2.png", "png", {{"duration", 1000}}}});
    Show();
    EXPECT_EQ(Touches(), (std::vector<std::string>{"1/0 -"}));
    EXPECT_TRUE(outcomes.empty());
    Frames(70);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"finished"}));
}

// ---- the click-through view

class XPromoClickThroughTest : public XPromoStageMachineTest {
protected:
    void SetUp() override {
        XPromoStageMachineTest::SetUp();
        // Subscribed after the base setup, because ResetHubs() there resets this event hub too.
        ZBXPromo::Events::XPromoDisplayDriverEvents::OnDestroyedUniWebViewURLEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(this), [this] { ++destroyedEvents; });
        Build({{"s/1.png"}});
        Show();
        stage = stageDoubles->made.at(0);
    }
    Platform::RecordedWebView* View() const {
        const auto live = Platform::RecordedWebView::Live();
        return live.empty() ? nullptr : live.back();
    }

    StageDouble* stage = nullptr;
    int destroyedEvents = 0;
};

TEST_F(XPromoClickThroughTest, ViewFillsTheScreenAndItsToolbarComesWithThePage) {
    stage->OnUrlOpened("https://example.com/game", false);
    ASSERT_NE(View(), nullptr);
    View()->FirePageFinished("https://example.com/game");
    EXPECT_EQ(Platform::RecordedWebView::Calls(),
              (std::vector<std::string>{"create", "spinner 1", "frame 0 0 1080 1920",
                                        "load https://example.com/game", "show fade=0 0.4",
                                        "toolbar bottom animated=0"}));
    EXPECT_TRUE(stage->urlOpened());
}

// Going to the background keeps the view; coming back destroys it, sends the event once and clears
// the opened flag.
TEST_F(XPromoClickThroughTest, ResumeDestroysTheViewWithItsEvent) {
    stage->OnUrlOpened("https://example.com/game", false);
    ZBCore::Events::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
    EXPECT_NE(View(), nullptr);
    ZBCore::Events::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(destroyedEvents, 1);
    EXPECT_FALSE(stage->urlOpened());
    EXPECT_EQ(Platform::RecordedWebView::Calls().back(), "destroy");
}

// Two page starts in one view open the store once. Closing the view ends that click-through, so a
// page start in the next one opens it again, giving 2 in total.
TEST_F(XPromoClickThroughTest, StoreLinkOpensOncePerClickThrough) {
    stage->OnUrlOpened("https://example.com/game", false);
    View()->FirePageStarted("https://example.com/game");
    View()->FirePageStarted("https://example.com/game/2");
    EXPECT_EQ(Platform::UrlOpener::Opened(),
              (std::vector<std::string>{ZBXPromo::UI::XPromoState::StoreLink()}));
    EXPECT_TRUE(View()->FireShouldClose());
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(destroyedEvents, 1);
    stage->OnUrlOpened("https://example.com/game", false);
    View()->FirePageStarted("https://example.com/game");
    EXPECT_EQ(Platform::UrlOpener::Opened().size(), 2u);
}

// No view is even created for these four, yet each one still reports a click.
TEST_F(XPromoClickThroughTest, OnlyWebAddressesLoadButTheClickCounts) {
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", ""})
        stage->OnUrlOpened(url, false);
    EXPECT_TRUE(Platform::RecordedWebView::Calls().empty());
    EXPECT_EQ(outcomes.size(), 4u);
}

// Blank text counts as no link. The setting is read at each call, so the same stage picks up the
// changed value; no click is reported and no view opens.
TEST_F(XPromoClickThroughTest, PrivacyLinkGoesThroughTheUrlOpener) {
    XSettings().privacyURL = "   ";
    stage->GoToPrivateURL();
    EXPECT_TRUE(Platform::UrlOpener::Opened().empty());
    XSettings().privacyURL = "https://example.com/privacy";
    stage->GoToPrivateURL();
    EXPECT_EQ(Platform::UrlOpener::Opened(),
              (std::vector<std::string>{"https://example.com/privacy"}));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(Platform::RecordedWebView::Calls().empty());
}

// This is the only stage, so the skip also ends the show; the view must not stay on screen after
// it.
TEST_F(XPromoClickThroughTest, StageEndDropsAnOpenView) {
    stage->OnUrlOpened("https://example.com/game", false);
    stage->OnSkipped();
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(outcomes.back(), "finished");
}

}  // namespace
