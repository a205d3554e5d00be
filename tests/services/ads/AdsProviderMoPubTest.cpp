// The mediation adapter over the scripted SDK on a virtual clock: what it asks the SDK, the
// provider events it raises, its impression records and its early uploads.

#include "core/Analytics/AdImpressionSchema.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/ads/ScriptedAdMediationSdk.h"
#include "platform/device/Guid.h"
#include "server/Request.h"
#include "services/ads/AdsBuildSettings.h"
#include "services/ads/AdsProviderMoPub.h"
#include "services/ads/AdsProviderRegistry.h"
#include "services/ads/MopubEvents.h"
#include "support/FakeServer.h"
#include "support/RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace ZBAds;
using Platform::Ads::AdScript;
using Platform::Ads::ScriptedAdMediationSdk;
namespace A = ZBAnalytics::Analytics;
using P = ZBAnalytics::Analytics::AnalyticParameterTypes;

// A text argument of queued request i; "(none)" when it has none.
std::string Arg(const TestSupport::FakeServer& server, std::size_t i, std::string_view key) {
    // A missing key and a value that is not a string both give "(none)", while an empty text comes
    // back as "", so a test can tell an empty argument from an absent one. The index must be in
    // range: at() throws otherwise, which is why callers with several uploads assert the queue's
    // size first.
    const JsonValue* v = server.queued.at(i).Arg(key);
    return v && v->IsString() ? std::string(v->AsString()) : "(none)";
}

// The adapter and its SDK on one virtual clock; every provider event heard is noted with its
// time in tenths of a second.
class MoPubFixture {
public:
    // Wires everything in an order that matters: clocks and service access first, then cleared
    // events, then the listeners, and the provider last, so nothing it raises from Init onwards
    // goes unheard.
    explicit MoPubFixture(const char* scriptText, bool dealAll = true) {
        std::string error;
        auto script = AdScript::Parse(scriptText, &error);
        // A fatal assertion cannot be used in a constructor, so a bad script only marks the test
        // as failed and the default script takes its place to let the set-up finish.
        EXPECT_TRUE(script) << error;
        sdk = std::make_shared<ScriptedAdMediationSdk>(script ? *script : AdScript::Default(),
                                                       [this] { return Seconds(); });
        // The impression clock counts milliseconds from a fixed base. One tick adds 100, so it
        // moves in step with the SDK's clock, which reads the same ticks in seconds.
        MopubImpressionDataWrapper::SetClock([this] { return 1'700'000'000'000 + ticks * 100; });
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &records);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&server, nullptr, nullptr);
        // The provider events are static and outlive a fixture. They must be cleared before Hear()
        // subscribes, since clearing them afterwards would drop the new listeners too.
        AdsProviderBase::ResetEvents();
        MopubEvents::Reset();
        Hear();
        provider = std::make_unique<AdsProviderMoPub>(sdk);
        provider->Init(nullptr);
        // The first loads are asked for here at tick 0, before the SDK has been polled, so the
        // requests go out only once it reports that it is ready.
        if (dealAll) {
            provider->DealInterstial();
            provider->DealRewards();
            provider->DealBanners();
        }
    }
    // The provider goes first, while the events, clock and services it may use still stand. The
    // listeners and the clock hold this fixture's pointer, and the services hold pointers to its
    // records and server, so all of them must be let go before the members are destroyed.
    ~MoPubFixture() {
        provider.reset();
        AdsProviderBase::ResetEvents();
        MopubEvents::Reset();
        MopubImpressionDataWrapper::SetClock(nullptr);
        ZBCore::Ziroduzi::Reset();
    }

    double Seconds() const { return static_cast<double>(ticks) / 10.0; }
    // The argument is a point in time counted from the start, not a duration, and a time already
    // reached does nothing. RunTo(2.0) after RunTo(1.9) therefore plays exactly one step.
    void RunTo(double seconds) {
        // Rounding keeps the target a whole number of ticks even when a decimal such as 1.9 has no
        // exact binary form.
        while (ticks < std::lround(seconds * 10)) {
            // The clock moves first, then the SDK delivers what is due, then the provider's own
            // timers run. An SDK answer due at 4.0 s is thus noted as tick 40, and the provider
            // has seen it before its Tick for that step.
            ++ticks;
            sdk->Poll();
            provider->Tick(0.1f);
        }
    }
    // Each line starts with the tick, so an event at 4.0 s reads "40 RVSkipped".
    void Note(const std::string& what) { heard.push_back(std::to_string(ticks) + " " + what); }
    // Matches the whole line, tick included, so an event that comes one step early or late does
    // not count as heard.
    bool Heard(const std::string& line) const {
        return std::find(heard.begin(), heard.end(), line) != heard.end();
    }
    // Log lines look like "t=2.000 RequestBanner ...", so the prefix is compared just after the
    // first space. A short prefix gathers several kinds of call: "Request" finds the requests for
    // every ad type.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : sdk->CallLog()) {
            const auto space = line.find(' ');
            if (line.compare(space + 1, prefix.size(), prefix) == 0) out.push_back(line);
        }
        return out;
    }
    template <class Schema>
    std::vector<std::shared_ptr<Schema>> Records() const {
        return records.Of<Schema>();
    }

    // Virtual time in tenths of a second. RunTo is what advances it, and both clocks derive from
    // it.
    long ticks = 0;
    std::shared_ptr<ScriptedAdMediationSdk> sdk;
    std::unique_ptr<AdsProviderMoPub> provider;
    TestSupport::RecordingAnalytics records;
    TestSupport::FakeServer server;
    std::vector<std::string> heard;
    // The unique ids of the early impressions in the order they were raised, to be compared with
    // the ids in the uploads and records.
    std::vector<std::string> early;

