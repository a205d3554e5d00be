/*
 * Follows an ad from the show request to its end and checks the events, analytics records, banner
 * switches and saved impression count it leaves behind. Ready prepares two ads per type, so that
 * after a show the next choice can be seen. A refused request changes nothing, whereas an accepted
 * one switches banners off, raises "started" and records an impression before the stages run.
 * Simulation finishes within the show call; otherwise the stage doubles stand in for the screen,
 * and the tests end the ad through their callbacks.
 */
#include "XPromoTestSupport.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gtest/gtest.h>

namespace {

using namespace XPromoTest;

int Impressions() {
    // Reads the stored counter, with 0 when nothing has been saved yet.
    return ZBCore::Ziroduzi::Core()->GetInt(ZBCore::SaveData::BucketXPromo::IMPRESSIONS_COUNT, 0);
}

class XPromoShowTest : public XPromoFixture {
protected:
    // One ordered interstitial and one ordered rewarded ad, ready; a second of each behind.
    void Ready(std::vector<StageSpec> stages = {{"s/1.png"}}) {
        Make();
        // The higher bids put I1 and R1 first, leaving I2 and R2 as the next choices. The 0.25 is
        // the player's lifetime LTV, which reappears in the impression record.
        Answer(Struct({{"I1", "ci1", "ml", 0, 0, 2.0f},
                       {"I2", "ci2", "ml", 0, 0, 1.0f},
                       {"R1", "cr1", "ml", 0, 0, 2.0f},
                       {"R2", "cr2", "ml", 0, 0, 1.0f}},
                      {}, 0.25f),
               {Creative("ci1", "int", stages), Creative("ci2", "int", {{"s/2.png"}}),
                Creative("cr1", "rv", stages), Creative("cr2", "rv", {{"s/2.png"}})});
        // A failed ASSERT returns only from Ready, not from the calling test, which would carry
        // on.
        ASSERT_TRUE(manager->IsInterstitialAdAvailable());
        ASSERT_TRUE(manager->IsRewardAdAvailable());
    }
    void SetUp() override {
        // The log is made here and not as a plain member, because members are constructed before
        // SetUp runs and the log would then precede the base class's setup.
        XPromoFixture::SetUp();
        log.emplace();
    }
    // After the fixture's hub reset.
    std::optional<EventLog> log;
};

struct RefusalCase {
    const char* name;
    bool reward;
    bool noFill;
    // When false, no answer is given to the manager, so no ad is loaded.
    bool ready;
    std::string expected;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class XPromoRefusalTest : public XPromoShowTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(XPromoRefusalTest, RefusedWithItsCodeAndNothingChanges) {
    const auto& c = GetParam();
    if (c.ready) {
        Ready();
    } else {
        Make();
    }
    int shownCalls = 0;
    if (c.reward)
        manager->ShowRewardAd("u-1", c.noFill, [&] { ++shownCalls; });
    else
        manager->ShowInterstitialAd("u-1", c.noFill, [&] { ++shownCalls; });
    // Comparing the whole list also proves that no "started" event came before the refusal. Only
    // the rewarded failures carry a number: 2 for a forbidden no-fill, 1 for no loaded ad.
    EXPECT_EQ(log->lines, (std::vector<std::string>{c.expected}));
    EXPECT_EQ(Impressions(), 0);
    EXPECT_EQ(shownCalls, 0);
    EXPECT_TRUE(analytics.Of<ZBAnalytics::Analytics::XPromoAdSchema>().empty());
    EXPECT_TRUE(banners->switches.empty());
    if (c.ready) {
        // The refused ad has not been used up and can still be shown.
        EXPECT_TRUE(c.reward ? manager->IsRewardAdAvailable()
                             : manager->IsInterstitialAdAvailable());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, XPromoRefusalTest,
    ::testing::Values(
        RefusalCase{.name = "RewardNoFillForbidden",
                    .reward = true,
                    .noFill = true,
                    .ready = true,
                    .expected = "rv failed 2 REWARD no fill ads are not allowed."},
        RefusalCase{.name = "InterstitialNoFillForbidden",
                    .reward = false,
                    .noFill = true,
                    .ready = true,
                    .expected = "int failed INTERSTITIAL no fill ads are not allowed."},
        RefusalCase{.name = "InterstitialNotLoaded",
                    .reward = false,
                    .noFill = false,
                    .ready = false,
                    .expected = "int failed No INTERSTITIAL ad is loaded. This shouldn't happen."},
        RefusalCase{.name = "RewardNotLoaded",
                    .reward = true,
                    .noFill = false,
                    .ready = false,
                    .expected = "rv failed 1 No REWARD ad is loaded. This shouldn't happen."}));

TEST_F(XPromoShowTest, SimulationCountsReportsAndChoosesAgainWithoutDrawing) {
    // Set before Ready, so the mode is already in place when the ads are prepared.
    XSettings().simulationMode = true;
    Ready();
    int shownCalls = 0;
    manager->ShowInterstitialAd("u-1", false, [&] { ++shownCalls; });
    EXPECT_EQ(log->lines, (std::vector<std::string>{"int started", "int finished"}));
    EXPECT_EQ(shownCalls, 0);
    EXPECT_EQ(Impressions(), 1);
    // Banners go off and on again within the one call, since a simulated show starts and finishes
    // before returning.
    EXPECT_EQ(banners->switches, (std::vector<bool>{false, true}));
    const auto records = analytics.Of<ZBAnalytics::Analytics::XPromoAdSchema>();
    ASSERT_EQ(records.size(), 1u);
    using P = ZBAnalytics::Analytics::AnalyticParameterTypes;
    EXPECT_TRUE(Value<P::AppAdSimulation>(*records[0]));
    // Even a simulated show uses up I1, so the next lower bid takes its place.
    EXPECT_EQ(SelectedCampaign(AdType::INTERSTITIAL), "I2");
    EXPECT_TRUE(Platform::RecordedWebView::Calls().empty());
    EXPECT_EQ(manager->GetDisplayingInterstitialAdId(), std::nullopt);
}

TEST_F(XPromoShowTest, ImpressionRecordCarriesTheCampaignAndThePlayer) {
    // Without this flag the no-fill request below would be refused and no record would be sent.
    XSettings().interstitialNoFillAllowed = true;
    // Must exist before Ready, because the stages are made as soon as the ads are chosen, not when
    // they are shown.
    StageDoubles doubles;
    Ready();
    manager->ShowInterstitialAd("u-9", true, {});
    const auto records = analytics.Of<ZBAnalytics::Analytics::XPromoAdSchema>();
    ASSERT_EQ(records.size(), 1u);
    const auto& r = *records[0];
    using P = ZBAnalytics::Analytics::AnalyticParameterTypes;
    EXPECT_EQ(r.GetEventName(), "xpromo_impression");
    EXPECT_EQ(Value<P::AppAdType>(r), "int");
    EXPECT_EQ(Value<P::AppAdUniqueId>(r), "u-9");
    EXPECT_EQ(Value<P::AppCreativeID>(r), "ci1");
    EXPECT_EQ(Value<P::AppCreativeTargetGameID>(r), "game-ci1");
    EXPECT_EQ(Value<P::AppCampaignID>(r), "I1");
    EXPECT_EQ(Value<P::AppCampaignType>(r), "ml");
    EXPECT_EQ(Value<P::AppCampaignTenjinCampaignName>(r), "tenjin-I1");
    // The count includes the impression being reported, so the first show reports 1 and not 0.
    EXPECT_EQ(Value<P::AppAdImpressionsCount>(r), 1);
    EXPECT_FLOAT_EQ(Value<P::AppCampaignBid>(r), 2.0f);
    EXPECT_FLOAT_EQ(Value<P::AppUserLtv>(r), 0.25f);
    EXPECT_TRUE(Value<P::AppAdNoFill>(r));
    EXPECT_FALSE(Value<P::AppAdSimulation>(r));
}

TEST_F(XPromoShowTest, RewardedShowRunsToItsEndAndPaysEvenWhenSkipped) {
    StageDoubles doubles;
    Ready();
    int shownCalls = 0;
    manager->ShowRewardAd("u-2", false, [&] { ++shownCalls; });
    // The callback has run by the time the show call returns, before the ad ends.
    EXPECT_EQ(shownCalls, 1);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"rv started"}));
    EXPECT_EQ(manager->GetDisplayingRewardAdId(), "u-2");
    EXPECT_EQ(banners->switches, (std::vector<bool>{false}));
    ASSERT_EQ(doubles.made.size(), 2u);  // a stage for each chosen ad
    // Index 1 is the rewarded ad's stage, as the interstitial's is made first. Skipping still
    // raises "rewarded", and the same call clears the displaying id, restores banners and moves on
    // to R2.
    doubles.made[1]->OnSkipped();
    EXPECT_EQ(log->lines, (std::vector<std::string>{"rv started", "rv rewarded"}));
    EXPECT_EQ(manager->GetDisplayingRewardAdId(), std::nullopt);
    EXPECT_EQ(banners->switches, (std::vector<bool>{false, true}));
    EXPECT_EQ(Impressions(), 1);
    EXPECT_EQ(SelectedCampaign(AdType::REWARD), "R2");
    EXPECT_TRUE(manager->IsRewardAdAvailable());
}

