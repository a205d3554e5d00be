// The interstitial request on the provider double and the scripted promotion: when the caller
// runs, the clear pop-up, the promotion's turns, and what each ending raises and records.

#include "tests/services/ads/AdsFlowSupport.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace AdsTest {
namespace {

using P = ZBAnalytics::Analytics::AnalyticParameterTypes;
using ZBAds::AdSystemBase;
using ZBAds::ClearInterstitialPopUp;

constexpr const char* DOCUMENT = R"({
    "adPlacementProviderWaterfall": {"interstitial": ["Mopub"]},
    "adSettings": {"interstitialLocationSettings": [
        {"location": "level_complete", "canShow": true, "cooldown": 0},
        {"location": "shop", "canShow": false, "cooldown": 0}]}
})";

// The provider's interstitial: drawn and started at `start`, dismissed at `close`.
std::vector<ScriptedAdsProvider::Step> Plays(float start, float close) {
    return {{start,
             [](ScriptedAdsProvider& p) {
                 p.CallShown();
                 p.OnInterstitialAdStarted();
                 p.OnInterstitialAdShowSucceeded();
             }},
            {close, [](ScriptedAdsProvider& p) { p.OnInterstitialAdFinished("int-unit"); }}};
}

class InterstitialFlowTest : public AdsFlowFixture {
protected:
    // A request at `location` whose caller notes the time and the watched count.
    void Request(const std::string& location = "level_complete") {
        m_ads->TryToShowInterstitial(location, [this] {
            ++m_calls;
            m_calledAt = Now();
            timeline.Add("caller watched=" + std::to_string(ZBCore::Ziroduzi::Core()->GetInt(
                                                 "interstitials_watched", 0)));
        });
    }
    // Steps `seconds`, noting whether a clear pop-up was ever up.
    void Watch(double seconds) {
        const int frames = static_cast<int>(seconds / FRAME + 0.5);
        for (int i = 0; i < frames; ++i) {
            host.Step();
            m_popUpSeen = m_popUpSeen || ClearInterstitialPopUp::thisPopup() != nullptr;
        }
    }

    int m_calls = 0;
    double m_calledAt = -1.0;
    bool m_popUpSeen = false;
};