private:
    // All listeners share one key made from this fixture's address. They capture the raw pointer,
    // so they must not outlive it; the destructor clears the events for that reason.
    void Hear() {
        auto key = ZBCore::Events::SubscriberId::Key(this);
        AdsProviderBase::OnInterstitialAdReadyEvent.Subscribe(key, [this] { Note("IntReady"); });
        AdsProviderBase::OnInterstitialAdLoadFailedEvent.Subscribe(
            key, [this](const std::string& e) { Note("IntFailed " + e); });
        AdsProviderBase::OnInterstitialAdStartedEvent.Subscribe(key,
                                                                [this] { Note("IntStarted"); });
        AdsProviderBase::OnInterstitialAdShowSucceededEvent.Subscribe(
            key, [this] { Note("IntSucceeded"); });
        AdsProviderBase::OnInterstitialAdFinishedEvent.Subscribe(
            key, [this](const std::string&) { Note("IntFinished"); });
        AdsProviderBase::OnRewardedVideoAdLoadedEvent.Subscribe(key, [this] { Note("RVLoaded"); });
        AdsProviderBase::OnRewardedVideoAdStartedEvent.Subscribe(key,
                                                                 [this] { Note("RVStarted"); });
        AdsProviderBase::OnRewardedVideoAdRewardedEvent.Subscribe(
            key, [this](const AdPlacement& p) {
                // The ad unit is noted as "unit" or "other" by comparing it with the build
                // settings, so the expected lines do not depend on the configured id.
                Note("RVRewarded " +
                     std::string(p.PlacementName() == AdsBuildSettings::Get().rewardedAdUnit
                                     ? "unit"
                                     : "other") +
                     " " + p.RewardName() + " " + std::to_string(p.RewardAmount()));
            });
        AdsProviderBase::OnRewardedVideoAdSkippedEvent.Subscribe(key,
                                                                 [this] { Note("RVSkipped"); });
        AdsProviderBase::OnRewardedVideoAdClickedEvent.Subscribe(key, [this](const AdPlacement& p) {
            // The reward name is quoted here so that an empty one still shows in the line, as in
            // "RVClicked unit '' 0".
            Note("RVClicked " +
                 std::string(p.PlacementName() == AdsBuildSettings::Get().rewardedAdUnit
                                 ? "unit"
                                 : "other") +
                 " '" + p.RewardName() + "' " + std::to_string(p.RewardAmount()));
        });
        AdsProviderBase::OnRewardedVideoAdShowFailedEvent.Subscribe(
            key, [this](std::int32_t code, const std::string& e) {
                Note("RVShowFailed " + std::to_string(code) + " " + e);
            });
        AdsProviderBase::OnBannerAdLoadedEvent.Subscribe(key, [this] { Note("BannerLoaded"); });
        AdsProviderBase::OnBannerAdScreenPresentedEvent.Subscribe(
            key, [this] { Note("BannerPresented"); });
        AdsProviderBase::OnBannerAdScreenDismissedEvent.Subscribe(
            key, [this] { Note("BannerDismissed"); });
        MopubEvents::EarlyImpression.Subscribe(key, [this](const MopubImpressionDataWrapper& w) {
            early.push_back(w.GetAdUniqueID());
        });
    }
};