TEST_F(XPromoShowTest, ClickRaisesItsEventAndTheAdStays) {
    StageDoubles doubles;
    Ready();
    manager->ShowInterstitialAd("u-3", false, {});
    doubles.made[0]->OnUrlOpened("https://example.com/click", false);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"int started", "int clicked"}));
    // The id is still set and no "finished" was raised, so a click leaves the ad on screen.
    EXPECT_EQ(manager->GetDisplayingInterstitialAdId(), "u-3");
}

TEST_F(XPromoShowTest, NoStagesFailsWithCodeZeroAndBannersComeBack) {
    // The empty list replaces the default single stage. Such an ad still counts as available, so
    // the failure appears only after the show has begun and its impression record has been sent.
    Ready({});
    manager->ShowRewardAd("u-4", false, {});
    EXPECT_EQ(log->lines, (std::vector<std::string>{"rv started", "rv failed 0 No message"}));
    EXPECT_EQ(analytics.Of<ZBAnalytics::Analytics::XPromoAdSchema>().size(), 1u);
    EXPECT_EQ(banners->switches, (std::vector<bool>{false, true}));
    EXPECT_EQ(manager->GetDisplayingRewardAdId(), std::nullopt);
    EXPECT_EQ(SelectedCampaign(AdType::REWARD), "R2");
}

TEST_F(XPromoShowTest, SecondFinishFindsNoAdAndOnlySwitchesBannersOn) {
    XSettings().simulationMode = true;
    Ready();
    manager->ShowInterstitialAd("u-5", false, {});
    // The simulated show has already ended itself, so this second call finds no ad and raises no
    // event, but it still adds the third banner switch.
    manager->AdDisplayFinished();
    EXPECT_EQ(log->lines, (std::vector<std::string>{"int started", "int finished"}));
    EXPECT_EQ(banners->switches, (std::vector<bool>{false, true, true}));
}

// The end of another type's ad does not take this one off the screen.
TEST_F(XPromoShowTest, AnotherTypesLoadFailureKeepsTheShowingAd) {
    StageDoubles doubles;
    Ready();
    manager->ShowInterstitialAd("u-6", false, {});
    // The failing ad is of the other type. If it cleared the showing ad as well, the skip below
    // would have nothing to finish and "int finished" would be absent.
    manager->AdLoadFailed(manager->GetSelectedAd(AdType::REWARD));
    doubles.made[0]->OnSkipped();
    EXPECT_EQ(log->lines, (std::vector<std::string>{"int started", "int finished"}));
}

}  // namespace
