// The provider waterfall walk, the retry schedule and the class-wide provider events.

#include "services/ads/AdsProviderChecker.h"
#include "services/ads/AdsProviderRegistry.h"
#include "services/ads/ExponentialRetry.h"
#include "tests/services/ads/ScriptedAdsProvider.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace AdsTest {
namespace {

using ZBAds::AdsProviderChecker;
using ZBAds::AdsProviderRegistry;
using ZBAds::ExponentialRetry;

// Runs the provider list walk, the retry timer and the provider base on their own, with no engine
// or ad library behind them. The walk tests register small lambdas that answer the availability
// question, then compare what the checker reported with which providers were asked. The retry
// tests advance time only through Tick, so every wait is exact. The registry and the provider
// events are static and outlive a test, so tests reset them around their use.
struct WaterfallCase {
    const char* name;
    std::vector<std::string> list;
    std::optional<std::string> reported;
    // Registered names asked, in order.
    std::vector<std::string> asked;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const WaterfallCase& c, std::ostream* os) {
    *os << c.name;
}

class WaterfallTest : public ::testing::TestWithParam<WaterfallCase> {
protected:
    void SetUp() override {
        AdsProviderRegistry::Reset();
        Register("Mopub", true);
        Register("Refuses", false);
    }
    // The registered lambdas capture this fixture, so the registry has to drop them before the
    // fixture is destroyed.
    void TearDown() override { AdsProviderRegistry::Reset(); }

    void Register(const std::string& name, bool canUse) {
        AdsProviderRegistry::Register(name,
                                      {[this, name, canUse](std::function<void(bool)> answer) {
                                           // Noted before answering, because the answer may carry
                                           // the walk on to the next provider before it returns;
                                           // noting it afterwards could log "Mopub" ahead of
                                           // "Refuses".
                                           m_asked.push_back(name);
                                           answer(canUse);
                                       },
                                       nullptr});
    }