// Lower-case hexadecimal only, in groups of 8-4-4-4-12. It is used with regex_match, so the whole
// id has to fit and extra text around it fails.
const std::regex kGuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

// One scenario: the script tells the SDK how to behave, and play drives the fixture and checks it.
// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct AdapterCase {
    const char* name;
    const char* script;
    std::function<void(MoPubFixture&)> play;
};
// Found by GoogleTest through the argument's type, so a failing case is printed by its name rather
// than as raw bytes.
void PrintTo(const AdapterCase& c, std::ostream* os) {
    *os << c.name;
}

class AdsProviderMoPubTest : public testing::TestWithParam<AdapterCase> {};

// Each case builds its own fixture, so ticks, notes and services start afresh.
TEST_P(AdsProviderMoPubTest, Plays) {
    MoPubFixture f(GetParam().script);
    GetParam().play(f);
}

const AdapterCase kCases[] = {
    {"InitAsksForTheFirstInterstitialUnitNoLogsAllNetworksAndNoLocation", "{}",
     [](MoPubFixture& f) {
         // Read at tick 0, with no step played: the configuration has to be handed over during
         // Init itself.
         const auto& config = f.sdk->Configuration();
         ASSERT_TRUE(config);
         EXPECT_EQ(config->adUnitId, AdsBuildSettings::Get().interstitialAdUnit);
         EXPECT_EQ(config->logLevel, Platform::Ads::LogLevel::None);
         ASSERT_EQ(config->mediatedNetworks.size(), 17u);
         EXPECT_EQ(config->mediatedNetworks.front().network, "AppLovin");
         EXPECT_EQ(config->mediatedNetworks.back().network, "Mintegral");
         EXPECT_FALSE(f.sdk->LocationSupport());
         // Nothing is loaded before the SDK says it is ready.
         EXPECT_TRUE(f.Calls("Request").empty());
     }},
    {"BannerBeforeInitIsAskedRightAfterAtThreeTwentyByFifty", R"({"initLatency": 2})",
     [](MoPubFixture& f) {
         // The SDK needs 2 s to start, so both calls come too early to be carried out. They must
         // be remembered and lead to a single request at 2.0, although the fixture has dealt
         // banners as well.
         f.provider->SetBannerPosition(BannerPosition::TOP);
         f.provider->LoadBanner();
         f.RunTo(1.9);
         EXPECT_TRUE(f.Calls("RequestBanner").empty());
         f.RunTo(2.0);
         const auto banners = f.Calls("RequestBanner");
         ASSERT_EQ(banners.size(), 1u);
         EXPECT_NE(banners[0].find(" top 320x50 "), std::string::npos) << banners[0];
         // rfind with position 0 tests that the line starts with this time.
         EXPECT_EQ(banners[0].rfind("t=2.000", 0), 0u) << banners[0];
         // A size request changes nothing: every banner is 320 x 50.
         f.provider->SetBannerSize(BannerSize::LARGE);
         f.provider->SetBannerPosition(BannerPosition::BOTTOM);
         f.provider->LoadBanner();
         // No step is played after LoadBanner: once the SDK is ready, the request goes out inside
         // the call.
         EXPECT_NE(f.Calls("RequestBanner").back().find(" bottom 320x50 "), std::string::npos);
     }},
    {"InterstitialFailingThriceIsAskedAgainAfterFiveFifteenThirtyFiveThenFiveAfterASuccess",
     R"({"interstitial": {"fills": ["fail", "fail", "fail", "fill", "fail"], "latency": 0},
         "rewarded": {"fills": ["none"]}})",
     [](MoPubFixture& f) {
         // The three waits add up to 55 s plus a few steps, so 80 s is enough for the fourth
         // request, which fills. With an ad ready no further request follows, which leaves four
         // requests and three gaps.
         f.RunTo(80.0);
         // Each failure is heard one step (0.1 s) after its request.
         auto gaps = [&f] {
             std::vector<double> at;
             // Cuts the seconds out of a line such as "t=5.200 RequestInterstitialAd": it skips
             // "t=" and stops at the first space.
             for (const auto& call : f.Calls("RequestInterstitialAd"))
                 at.push_back(std::stod(call.substr(2, call.find(' ') - 2)));
             std::vector<double> out;
             for (std::size_t i = 1; i < at.size(); ++i)
                 out.push_back(at[i] - at[i - 1] - 0.1);
             return out;
         };
         auto want = std::vector<double>{5, 15, 35};
         auto got = gaps();
         ASSERT_EQ(got.size(), want.size());
         // The tolerance of 0.15 s allows for one step of rounding in the provider's timer.
         for (std::size_t i = 0; i < want.size(); ++i)
             EXPECT_NEAR(got[i], want[i], 0.15) << i;
         // The fill resets the schedule: after a show and a failing reload, 5 s again.
         f.provider->ShowInterstitial("loc", nullptr);
         f.RunTo(95.0);
         got = gaps();
         // Six requests make five gaps. got[3] covers the time the filled ad was waiting and
         // shown, so only got[4], the wait after the failed reload, is compared.
         ASSERT_EQ(got.size(), 5u);
         EXPECT_NEAR(got[4], 5.0, 0.15);
     }},
    {"AnUnansweredInterstitialFailsAtTheDeadlineAndTheNextLoadFillsAndShows",
     R"({"interstitial": {"fills": ["none", "fill"], "latency": 1,
                          "show": [{"at": 2, "event": "dismiss"}]},
         "rewarded": {"fills": ["none"]}})",
     [](MoPubFixture& f) {
         // Gives the first failure noted, with its tick, or an empty string while there is none.
         const auto failedAt = [&f] {
             for (const auto& line : f.heard)
                 if (line.find(" IntFailed ") != std::string::npos) return line;
             return std::string();
         };
         f.RunTo(AdsProviderMoPub::LOAD_DEADLINE_SECONDS - 0.5);
         EXPECT_EQ(failedAt(), "") << "failed before the deadline";
         EXPECT_FALSE(f.provider->IsInterstitialReady());
         f.RunTo(AdsProviderMoPub::LOAD_DEADLINE_SECONDS + 0.5);
         // The tick is written out as 300, that is 30.0 s, while the other times follow the
         // constant. A different deadline needs this text changed too.
         EXPECT_EQ(failedAt(), "300 IntFailed " + std::string(AdsProviderMoPub::LOAD_TIMED_OUT));
         // The retry's first wait (5 s) and the fill's second.
         f.RunTo(AdsProviderMoPub::LOAD_DEADLINE_SECONDS + 6.5);
         EXPECT_EQ(f.Calls("RequestInterstitialAd").size(), 2u);
         ASSERT_TRUE(f.provider->IsInterstitialReady()) << testing::PrintToString(f.heard);
         f.provider->ShowInterstitial("loc", nullptr);
         f.RunTo(AdsProviderMoPub::LOAD_DEADLINE_SECONDS + 9.0);
         EXPECT_EQ(f.early.size(), 1u);
         // The show is called at 36.5 s, tick 365, and its start is heard at the next poll, tick
         // 366. The dismissal is due 2 s after the call, at tick 385, which is shownAt + 19.
         const long shownAt = std::lround((AdsProviderMoPub::LOAD_DEADLINE_SECONDS + 6.5) * 10) + 1;
         EXPECT_TRUE(f.Heard(std::to_string(shownAt) + " IntStarted"))
             << testing::PrintToString(f.heard);
         // Dismissed by the script 2 s after the show.
         EXPECT_TRUE(f.Heard(std::to_string(shownAt + 19) + " IntFinished"))
             << testing::PrintToString(f.heard);
     }},
    {"AnUnansweredRewardedLoadIsAskedAgainAfterTheDeadlineAndFills",
     R"({"rewarded": {"fills": ["none", "fill"], "latency": 1}})",
     [](MoPubFixture& f) {
         // The load fails at 30 s and the first retry waits 5 s, so at 34.5 there is still one
         // request. By 36.5 the second has gone out and its 1 s latency has passed.
         f.RunTo(AdsProviderMoPub::LOAD_DEADLINE_SECONDS + 4.5);
         EXPECT_EQ(f.Calls("RequestRewardedVideo").size(), 1u);
         EXPECT_FALSE(f.provider->IsRewardedVideoAvailable("x"));
         f.RunTo(AdsProviderMoPub::LOAD_DEADLINE_SECONDS + 6.5);
         EXPECT_EQ(f.Calls("RequestRewardedVideo").size(), 2u);
         EXPECT_TRUE(f.provider->IsRewardedVideoAvailable("x"));
     }},
    {"RewardThenCloseIsRewardedWithUnitLabelAndTruncatedAmount",
     R"({"rewarded": {"show": [{"at": 1, "event": "reward", "label": "coins", "amount": 2.9},
                               {"at": 2, "event": "close"}]}})",
     [](MoPubFixture& f) {
         f.RunTo(2.0);
         ASSERT_TRUE(f.provider->IsRewardedVideoAvailable("x"));
         f.provider->ShowRewardedVideo("x", nullptr);
         f.RunTo(6.0);
         // Shown at 2.0, rewarded at 3.0 and closed at 4.0. The reward is noted at tick 40, not
         // 30: it is held back until the ad closes. The amount 2.9 is cut to 2, not rounded to 3.
         EXPECT_TRUE(f.Heard("40 RVRewarded unit coins 2")) << testing::PrintToString(f.heard);
         EXPECT_FALSE(f.Heard("40 RVSkipped"));
     }},
    {"CloseWithoutRewardIsSkippedAndStaysReady",
     R"({"rewarded": {"show": [{"at": 2, "event": "close"}]}})",
     [](MoPubFixture& f) {
         f.RunTo(2.0);
         f.provider->ShowRewardedVideo("x", nullptr);
         f.RunTo(6.0);
         // The outcome is decided at the close, at tick 40. As no reward came before it, the close
         // counts as a skip.
         EXPECT_TRUE(f.Heard("40 RVSkipped")) << testing::PrintToString(f.heard);
         EXPECT_TRUE(f.provider->IsRewardedVideoAvailable("x"));
     }},
    {"AClickOnARewardedAdIsHeardWithItsUnitAndNoRewardAndTheCloseStillDecides",
     R"({"rewarded": {"show": [{"at": 1, "event": "click"}, {"at": 2, "event": "reward",
                               "label": "coins", "amount": 3}, {"at": 2, "event": "close"}]}})",
     [](MoPubFixture& f) {
         f.RunTo(2.0);
         f.provider->ShowRewardedVideo("x", nullptr);
         f.RunTo(5.0);
         // The click is passed on at once, at tick 30, with an empty reward name and amount 0
         // because nothing has been earned yet. The reward and the close then fall on the same
         // tick 40, and the reward, listed first, still counts.
         EXPECT_TRUE(f.Heard("30 RVClicked unit '' 0")) << testing::PrintToString(f.heard);
         EXPECT_TRUE(f.Heard("40 RVRewarded unit coins 3")) << testing::PrintToString(f.heard);
     }},
    {"AnExpiredInterstitialIsNoLongerReadyAndIsAskedForAgainAtOnce",
     R"({"interstitial": {"latency": 0.5, "show": [{"at": 1, "event": "expire"}]},
         "rewarded": {"fills": ["none"]}})",
     [](MoPubFixture& f) {
         // The load begins at 0.1 and fills at 0.6, so the ad is ready by now. Shown at 1.0, it
         // expires one second later.
         f.RunTo(1.0);
         ASSERT_TRUE(f.provider->IsInterstitialReady());
         f.provider->ShowInterstitial("loc", nullptr);
         f.RunTo(2.0);  // expired at 2.0: asked for again then, and not finished
         const auto asked = f.Calls("RequestInterstitialAd");
         ASSERT_EQ(asked.size(), 2u);
         EXPECT_EQ(asked[1].rfind("t=2.000", 0), 0u) << asked[1];
         EXPECT_FALSE(f.provider->IsInterstitialReady());
         // The new request of 2.0 fills after 0.5 s, at 2.5.
         f.RunTo(3.0);
         EXPECT_TRUE(f.provider->IsInterstitialReady());
         for (const auto& line : f.heard)
             EXPECT_EQ(line.find("IntFinished"), std::string::npos) << line;
     }},
    {"ConsentReachesTheSdkBeforeItIsReadyAndAfter", R"({"initLatency": 3})",
     [](MoPubFixture& f) {
         EXPECT_FALSE(f.sdk->Consent().has_value());
         f.provider->SetConsent(true);  // the SDK is still starting
         EXPECT_EQ(f.sdk->Consent(), std::optional<bool>(true));
         f.RunTo(4.0);
         f.provider->SetConsent(false);
         EXPECT_EQ(f.sdk->Consent(), std::optional<bool>(false));
         // One call each: the consent given during start-up is not sent a second time when the SDK
         // becomes ready.
         EXPECT_EQ(f.Calls("GrantConsent").size(), 1u);
         EXPECT_EQ(f.Calls("RevokeConsent").size(), 1u);
     }},
    {"FailedToPlayIsReportedWithItsCode",
     R"({"rewarded": {"show": [{"at": 1, "event": "failToPlay", "code": 7, "text": "bad"}]}})",
     [](MoPubFixture& f) {
         f.RunTo(2.0);
         f.provider->ShowRewardedVideo("x", nullptr);
         f.RunTo(3.5);
         EXPECT_TRUE(f.Heard("30 RVShowFailed 7 bad")) << testing::PrintToString(f.heard);
         // A failed show also leaves exactly one error record in the analytics.
         EXPECT_EQ(f.Records<A::AdImpressionErrorSchema>().size(), 1u);
         // Not ready, and asked again at once.
         EXPECT_EQ(f.Calls("RequestRewardedVideo").size(), 2u);
     }},
    {"FailedToPlayWithNoConnectionIsReportedAs520",
     R"({"rewarded": {"show": [{"at": 1, "event": "failToPlay", "code": 2, "text": "offline"}]}})",
     [](MoPubFixture& f) {
         f.RunTo(2.0);
         f.provider->ShowRewardedVideo("x", nullptr);
         f.RunTo(3.5);
         // Only code 2 is translated here, to 520; the text goes through as it came. The case
         // above shows code 7 passing unchanged.
         EXPECT_TRUE(f.Heard("30 RVShowFailed 520 offline")) << testing::PrintToString(f.heard);
     }},
    {"RewardedIsAskedForAtLatitudeAndLongitude99999", "{}",
     [](MoPubFixture& f) {
         // One step is enough: the SDK becomes ready at the first poll, and the waiting load is
         // asked for in that same step.
         f.RunTo(0.1);
         const auto calls = f.Calls("RequestRewardedVideo");
         ASSERT_EQ(calls.size(), 1u);
         EXPECT_NE(calls[0].find(" at 99999 99999 customer ''"), std::string::npos) << calls[0];
     }},
    {"ASecondLoadedWithDataIsIgnored",
     R"({"interstitial": {"impression": {"json": "{\"n\":1}", "send": "twice"}},
         "rewarded": {"fills": ["none"]}})",
     [](MoPubFixture& f) {
         f.RunTo(2.0);
         // The script delivers the impression data twice for one load. Rewarded loads are never
         // answered here, so the single record can only be the interstitial's.
         EXPECT_EQ(f.Records<A::AdImpressionLoadedSchema>().size(), 1u);
     }},
    {"EmptyJsonIsStoredAndUploadedAsEmptyJsonRepresentation",
     R"({"interstitial": {"impression": {"json": ""}}})",
     [](MoPubFixture& f) {
         f.RunTo(2.0);
         f.provider->ShowInterstitial("loc", nullptr);
         // Nothing is played after the show, so the upload has to be queued inside the
         // ShowInterstitial call.
         ASSERT_EQ(f.server.queued.size(), 1u);
         // Data that arrived with empty JSON is marked by this text. A load that brought no data
         // at all sends "" instead, as a later case checks.
         EXPECT_EQ(Arg(f.server, 0, "ildr_response"), "emptyJsonRepresentation");
         const auto early = f.Records<A::AdImpressionEarlySchema>();
         ASSERT_EQ(early.size(), 1u);
         EXPECT_EQ((early[0]->GetDictValue<P::AppAdMopubJson, std::string>()),
                   "emptyJsonRepresentation");
     }},
    {"EachShowUploadsItsOwnWrapper",
     R"({"interstitial": {"impression": {"json": "int", "revenue": 0.5}},
         "rewarded": {"impression": {"json": "rv", "revenue": 0.25}}})",
     [](MoPubFixture& f) {
         // The rewarded ad is shown first although both are loaded, so the uploads must follow the
         // order of the shows and each must carry the data of its own ad type.
         f.RunTo(2.0);
         f.provider->ShowRewardedVideo("x", nullptr);
         f.RunTo(6.0);
         f.provider->ShowInterstitial("loc", nullptr);
         ASSERT_EQ(f.server.queued.size(), 2u);
         EXPECT_EQ(Arg(f.server, 0, "ildr_response"), "rv");
         EXPECT_EQ(Arg(f.server, 1, "ildr_response"), "int");
         // The id in the upload is the one raised with the early impression, so the two can be
         // matched for each show.
         EXPECT_EQ(Arg(f.server, 0, "client_unique_id"), f.early[0]);
         EXPECT_EQ(Arg(f.server, 1, "client_unique_id"), f.early[1]);
         EXPECT_NE(f.early[0], f.early[1]);
         EXPECT_TRUE(std::regex_match(f.early[0], kGuid)) << f.early[0];
         const auto early = f.Records<A::AdImpressionEarlySchema>();
         ASSERT_EQ(early.size(), 2u);
         // 0.25 and 0.5 have exact binary forms, so comparing the doubles for equality is sound.
         EXPECT_EQ((early[0]->GetDictValue<P::AppAdPublisherRevenue, double>()), 0.25);
         EXPECT_EQ((early[1]->GetDictValue<P::AppAdPublisherRevenue, double>()), 0.5);
         EXPECT_EQ((early[1]->GetDictValue<P::AppAdUniqueId, std::string>()), f.early[1]);
     }},
    {"AShowWhoseLoadBroughtNoDataSendsEmptyValuesNoRevenueAndItsOwnId",
     R"({"interstitial": {"fills": ["fill", {"fill": {"send": "none"}}], "latency": 0.5,
                          "impression": {"json": "first", "revenue": 0.5}}})",
     [](MoPubFixture& f) {
         f.RunTo(1.0);
         f.provider->ShowInterstitial("loc", nullptr);  // the first ad, with its data
         f.RunTo(5.0);  // dismissed at 4.1, reloaded at 4.6 without data
         ASSERT_TRUE(f.provider->IsInterstitialReady());
         f.provider->ShowInterstitial("loc", nullptr);
         ASSERT_EQ(f.early.size(), 2u);
         EXPECT_NE(f.early[0], f.early[1]);
         EXPECT_TRUE(std::regex_match(f.early[1], kGuid)) << f.early[1];
         ASSERT_EQ(f.server.queued.size(), 2u);
         // The argument is there but empty: Arg would give "(none)" if it were missing. The first
         // ad's JSON must not be carried over to this show.
         EXPECT_EQ(Arg(f.server, 1, "ildr_response"), "");
         EXPECT_EQ(Arg(f.server, 1, "client_unique_id"), f.early[1]);
         const auto early = f.Records<A::AdImpressionEarlySchema>();
         ASSERT_EQ(early.size(), 2u);
         // The first show proves that revenue is recorded when it is known, so its absence from
         // the second is not just a field that is never set.
         EXPECT_TRUE(early[0]->HasDictValue<P::AppAdPublisherRevenue>());
         EXPECT_FALSE(early[1]->HasDictValue<P::AppAdPublisherRevenue>());
         EXPECT_FALSE(early[1]->HasDictValue<P::AppAdMopubJson>());
         EXPECT_EQ((early[1]->GetDictValue<P::AppAdUniqueId, std::string>()), f.early[1]);
     }},
    {"ATenSecondPauseWhileLoadingIsLeftOutOfTheLoadTime",
     R"({"interstitial": {"latency": 15}, "rewarded": {"fills": ["none"]}})",
     [](MoPubFixture& f) {
         f.RunTo(1.0);  // the load began at 0.1
         f.provider->OnPause(true);
         f.RunTo(11.0);
         f.provider->OnPause(false);
         f.RunTo(16.0);  // loaded at 15.1
         const auto loaded = f.Records<A::AdImpressionLoadedSchema>();
         ASSERT_EQ(loaded.size(), 1u);
         // The load runs from 0.1 to 15.1, which is 15000 ms, and the pause from 1.0 to 11.0 takes
         // off 10000, leaving 5000. The virtual clock goes on during the pause, so the provider
         // has to subtract it.
         EXPECT_EQ((loaded[0]->GetDictValue<P::AppAdLoadTime, std::int64_t>()), 5000);
     }},
    {"APauseBegunBeforeTheLoadCountsOnlyFromTheLoadStart",
     R"({"initLatency": 4, "interstitial": {"latency": 10}, "rewarded": {"fills": ["none"]}})",
     [](MoPubFixture& f) {
         f.provider->OnPause(true);  // at 0; the load starts at 4.0 (the SDK answers by script)
         f.RunTo(6.0);
         f.provider->OnPause(false);  // 2 s of the pause fell after the load start
         f.RunTo(15.0);               // loaded at 14.0
         const auto loaded = f.Records<A::AdImpressionLoadedSchema>();
         ASSERT_EQ(loaded.size(), 1u);
         // From 4.0 to 14.0 is 10000 ms, less the 2000 between 4.0 and 6.0. Subtracting the whole
         // 6 s pause would give 4000.
         EXPECT_EQ((loaded[0]->GetDictValue<P::AppAdLoadTime, std::int64_t>()), 8000);
     }},
};