struct StartCase {
    const char* name;
    float startAt;
    bool popUpSeen;
    double callerFrom, callerTo;  // seconds after the request
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class InterstitialStartTest : public InterstitialFlowTest,
                              public ::testing::WithParamInterface<StartCase> {};

// Started within the first half second, the caller waits for the close; started later, the
// pop-up already up is closed at the start and the caller runs then, and not at the close.
TEST_P(InterstitialStartTest, TheCallerRunsOnceAtTheCloseOrAtTheStart) {
    const StartCase& c = GetParam();
    Start(DOCUMENT);
    provider->interstitialScript = Plays(c.startAt, 3.0f);
    const double requestedAt = Now();
    Request();
    Watch(4.0);

    EXPECT_EQ(m_calls, 1);
    EXPECT_EQ(m_popUpSeen, c.popUpSeen);
    EXPECT_GE(m_calledAt - requestedAt, c.callerFrom);
    EXPECT_LE(m_calledAt - requestedAt, c.callerTo);
    EXPECT_EQ(ClearInterstitialPopUp::thisPopup(), nullptr);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
    const int closed = timeline.IndexOf("InterstitialAdShown level_complete");
    ASSERT_GE(closed, 0);
    EXPECT_LT(closed, timeline.IndexOf("AdShown level_complete"));
    if (!c.popUpSeen) {
        // The count rose before the caller ran, and the shown events follow it.
        EXPECT_GE(timeline.IndexOf("caller watched=1"), 0);
        EXPECT_LT(timeline.IndexOf("caller watched=1"), closed);
    } else {
        EXPECT_GE(timeline.IndexOf("caller watched=0"), 0);
    }
    EXPECT_EQ(ZBCore::Ziroduzi::Core()->GetInt("interstitials_watched", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, InterstitialStartTest,
                         ::testing::Values(StartCase{"Within0_5s", 0.3f, false, 2.95, 3.1},
                                           StartCase{"After2s", 2.0f, true, 1.95, 2.9}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PopUpCase {
    const char* name;
    bool withAction;
    const char* clearTemplate;
    bool popUp;
};

void PrintTo(const PopUpCase& c, std::ostream* os) {
    *os << c.name;
}

class ClearPopUpTest : public InterstitialFlowTest,
                       public ::testing::WithParamInterface<PopUpCase> {};

// An ad that never starts: the pop-up comes at 0.5 s only for a caller and a template, and
// closing it ends the request.
TEST_P(ClearPopUpTest, ComesHalfASecondInOnlyWithACallerAndATemplate) {
    const PopUpCase& c = GetParam();
    m_interface->Set("", c.clearTemplate);
    Start(DOCUMENT);
    if (c.withAction)
        Request();
    else
        m_ads->TryToShowInterstitial("level_complete", {});
    Watch(0.4);
    EXPECT_EQ(ClearInterstitialPopUp::thisPopup(), nullptr);
    Watch(0.2);
    ClearInterstitialPopUp* popUp = ClearInterstitialPopUp::thisPopup();
    EXPECT_EQ(popUp != nullptr, c.popUp);
    if (!popUp) return;
    EXPECT_EQ(m_calls, 0);
    popUp->OnClosePressed();
    Watch(1.0);
    EXPECT_EQ(m_calls, 1);
    EXPECT_FALSE(m_ads->Interstitials()->HasPendingRequest());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ClearPopUpTest,
    ::testing::Values(
        PopUpCase{.name = "CallerAndTemplate",
                  .withAction = true,
                  .clearTemplate = "Prefabs/Popups/ClearInterstitialPopUp",
                  .popUp = true},
        PopUpCase{.name = "NoCaller",
                  .withAction = false,
                  .clearTemplate = "Prefabs/Popups/ClearInterstitialPopUp",
                  .popUp = false},
        PopUpCase{.name = "NoTemplate", .withAction = true, .clearTemplate = "", .popUp = false}),
    [](const auto& info) { return std::string(info.param.name); });

// The older pop-up, closing through its outro, is destroyed after the newer came up: the newer
// stays the one known, so the ad's start still clears it.
TEST_F(InterstitialFlowTest, ASecondPopUpClosesTheFirstAndStaysKnownAfterItGoes) {
    Start(DOCUMENT);
    auto* first = ZBCore::UI::PopUpBase::ShowPopup<ClearInterstitialPopUp>(
        ClearInterstitialPopUp::PREFAB_NAME);
    ASSERT_NE(first, nullptr);
    Engine::Ref<ClearInterstitialPopUp> firstRef(first);
    Frames(2);
    auto* second = ZBCore::UI::PopUpBase::ShowPopup<ClearInterstitialPopUp>(
        ClearInterstitialPopUp::PREFAB_NAME);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ClearInterstitialPopUp::thisPopup(), second);
    Seconds(2.0);
    EXPECT_EQ(firstRef.Get(), nullptr);
    EXPECT_EQ(ClearInterstitialPopUp::thisPopup(), second);
    ClearInterstitialPopUp::ClosePopUp();
    Seconds(2.0);
    EXPECT_EQ(ZBCore::UI::PopUpBase::NumPopupsActive(), 0);
}

// With no provider, an available promotion fills in under an id made from "XPromoInt".
TEST_F(InterstitialFlowTest, WithoutAProviderTheAvailablePromotionShows) {
    ZBAds::AdsProviderRegistry::Reset();
    xPromo.interstitialAvailable = true;
    xPromo.winsInterstitial = true;
    Start(DOCUMENT);
    ASSERT_EQ(provider, nullptr);
    Request();
    EXPECT_GE(timeline.IndexOf("event ad_interstitial_not_loaded location=level_complete"), 0);
    EXPECT_LT(timeline.IndexOf("event ad_interstitial_not_loaded"),
              timeline.IndexOf("AdStartedShow"));
    ASSERT_EQ(xPromo.shows.size(), 1u);
    EXPECT_EQ(xPromo.shows[0].rfind("ShowInterstitialAd CE93701E31723C9715E65A800B2325DD"
                                    "1700000000000",
                                    0),
              0u)
        << xPromo.shows[0];
    EXPECT_TRUE(AdSystemBase::IsAdShowing());
    ZBXPromo::Events::XPromoEvents::SendOnInterstitialAdFinishedEvent();
    EXPECT_EQ(m_calls, 1);
    EXPECT_FALSE(AdSystemBase::IsAdShowing());

    // Its records name the promotion as mediator and carry its id.
    const auto records = analytics.Of<ZBAnalytics::Analytics::AdSchema>();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        EXPECT_EQ((record->GetDictValue<P::AppAdContext, std::string>()), "Zembra");
        EXPECT_EQ((record->GetDictValue<P::AppAdUniqueId, std::string>()),
                  xPromo.displayingInterstitial);
        EXPECT_FALSE((record->GetDictValue<P::AppAdSimulation, bool>()));
    }
}

// A simulated promotion that wins reports within its show call: no SHOWN, a simulated CLOSED,
// and the mediated ad shows in the same call.
TEST_F(InterstitialFlowTest, ASimulatedPromotionIsMeasuredAndTheMediatedAdShows) {
    xPromo.interstitialAvailable = true;
    xPromo.winsInterstitial = true;
    xPromo.simulation = true;
    Start(DOCUMENT);
    Request();
    ASSERT_EQ(xPromo.shows.size(), 1u);
    EXPECT_EQ(xPromo.shows[0], "ShowInterstitialAd pending-int-id");
    ASSERT_FALSE(provider->calls.empty());
    EXPECT_EQ(provider->calls.back(), "ShowInterstitial level_complete");
    EXPECT_EQ(timeline.Count("record ad_interstitial shown"), 0);
    const auto records = analytics.Of<ZBAnalytics::Analytics::AdSchema>();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ((records[0]->GetDictValue<P::AppAdType, std::string>()), "closed");
    EXPECT_TRUE((records[0]->GetDictValue<P::AppAdSimulation, bool>()));
    EXPECT_EQ(timeline.Count("event ad_interstitial_closed location=level_complete"), 1);
    EXPECT_EQ(m_calls, 0);
    EXPECT_EQ(ZBCore::Ziroduzi::Core()->GetInt("interstitials_watched", 0), 0);
    EXPECT_FALSE(AdSystemBase::IsAdShowing());
}

// The mediated records: mediator, location, the provider's impression id and the interaction.
TEST_F(InterstitialFlowTest, MediatedRecordsCarryTheProviderAndItsImpression) {
    Start(DOCUMENT);
    provider->interstitialScript = Plays(0.2f, 1.0f);
    Request();
    EXPECT_FALSE(AdSystemBase::IsAdShowing());
    Watch(0.5);
    EXPECT_TRUE(AdSystemBase::IsAdShowing());
    provider->OnInterstitialAdClicked();
    Watch(1.0);
    EXPECT_FALSE(AdSystemBase::IsAdShowing());
    std::vector<std::string> kinds;
    for (const auto& record : analytics.Of<ZBAnalytics::Analytics::AdSchema>()) {
        kinds.push_back(record->GetDictValue<P::AppAdType, std::string>());
        EXPECT_EQ((record->GetDictValue<P::AppAdContext, std::string>()), "Mopub");
        EXPECT_EQ((record->GetDictValue<P::AppAdLocation, std::string>()), "level_complete");
        EXPECT_EQ((record->GetDictValue<P::AppAdUniqueId, std::string>()), "pending-int-id");
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"shown", "clicked", "closed"}));
    EXPECT_GE(timeline.IndexOf("event ad_interstitial_displayed location=level_complete"), 0);
    EXPECT_GE(timeline.IndexOf("event ad_interstitial_clicked location=level_complete"), 0);
}

struct EndingCase {
    const char* name;
    bool providerReady;
    bool promotionAvailable;  // available, but neither winning nor allowed to fill in
    std::vector<ScriptedAdsProvider::Step> script;
    std::vector<std::string> expected;  // the timeline from the request on
    // The promotion wins the race (1) or may fill in (2), then refuses with that code.
    int promotionRefuses = 0;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class InterstitialEndingTest : public InterstitialFlowTest,
                               public ::testing::WithParamInterface<EndingCase> {};

// Every ending without a close runs the caller once and, when the show was started, gives the
// sound and input back with AdFailedShow.
TEST_P(InterstitialEndingTest, EndsOnceAndSaysSo) {
    const EndingCase& c = GetParam();
    xPromo.interstitialAvailable = c.promotionAvailable;
    xPromo.winsInterstitial = c.promotionRefuses == 1;
    xPromo.interstitialNoFill = c.promotionRefuses == 2;
    xPromo.refuseInterstitial = c.promotionRefuses;
    Start(DOCUMENT);
    provider->ready = c.providerReady;
    provider->interstitialScript = c.script;
    Request();
    Watch(2.0);
    EXPECT_EQ(timeline.lines, c.expected);
    EXPECT_EQ(m_calls, 1);
    EXPECT_FALSE(AdSystemBase::IsAdShowing());
    EXPECT_FALSE(m_ads->Interstitials()->HasPendingRequest());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, InterstitialEndingTest,
    ::testing::Values(
        EndingCase{
            .name = "ShowFailed",
            .providerReady = true,
            .promotionAvailable = false,
            .script = {{0.1f,
                        [](ScriptedAdsProvider& p) { p.OnInterstitialAdShowFailed("no fill 3"); }}},
            .expected = {"AdStartedShow",
                         "event ad_interstitial_show_failed location=level_complete,"
                         "ads_provider_error=no fill 3",
                         "caller watched=0", "AdFailedShow"}},
        EndingCase{
            .name = "LoadFailedAfterTheShowWasAsked",
            .providerReady = true,
            .promotionAvailable = false,
            .script = {{0.2f,
                        [](ScriptedAdsProvider& p) { p.OnInterstitialAdLoadFailed("timeout"); }}},
            .expected = {"AdStartedShow", "caller watched=0", "AdFailedShow"}},
        EndingCase{
            .name = "NothingShown",
            .providerReady = false,
            .promotionAvailable = true,
            .script = {},
            .expected = {"event ad_interstitial_not_loaded location=level_complete",
                         "AdStartedShow", "record no_fill", "caller watched=0", "AdFailedShow"}},
        EndingCase{.name = "NothingToShow",
                   .providerReady = false,
                   .promotionAvailable = false,
                   .script = {},
                   .expected = {"event ad_interstitial_not_loaded location=level_complete",
                                "caller watched=0"}},
        // The promotion's refusals end the request as its failure: no named event, and the
        // provider's ready ad is not tried in the same request.
        EndingCase{.name = "PromotionWinsThenHasNothingLoaded",
                   .providerReady = true,
                   .promotionAvailable = true,
                   .script = {},
                   .expected = {"AdStartedShow", "caller watched=0", "AdFailedShow"},
                   .promotionRefuses = 1},
        EndingCase{.name = "PromotionFillingInIsNotAllowed",
                   .providerReady = false,
                   .promotionAvailable = true,
                   .script = {},
                   .expected = {"event ad_interstitial_not_loaded location=level_complete",
                                "AdStartedShow", "caller watched=0", "AdFailedShow"},
                   .promotionRefuses = 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Pacing's refusal: the caller at once, nothing raised or recorded, and the last location stays
// the one later events report.
TEST_F(InterstitialFlowTest, APacedRefusalEndsAtOnceAndKeepsTheLocation) {
    Start(DOCUMENT);
    provider->interstitialScript = Plays(0.1f, 0.5f);
    Request();
    Watch(1.0);
    ASSERT_EQ(m_calls, 1);
    timeline.lines.clear();
    Request("shop");
    EXPECT_EQ(m_calls, 2);
    EXPECT_EQ(timeline.lines, std::vector<std::string>{"caller watched=1"});
    provider->OnInterstitialAdClicked();
    EXPECT_GE(timeline.IndexOf("event ad_interstitial_clicked location=level_complete"), 0);
}

// A second request replaces the first's action unrun and takes its cover down; the first's
// cover closing does not end the second.
TEST_F(InterstitialFlowTest, ASecondRequestReplacesThePendingOne) {
    Start(DOCUMENT);
    int first = 0;
    m_ads->TryToShowInterstitial("level_complete", [&] { ++first; });
    Watch(0.7);
    ASSERT_NE(ClearInterstitialPopUp::thisPopup(), nullptr);
    Request();
    Watch(1.0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m_calls, 0);
    ASSERT_NE(ClearInterstitialPopUp::thisPopup(), nullptr);
    provider->OnInterstitialAdFinished("int-unit");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(m_calls, 1);
}

}  // namespace
}  // namespace AdsTest
