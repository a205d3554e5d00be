// The banner cycle on the provider double: the waits before a load, their doubling and reset,
// the switch, the expanded banner's records, and waits held while an ad is on screen.

#include "services/ads/AdSystemBanners.h"
#include "tests/services/ads/AdsFlowSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AdsTest {
namespace {

using ZBAds::AdSystemBase;

constexpr const char* DOCUMENT = R"({"adPlacementProviderWaterfall": {"banner": ["Mopub"]}})";

class BannerTest : public AdsFlowFixture {
protected:
    void SetUp() override {
        AdsFlowFixture::SetUp();
        Start(DOCUMENT);
        ASSERT_NE(provider, nullptr);
    }
    ZBAds::AdSystemBanners& Banners() { return *m_ads->Banners(); }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : provider->calls)
            n += c == call ? 1 : 0;
        return n;
    }
    // Seconds until the next banner request, at most `limit`; -1 when none came.
    double UntilNextLoad(double limit = 100.0) {
        const int before = Count("LoadBanner");
        const double from = Now();
        for (int i = 0; i < static_cast<int>(limit / FRAME); ++i) {
            host.Step();
            if (Count("LoadBanner") > before) return Now() - from;
        }
        return -1.0;
    }
};

// Switched on at start: the banner is asked for after the first 5 s wait, the next wait is then
// 10 s; failures retry after 10, 20 and 40 s, and a load resets the wait to 5.
TEST_F(BannerTest, WaitsDoubleUntilALoadResetsThem) {
    m_ads->EnableBannerAds(true);
    EXPECT_EQ(Count("LoadBanner"), 0);
    EXPECT_NEAR(UntilNextLoad(), 5.0, 0.1);
    EXPECT_FLOAT_EQ(Banners().AdReloadTime(), 10.0f);
    for (double wait : {10.0, 20.0, 40.0}) {
        provider->OnBannerAdLoadFailed("no fill");
        EXPECT_NEAR(UntilNextLoad(), wait, 0.1);
    }
    provider->OnBannerAdLoaded();
    EXPECT_FLOAT_EQ(Banners().AdReloadTime(), 5.0f);
    provider->OnBannerAdLoadFailed("no fill");
    EXPECT_NEAR(UntilNextLoad(), 5.0, 0.1);
}

// The switch and two store events before the first wait ends: one wait, one request at 5 s,
// and the next wait 10 s, not a doubled one per re-evaluation.
TEST_F(BannerTest, ReEvaluationsDuringTheFirstWaitKeepOneWait) {
    m_ads->EnableBannerAds(true);
    Seconds(1.0);
    ZBMarket::MarketEvents::SendProductsFetchedEvent();
    ZBMarket::MarketEvents::SendInventoryFetchedEvent();
    EXPECT_NEAR(UntilNextLoad(), 4.0, 0.1);
    Seconds(30.0);
    EXPECT_EQ(Count("LoadBanner"), 1);
    EXPECT_FLOAT_EQ(Banners().AdReloadTime(), 10.0f);
}

// Off while the request is in flight: destroyed at once, and again when the late load lands.
TEST_F(BannerTest, SwitchedOffInFlightTheLateBannerIsDestroyed) {
    m_ads->EnableBannerAds(true);
    ASSERT_GT(UntilNextLoad(), 0.0);
    m_ads->EnableBannerAds(false);
    EXPECT_EQ(Count("DestroyBanner"), 1);
    provider->OnBannerAdLoaded();
    EXPECT_EQ(Count("DestroyBanner"), 2);
    EXPECT_FALSE(Banners().BannerLoaded());
    // On again: asked at once, the first wait being over.
    m_ads->EnableBannerAds(true);
    EXPECT_EQ(Count("LoadBanner"), 2);
}

// Expanded and collapsed: a SHOWN record, a CLOSED record and a new request; a click records
// and sends its named event.
TEST_F(BannerTest, AnExpandedBannerRecordsAndIsAskedForAgain) {
    m_ads->EnableBannerAds(true);
    ASSERT_GT(UntilNextLoad(), 0.0);
    provider->OnBannerAdLoaded();
    provider->OnBannerAdClicked();
    provider->OnBannerAdScreenPresented();
    provider->OnBannerAdScreenDismissed();
    EXPECT_EQ(timeline.lines,
              (std::vector<std::string>{"record ad_banner clicked", "event ad_banner_clicked",
                                        "record ad_banner shown", "record ad_banner closed"}));
    EXPECT_EQ(Count("LoadBanner"), 2);
    using P = ZBAnalytics::Analytics::AnalyticParameterTypes;
    for (const auto& record : analytics.Of<ZBAnalytics::Analytics::AdSchema>()) {
        EXPECT_EQ((record->GetDictValue<P::AppAdContext, std::string>()), "Mopub");
        EXPECT_FALSE(record->HasDictValue<P::AppAdLocation>());
        EXPECT_FALSE(record->HasDictValue<P::AppAdUniqueId>());
    }
}

// A wait that ends while an interstitial or rewarded ad is on screen holds until it is gone.
TEST_F(BannerTest, NoBannerIsAskedForWhileAnAdIsOnScreen) {
    AdSystemBase::s_isAdShowing = true;
    m_ads->EnableBannerAds(true);
    Seconds(8.0);
    EXPECT_EQ(Count("LoadBanner"), 0);
    AdSystemBase::s_isAdShowing = false;
    EXPECT_NEAR(UntilNextLoad(1.0), 0.0, 0.1);
}

// Ads switched off remove the banner and its state.
TEST_F(BannerTest, AdsDisabledRemovesTheBanner) {
    m_ads->EnableBannerAds(true);
    ASSERT_GT(UntilNextLoad(), 0.0);
    m_ads->SetAdsEnabled(false);
    EXPECT_EQ(Count("DestroyBanner"), 1);
    EXPECT_FALSE(Banners().BannerLoadingOrShowing());
    ZBMarket::MarketEvents::SendProductsFetchedEvent();
    EXPECT_EQ(Count("LoadBanner"), 1);
    EXPECT_EQ(Count("DestroyBanner"), 2);
}

// Without a provider the switch changes and nothing else happens.
TEST(BannerNoProviderTest, OnlyTheSwitchChanges) {
    ZBAds::AdSystemBanners banners;
    banners.Initialise(nullptr, nullptr);
    banners.EnableBannerAds(true);
    EXPECT_TRUE(banners.BannersEnabled());
    EXPECT_FALSE(banners.IsWaiting());
    EXPECT_FALSE(banners.BannerLoadingOrShowing());
}

}  // namespace
}  // namespace AdsTest