// Uses each case's name in place of an index, so one scenario can be picked by name with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Cases, AdsProviderMoPubTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AmountCase {
    float amount;
    std::int32_t want;
};

TEST(AdsProviderMoPubRewardAmount, TruncatesAndSaturatesNaNToZero) {
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    // The last entry is 2^31, one above the largest int32. A float cannot hold 2147483647 and
    // rounds it to this very value, so a limit check using "greater than" against the converted
    // maximum would let it through.
    const AmountCase cases[] = {{2.9f, 2},
                                {-2.9f, -2},
                                {0.0f, 0},
                                {std::nanf(""), 0},
                                {1e20f, hi},
                                {-1e20f, lo},
                                {std::numeric_limits<float>::infinity(), hi},
                                {-std::numeric_limits<float>::infinity(), lo},
                                {2147483648.0f, hi}};
    for (const auto& c : cases)
        EXPECT_EQ(AdsProviderMoPub::RewardAmount(c.amount), c.want) << c.amount;
}

TEST(AdsProviderMoPubRegistry, IsRegisteredAsMopubAndAlwaysUsable) {
    // The registry is shared by the whole process. It is emptied before the test so that Find can
    // only see this registration, and again afterwards so that nothing leaks into other tests.
    AdsProviderRegistry::Reset();
    AdsProviderMoPub::Register();
    const auto* entry = AdsProviderRegistry::Find("Mopub");
    ASSERT_NE(entry, nullptr);
    int answers = 0;
    entry->canUse([&](bool usable) {
        EXPECT_TRUE(usable);
        ++answers;
    });
    // Checked right after the call, so the answer has to come synchronously. Counting also catches
    // a callback that is never called, in which case the expectation inside it would not run at
    // all.
    EXPECT_EQ(answers, 1);
    AdsProviderRegistry::Reset();
}

}  // namespace