    std::vector<std::string> m_asked;
};

TEST_P(WaterfallTest, ReportsTheFirstUsableName) {
    const WaterfallCase& c = GetParam();
    // Counted apart from the value: `reported` starts as nullopt, so a walk that never called back
    // would otherwise look like one that reported no provider.
    int reports = 0;
    std::optional<std::string> reported;
    auto checker = std::make_shared<AdsProviderChecker>();
    checker->GetAvailableProvider(c.list, [&](const std::optional<std::string>& name) {
        ++reports;
        reported = name;
    });
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(m_asked, c.asked);
}

// Unregistered names are passed over without a question, and names match by exact case. In the
// first case "Unity" is skipped, "Mopub" is asked and accepts, and "Vungle" is not reached.
INSTANTIATE_TEST_SUITE_P(
    Lists, WaterfallTest,
    ::testing::Values(
        WaterfallCase{
            "UnknownThenMopubThenUnknown", {"Unity", "Mopub", "Vungle"}, "Mopub", {"Mopub"}},
        WaterfallCase{"UnknownOnly", {"Unity", "Vungle"}, std::nullopt, {}},
        WaterfallCase{"LetterCaseDiffers", {"mopub", "MOPUB"}, std::nullopt, {}},
        WaterfallCase{"MopubTwiceAskedOnce", {"Mopub", "Mopub"}, "Mopub", {"Mopub"}},
        WaterfallCase{"RefusalMovesOn", {"Refuses", "Mopub"}, "Mopub", {"Refuses", "Mopub"}},
        WaterfallCase{"LaterNamesNeverAsked", {"Mopub", "Refuses"}, "Mopub", {"Mopub"}},
        WaterfallCase{"AllRefuse", {"Refuses"}, std::nullopt, {"Refuses"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a list of unknown names, which reports nullopt, an empty list gives no report at all, so
// a caller can't rely on the callback to continue.
TEST(WaterfallEdgeTest, AnEmptyListNeverCallsBack) {
    AdsProviderRegistry::Reset();
    int reports = 0;
    auto checker = std::make_shared<AdsProviderChecker>();
    checker->GetAvailableProvider({}, [&](const std::optional<std::string>&) { ++reports; });
    EXPECT_EQ(reports, 0);
}

// A provider may answer after the walk's call returned; the report waits for it, and a second
// answer to the same question is not a second report.
TEST(WaterfallEdgeTest, ALateAnswerIsReportedOnce) {
    AdsProviderRegistry::Reset();
    std::function<void(bool)> pending;
    AdsProviderRegistry::Register(
        "Mopub", {[&](std::function<void(bool)> answer) { pending = std::move(answer); }, nullptr});
    std::vector<std::optional<std::string>> reports;
    {
        // The test's own pointer to the checker ends with this block, so the late answer must work
        // without the caller keeping the checker alive.
        auto checker = std::make_shared<AdsProviderChecker>();
        checker->GetAvailableProvider(
            {"Mopub"}, [&](const std::optional<std::string>& name) { reports.push_back(name); });
    }
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(pending);
    // Called through a copy, with `pending` emptied first, so a new question asked during the
    // answer could not overwrite the function being run.
    auto answer = pending;
    pending = nullptr;
    answer(true);
    answer(true);
    EXPECT_EQ(reports, (std::vector<std::optional<std::string>>{"Mopub"}));
    AdsProviderRegistry::Reset();
}

// ---- retry schedule

// Runs the timer down from its start, one tick at a time, and returns the seconds it waited.
float WaitOut(ExponentialRetry& retry, int& fired, float step) {
    // Compared with the count at entry, so the helper works after earlier firings; the 1000 s
    // limit ends the loop if the timer never fires.
    const int before = fired;
    float waited = 0.0f;
    while (fired == before && waited < 1000.0f) {
        retry.Tick(step);
        waited += step;
    }
    return waited;
}

// The waits follow 5 * (2^n - 1): 5, 15, 35. The fourth would be 75 but is held at 60, as is the
// fifth. Steps of 0.5 add up exactly in a float, so the waits can be compared for equality.
TEST(ExponentialRetryTest, FiveFailuresThenAResetWalkTheSchedule) {
    int fired = 0;
    ExponentialRetry retry([&] { ++fired; }, 4);
    std::vector<float> waits;
    for (int i = 0; i < 5; ++i) {
        retry.StartRetryTimer();
        waits.push_back(WaitOut(retry, fired, 0.5f));
    }
    retry.ResetPow();
    retry.StartRetryTimer();
    waits.push_back(WaitOut(retry, fired, 0.5f));
    EXPECT_EQ(waits, (std::vector<float>{5, 15, 35, 60, 60, 5}));
    EXPECT_EQ(fired, 6);
}

TEST(ExponentialRetryTest, AnOvershootingTickRunsTheActionOnce) {
    int fired = 0;
    ExponentialRetry retry([&] { ++fired; }, 4);
    retry.StartRetryTimer();
    retry.Tick(100.0f);
    retry.Tick(100.0f);
    // A zero tick on a finished timer is the edge case: time left at or below zero must not count
    // as a second firing.
    retry.Tick(0.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(retry.IsRunning());
    // Idle until started again.
    retry.StartRetryTimer();
    EXPECT_FLOAT_EQ(retry.RetryTimer(), 15.0f);
}

// ResetPow affects the next start only. The second start sets 15 s, 10 s pass and 5 remain across
// the reset; ticks of 4 and 1 bring it to exactly zero, where it fires. The start after that is
// back at 5 s.
TEST(ExponentialRetryTest, ResetLeavesARunningTimerRunning) {
    int fired = 0;
    ExponentialRetry retry([&] { ++fired; }, 4);
    retry.StartRetryTimer();
    retry.StartRetryTimer();  // replaces the first: 15 s
    retry.Tick(10.0f);
    retry.ResetPow();
    EXPECT_FLOAT_EQ(retry.RetryTimer(), 5.0f);
    retry.Tick(4.0f);
    EXPECT_EQ(fired, 0);
    retry.Tick(1.0f);
    EXPECT_EQ(fired, 1);
    retry.StartRetryTimer();
    EXPECT_FLOAT_EQ(retry.RetryTimer(), 5.0f);
}

// ---- provider base

TEST(AdsProviderBaseTest, EachDealSetsItsOwnFlag) {
    struct Case {
        void (ZBAds::AdsProviderBase::*deal)();
        bool interstitial, rewarded, banner;
    };
    const Case cases[] = {
        {&ZBAds::AdsProviderBase::DealInterstial, true, false, false},
        {&ZBAds::AdsProviderBase::DealRewards, false, true, false},
        {&ZBAds::AdsProviderBase::DealBanners, false, false, true},
    };
    for (const Case& c : cases) {
        // A new provider for each case, so a flag set by an earlier deal can't show up in a later
        // one.
        ScriptedAdsProvider provider;
        (provider.*c.deal)();
        EXPECT_EQ(provider.ProvidingInterstitial(), c.interstitial);
        EXPECT_EQ(provider.ProvidingRewardVideo(), c.rewarded);
        EXPECT_EQ(provider.ProvidingBanner(), c.banner);
    }
}

// Every listener hears every provider: the events belong to the class.
TEST(AdsProviderBaseTest, EventsAreSharedByEveryProvider) {
    ZBAds::AdsProviderBase::ResetEvents();
    std::vector<std::string> heard;
    // The address of `heard` serves as the subscriber's identity, and the same key is used on both
    // events.
    ZBAds::AdsProviderBase::OnInterstitialAdFinishedEvent.Subscribe(
        ZBCore::Events::SubscriberId::Key(&heard),
        [&](const std::string& unit) { heard.push_back(unit); });
    ZBAds::AdsProviderBase::OnRewardedVideoAdRewardedEvent.Subscribe(
        ZBCore::Events::SubscriberId::Key(&heard),
        [&](const ZBAds::AdPlacement& p) { heard.push_back(p.ToString()); });
    ScriptedAdsProvider a("A");
    ScriptedAdsProvider b("B");
    a.OnInterstitialAdFinished("unit-a");
    b.OnInterstitialAdFinished("unit-b");
    b.OnRewardedVideoAdRewarded(ZBAds::AdPlacement("lossContinue", "coins", 50));
    EXPECT_EQ(heard, (std::vector<std::string>{"unit-a", "unit-b", "lossContinue : coins : 50"}));
    // The handlers hold `heard` by reference, so they must be gone before it is; the repeated
    // event then leaves the count at 3.
    ZBAds::AdsProviderBase::ResetEvents();
    a.OnInterstitialAdFinished("unit-a");
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
}  // namespace AdsTest
