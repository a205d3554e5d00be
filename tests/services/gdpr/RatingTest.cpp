/*
 * Tests when RatingsManager lets the rating prompt appear, and what RatePopUp then does with a
 * rating. The first part goes through TryShow and depends on recorded plays and saved flags; the
 * rest opens the popup directly with Show, so no plays are needed. A star press sets the rating,
 * and confirming leads to the store page from 4 stars up and to a feedback mail below that. Star
 * fills, the confirm button and the store's pause are timed, so the tests step frames and look
 * around the expected moment.
 */
#include "services/gdpr/RatePopUp.h"
#include "services/gdpr/RatingsManager.h"

#include "GDPRTestSupport.h"
#include "core/SaveData/Buckets/BucketRating.h"
#include "core/SaveData/Buckets/BucketUseStats.h"
#include "platform/device/StoreReview.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZBRating::RatePopUp;
using ZBRating::RatingsManager;
using RatingBucket = ZBCore::SaveData::BucketRating;

class TestRatingInterface final : public Engine::Component, public ZBRating::IRatingDelegate {
public:
    Engine::TemplateRef GetRatingPrefabObject() const override { return prefab; }
    Engine::TemplateRef prefab{"Prefabs/Popups/RatePopUp"};
};

class RatingTest : public GDPRTest::GDPRFixture {
protected:
    // With these values a rating of 4 or 5 counts as high and the prompt is due from the second
    // play. The cases below count on both numbers, so a change here means changing them too.
    void SetUp() override {
        GDPRFixture::SetUp();
        auto& rating = *settings.document->ratingsSettings;
        rating.enabled = true;
        rating.ratingReviewThreshold = 4;
        rating.showAfterXGames = 2;
        settings.document->links = std::make_unique<ZBGameSettings::Links>();
        settings.document->links->appstoreAndroidURL = "https://example.com/police/android";
        settings.document->links->appstoreIOSURL = "https://example.com/police/ios";
    }

    // Builds a new delegate and manager on every call, so no manager carries anything over to the
    // next. Success is a rise in the number of active popups, not a number above zero, as an
    // earlier popup may still be open.
    bool TryShow() {
        auto* del =
            Engine::GameObject::Create("RatingInterface")->AddComponent<TestRatingInterface>();
        RatingsManager manager;
        manager.Initialise(Engine::Ref<ZBRating::IRatingDelegate>(del));
        const int before = ZBCore::UI::PopUpBase::NumPopupsActive();
        manager.TryShowRatingsPopUp();
        return ZBCore::UI::PopUpBase::NumPopupsActive() > before;
    }
    void Plays(int n) {
        for (int i = 0; i < n; ++i)
            m_useStats->RecordANewPlay();
    }
    RatePopUp& Show() {
        auto* popup = ZBCore::UI::PopUpBase::ShowPopup<RatePopUp>("Prefabs/Popups/RatePopUp",
                                                                  [this] { ++m_closed; });
        EXPECT_NE(popup, nullptr);
        Frames(30);
        return *popup;
    }
    static std::vector<std::string> StarStates(const RatePopUp& popup) {
        std::vector<std::string> states;
        for (const auto& star : popup.m_stars)
            states.push_back(star->GetCurrentAnim());
        return states;
    }
    std::string Localised(const std::string& key) const { return m_text->Get(key); }
    static bool Shown(const Engine::Ref<Engine::GameObject>& object) {
        return object.Get() && object->activeInHierarchy();
    }
    static std::vector<std::string> StoreCalls() {
        std::vector<std::string> calls;
        for (const auto& call : Platform::Device::Calls())
            if (call.name == Platform::StoreReview::CALL_NAME) calls.push_back(call.args.at(0));
        return calls;
    }
    // Seconds of frames at the fixture's step.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    int m_closed = 0;
};

// ---- when the prompt shows

TEST_F(RatingTest, ShownFromTheSecondPlayOnceAndNeverAgain) {
    Plays(1);
    EXPECT_FALSE(TryShow());
    Plays(1);
    EXPECT_TRUE(TryShow());
    // Dismissed, and the process killed at once: it is still known to have shown.
    Engine::GameObject::FindObjectOfType<RatePopUp>()->OnNotNowPressed();
    // Kill drops what was only in memory, so the flag read next must have been saved by the time
    // the prompt was dismissed, not at some later orderly shutdown.
    Kill();
    EXPECT_TRUE(ZBCore::Ziroduzi::Core()->GetBool(RatingBucket::RATING_SHOWN, false));
    Plays(3);
    EXPECT_FALSE(TryShow());
}

// Each case breaks one condition and leaves the others met, so a prompt that stays away can be put
// down to that condition alone.
struct NotShownCase {
    const char* name;
    bool enabled;
    bool updated;
    bool noTemplate;
};

void PrintTo(const NotShownCase& c, std::ostream* os) {
    *os << c.name;
}

class RatingNotShownTest : public RatingTest, public ::testing::WithParamInterface<NotShownCase> {};

TEST_P(RatingNotShownTest, NothingShowsAndNothingIsMarked) {
    const NotShownCase& c = GetParam();
    settings.document->ratingsSettings->enabled = c.enabled;
    if (c.updated)
        ZBCore::Ziroduzi::Core()->SetString(
            ZBCore::SaveData::BucketUseStats::ORIGINAL_INSTALL_VERSION, "0.0.1");
    Plays(5);
    // TryShow would supply the default prefab, so this case sets up its own delegate with an empty
    // one.
    if (c.noTemplate) {
        auto* del =
            Engine::GameObject::Create("RatingInterface")->AddComponent<TestRatingInterface>();
        del->prefab = {};
        RatingsManager manager;
        manager.Initialise(Engine::Ref<ZBRating::IRatingDelegate>(del));
        manager.TryShowRatingsPopUp();
        EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
    } else {
        EXPECT_FALSE(TryShow());
    }
    // An attempt that showed nothing must not use up the prompt's single showing.
    EXPECT_FALSE(ZBCore::Ziroduzi::Core()->GetBool(RatingBucket::RATING_SHOWN, false));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatingNotShownTest,
    ::testing::Values(
        NotShownCase{.name = "Disabled", .enabled = false, .updated = false, .noTemplate = false},
        NotShownCase{
            .name = "UpdatedSinceInstall", .enabled = true, .updated = true, .noTemplate = false},
        NotShownCase{.name = "NoTemplate", .enabled = true, .updated = false, .noTemplate = true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stars

TEST_F(RatingTest, ItOpensAskingAndWithoutTheConfirmButton) {
    RatePopUp& popup = Show();
    EXPECT_EQ(popup.m_title->text(), "Enjoying " + Localised("Generic.GameName") + "?");
    EXPECT_EQ(popup.m_content->text(), Localised(RatePopUp::TEXT_PLEASERATE));
    EXPECT_FALSE(Shown(popup.m_button));
    EXPECT_EQ(StarStates(popup), std::vector<std::string>(5, "Empty"));
}

// A series of presses and the state expected after the last one. Even for two presses events holds
// a single line, as a rating replaced in time is not reported.
struct StarCase {
    const char* name;
    std::vector<int> presses;  // stars, pressed 0.5 s apart
    const char* content;
    const char* button;  // the confirm button's text once shown, "" hidden
    std::vector<std::string> events;
};

void PrintTo(const StarCase& c, std::ostream* os) {
    *os << c.name;
}

class RatingStarTest : public RatingTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(RatingStarTest, HighRatingsGoToTheStoreAndLowOnesToFeedback) {
    const StarCase& c = GetParam();
    RatePopUp& popup = Show();
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
        // Half a second is within the 1.5 s before a low rating becomes final, so the next press
        // still replaces it. In ThreeThenFive, 3 is pressed at 0 s and 5 at 0.5 s; two seconds
        // later only rating=5 has been reported.
        if (i > 0) Seconds(0.5);
        popup.OnStarPressed(c.presses[i]);
    }
    EXPECT_EQ(popup.m_content->text(), Localised(c.content));
    Seconds(2.0);
    EXPECT_EQ(Shown(popup.m_button), std::string(c.button) != "");
    if (std::string(c.button) != "") {
        EXPECT_EQ(popup.m_buttonText->text(), Localised(c.button));
    }
    EXPECT_EQ(analytics.Events("rate_us_pressed"), c.events);
    // Rated: more presses are ignored.
    popup.OnStarPressed(1);
    EXPECT_EQ(popup.rating(), c.presses.back());
}

// 4 and 3 lie on either side of the threshold, which shows that a rating equal to it counts as
// high. The pairs check a low rating raised above it and one that stays below.
INSTANTIATE_TEST_SUITE_P(Threshold4, RatingStarTest,
                         ::testing::Values(StarCase{"Four",
                                                    {4},
                                                    RatePopUp::RATING_HIGH,
                                                    RatePopUp::TEXT_RATE,
                                                    {"rate_us_pressed rating=4"}},
                                           StarCase{"Three",
                                                    {3},
                                                    RatePopUp::RATING_LOW,
                                                    RatePopUp::TEXT_FEEDBACK,
                                                    {"rate_us_pressed rating=3"}},
                                           StarCase{"ThreeThenFive",
                                                    {3, 5},
                                                    RatePopUp::RATING_HIGH,
                                                    RatePopUp::TEXT_RATE,
                                                    {"rate_us_pressed rating=5"}},
                                           StarCase{"OneThenTwo",
                                                    {1, 2},
                                                    RatePopUp::RATING_LOW,
                                                    RatePopUp::TEXT_FEEDBACK,
                                                    {"rate_us_pressed rating=2"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatingTest, TheFeedbackButtonShowsOneAndAHalfSecondsAfterALowRating) {
    RatePopUp& popup = Show();
    popup.OnStarPressed(3);
    // 1.4 s is 84 frames and the further 0.2 s is 12, so the button must appear between 1.4 and
    // 1.6 s after the press.
    Seconds(1.4);
    EXPECT_FALSE(Shown(popup.m_button));
    Seconds(0.2);
    EXPECT_TRUE(Shown(popup.m_button));
    EXPECT_TRUE(popup.rated());
}

TEST_F(RatingTest, StarsFillOneByOneInRealTimeWhileTheGameIsStopped) {
    RatePopUp& popup = Show();
    // At a time scale of 0 a scaled timer would stand still, so stars that fill here must be
    // running on unscaled time.
    Engine::Time::SetTimeScale(0.0f);
    popup.OnStarPressed(5);
    std::vector<std::vector<std::string>> seen;
    for (int i = 0; i < 5; ++i) {
        // The samples fall at 0.05, 0.15, 0.25 s and so on, midway between two fills, so a frame
        // more or less does not change the result. At 0.25 s three stars are filled, the first
        // having filled straight away.
        Frames(3);  // 0.05 s into each 0.1 s step
        seen.push_back(StarStates(popup));
        Frames(3);
    }
    // Put back before the check: the scale belongs to the engine, not to this popup, and could
    // carry over into whatever runs next.
    Engine::Time::SetTimeScale(1.0f);
    const std::string E = "Empty", F = "FilledIn";
    EXPECT_EQ(
        seen,
        (std::vector<std::vector<std::string>>{
            {F, E, E, E, E}, {F, F, E, E, E}, {F, F, F, E, E}, {F, F, F, F, E}, {F, F, F, F, F}}));
}

TEST_F(RatingTest, ANewPressStopsTheFillsOfTheLastOne) {
    RatePopUp& popup = Show();
    popup.OnStarPressed(3);
    // After 0.05 s only the first star has filled; the second and third are due at 0.1 and 0.2 s.
    // Had the new press left them running, both would be filled a second later.
    Frames(3);
    popup.OnStarPressed(1);
    Seconds(1.0);
    EXPECT_EQ(StarStates(popup),
              (std::vector<std::string>{"FilledIn", "Empty", "Empty", "Empty", "Empty"}));
}

// ---- the feedback mail

TEST_F(RatingTest, EscapingSendsSpacesAsPercent20AndPlusAsItsCode) {
    // A mailto link takes a plus literally, so the form style of writing a space as + would put
    // plus signs in the subject; a real plus needs its own code to stay apart.
    EXPECT_EQ(RatePopUp::Escape("a b+c"), "a%20b%2Bc");
    EXPECT_EQ(RatePopUp::Escape("x&y=z?"), "x%26y%3Dz%3F");
}

TEST_F(RatingTest, ConfirmingALowRatingMailsFeedbackAndCloses) {
    RatePopUp& popup = Show();
    popup.OnStarPressed(2);
    Seconds(1.6);
    popup.OnConfirmPressed();
    const std::string game = RatePopUp::Escape(Localised("Generic.GameName"));
    EXPECT_EQ(Platform::UrlOpener::Opened(),
              std::vector<std::string>{"mailto:support@example.com?subject=Feedback%20on%20" +
                                       game + "&body=Player%20player-7%3A%20"});
    Frames(60);
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(analytics.CloseTypes(), std::vector<std::string>{"Leave Feedback"});
}

TEST_F(RatingTest, ConfirmingOfflineShowsTheInformationPopUpAndStaysOpen) {
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) {
        p.reachability = Platform::NetworkReachability::NotReachable;
    });
    RatePopUp& popup = Show();
    popup.OnStarPressed(5);
    popup.OnConfirmPressed();
    EXPECT_TRUE(StoreCalls().empty());
    // Two popups are active: the prompt and the message. The lock layer must be off, or the player
    // could not go on with the prompt afterwards.
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 2);
    EXPECT_FALSE(Shown(popup.m_lockInputLayer));
    Frames(60);
    EXPECT_EQ(m_closed, 0);
}

// ---- the store page

TEST_F(RatingTest, TheStorePathLocksInputAndClosesWhenTheGameLeaves) {
    Platform::LogCapture log;
    RatePopUp& popup = Show();
    popup.OnStarPressed(5);
    popup.OnConfirmPressed();
    EXPECT_EQ(StoreCalls(), std::vector<std::string>{"https://example.com/police/android"});
    EXPECT_TRUE(log.Contains("https://example.com/police/android"));
    EXPECT_TRUE(Shown(popup.m_lockInputLayer));
    // leftFeedback is already true once the store has been asked, before the pause arrives; the
    // pause is what then closes the prompt.
    EXPECT_TRUE(popup.leftFeedback());
    // The pause comes at the next frame's start; the prompt goes with it.
    Frames(1);
    EXPECT_TRUE(Engine::Application::isPaused());
    Frames(60);
    EXPECT_EQ(m_closed, 1);
    // Back from the store after the profile's two seconds.
    Seconds(0.8);
    // By now 1 + 60 + 48 = 109 frames have run, about 1.8 s, so the two seconds are not over; the
    // next 24 frames bring it to about 2.2 s.
    EXPECT_TRUE(Engine::Application::isPaused());
    Seconds(0.4);
    EXPECT_FALSE(Engine::Application::isPaused());
}

TEST_F(RatingTest, OnAnIPhoneTheIOSPageOpens) {
    Platform::Device::EditProfile([](Platform::DeviceProfile& p) { p.platform = "iPhone"; });
    RatePopUp& popup = Show();
    popup.OnStarPressed(4);
    popup.OnConfirmPressed();
    EXPECT_EQ(StoreCalls(), std::vector<std::string>{"https://example.com/police/ios"});
}

struct StoreFailCase {
    const char* name;
    std::optional<std::string> link;  // none: no links section
    bool failing;
};

void PrintTo(const StoreFailCase& c, std::ostream* os) {
    *os << c.name;
}

class RatingStoreFailTest : public RatingTest,
                            public ::testing::WithParamInterface<StoreFailCase> {};

TEST_P(RatingStoreFailTest, AnythingButAnHttpsPageThatOpensUnlocksAndStaysOpen) {
    const StoreFailCase& c = GetParam();
    if (c.link)
        settings.document->links->appstoreAndroidURL = *c.link;
    else
        settings.document->links.reset();
    if (c.failing)
        Platform::Device::EditProfile([](Platform::DeviceProfile& p) {
            p.failingCalls = {Platform::StoreReview::CALL_NAME};
        });
    RatePopUp& popup = Show();
    popup.OnStarPressed(5);
    popup.OnConfirmPressed();
    EXPECT_FALSE(Shown(popup.m_lockInputLayer));
    EXPECT_FALSE(popup.leftFeedback());
    EXPECT_TRUE(Platform::UrlOpener::Opened().empty());
    Frames(60);
    EXPECT_FALSE(Engine::Application::isPaused());
    EXPECT_EQ(m_closed, 0);
    // It may be tried again.
    EXPECT_TRUE(Shown(popup.m_button));
}

// The first three cases offer no https page, through a wrong scheme or no links at all; the last
// has a good address but a store call that fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, RatingStoreFailTest,
    ::testing::Values(StoreFailCase{"PlainHttp", "http://x", false},
                      StoreFailCase{"NoLinks", std::nullopt, false},
                      StoreFailCase{"NotALink", "market://details?id=x", false},
                      StoreFailCase{"FailingCall", "https://example.com/police/android", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RatingTest, NoPauseWithinFiveSecondsUnlocksThePrompt) {
    RatePopUp& popup = Show();
    popup.OnStarPressed(5);
    popup.OnConfirmPressed();
    ASSERT_TRUE(Shown(popup.m_lockInputLayer));
    // The store never takes the game away.
    Platform::StoreReview::Reset();
    // This is 294 frames; the next 12 bring it to 306, or 5.1 s, so the unlock must fall between
    // the two checks. Without the Reset above, the store's pause would have closed the prompt long
    // before.
    Seconds(4.9);
    EXPECT_TRUE(Shown(popup.m_lockInputLayer));
    Seconds(0.2);
    EXPECT_FALSE(Shown(popup.m_lockInputLayer));
    EXPECT_FALSE(popup.leftFeedback());
    // A pause now is just a pause.
    popup.OnApplicationPause(true);
    Frames(60);
    // In the store test a pause closed the prompt; once the wait has run out, leaving the game no
    // longer counts as going to the store.
    EXPECT_EQ(m_closed, 0);
}

}  // namespace
