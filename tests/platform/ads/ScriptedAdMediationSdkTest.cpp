/*
 * Runs the scripted ad SDK on a virtual clock and checks which events arrive, at which tenth of a
 * second and in what order. A JSON script is parsed and handed to a VirtualSdk; the tests then
 * alternate requests and shows with RunTo(), which moves the clock and polls. Events are kept as
 * lines that begin with the tick, so comparing one list covers time, order and content. The last
 * cases feed the parser faulty scripts and check that its error points to the fault.
 */
#include "platform/ads/ScriptedAdMediationSdk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Platform::Ads::AdScript;
using Platform::Ads::ImpressionData;
using Platform::Ads::ScriptedAdMediationSdk;

// A virtual clock the test steps; the SDK delivers at each step as the frame start would.
struct VirtualSdk {
    // Declared before the SDK, whose clock function reads it, so it already has its value while
    // the SDK is constructed.
    double now = 0.0;
    ScriptedAdMediationSdk sdk;
    std::vector<std::string> heard;

    // The clock and the handlers capture this, so the object has to stay where it was built; in a
    // copy they would still refer to the original.
    explicit VirtualSdk(AdScript script) : sdk(std::move(script), [this] { return now; }) {
        sdk.OnSdkInitializedEvent.Subscribe([this](const std::string& u) { Hear("init " + u); });
        sdk.OnInterstitialLoadedEvent.Subscribe(
            [this](const std::string& u) { Hear("int loaded " + u); });
        sdk.OnInterstitialFailedEvent.Subscribe([this](const std::string& u, const std::string& e) {
            Hear("int failed " + u + " " + e);
        });
        sdk.OnInterstitialLoadedWithDataEvent.Subscribe(
            [this](const ImpressionData& d) { Hear("int data " + d.jsonRepresentation); });
        sdk.OnInterstitialShownEvent.Subscribe(
            [this](const std::string& u) { Hear("int shown " + u); });
        sdk.OnInterstitialDismissedEvent.Subscribe(
            [this](const std::string& u) { Hear("int dismissed " + u); });
        sdk.OnRewardedVideoLoadedEvent.Subscribe(
            [this](const std::string& u) { Hear("rv loaded " + u); });
        sdk.OnRewardedVideoFailedToPlayEvent.Subscribe(
            [this](const std::string& u, std::int32_t c, const std::string&) {
                Hear("rv failedToPlay " + u + " " + std::to_string(c));
            });
        sdk.OnRewardedVideoReceivedRewardEvent.Subscribe(
            [this](const std::string& u, const std::string& l, float a) {
                // The amount is written in tenths as a whole number, so 1.0 appears as 10.
                Hear("rv reward " + u + " " + l + " " + std::to_string(static_cast<int>(a * 10)));
            });
        sdk.OnRewardedVideoClosedEvent.Subscribe(
            [this](const std::string& u) { Hear("rv closed " + u); });
        sdk.OnBannerLoadedEvent.Subscribe([this](const std::string& u, float h) {
            Hear("banner loaded " + u + " " + std::to_string(static_cast<int>(h)));
        });
        sdk.OnBannerExpandedEvent.Subscribe(
            [this](const std::string& u) { Hear("banner expanded " + u); });
    }
    // Tenths of a second, counted whole so the times compare exactly.
    long ticks = 0;
    void Hear(const std::string& what) { heard.push_back(std::to_string(ticks) + " " + what); }
    void RunTo(double t) {
        // Rounding keeps the loop from stopping a tick short when t * 10 falls just below a whole
        // number. The clock moves before each poll, so RunTo(t) includes events due at t itself. A
        // target already reached does nothing.
        while (ticks < std::lround(t * 10)) {
            now = static_cast<double>(++ticks) / 10.0;
            sdk.Poll();
        }
    }
};

AdScript Parsed(const char* text) {
    std::string error;
    auto s = AdScript::Parse(text, &error);
    EXPECT_TRUE(s) << error;
    // The check above has already failed the test by then; the default script only lets the caller
    // go on without an empty result.
    return s ? *s : AdScript::Default();
}

// A seeded mix of rates and latency ranges, played the same way twice.
std::pair<std::vector<std::string>, std::vector<std::string>> Play(const AdScript& script) {
    VirtualSdk v(script);
    v.sdk.InitializeSdk({"unit-int", Platform::Ads::LogLevel::None, {}});
    // Longer than the 0.9 s that the scripts passed in allow for initialisation.
    v.RunTo(1.0);
    for (int round = 0; round < 6; ++round) {
        v.sdk.RequestInterstitialAd("unit-int", "", "");
        v.sdk.RequestRewardedVideo("unit-rv", {}, "", "", 99999, 99999, "");
        // Three seconds exceed the longest scripted latency of 2.5, so a request that fills is
        // loaded by its show call. Shows are made after unfilled requests too, which puts their
        // outcome under the comparison as well.
        v.RunTo(v.now + 3.0);
        v.sdk.ShowInterstitialAd("unit-int");
        v.RunTo(v.now + 4.0);
        v.sdk.ShowRewardedVideo("unit-rv", "");
        v.RunTo(v.now + 4.0);
    }
    return {v.sdk.CallLog(), v.sdk.EventLog()};
}

TEST(ScriptedAdMediationSdk, ASeedAndAScriptGiveTheSameLogsTwice) {
    const char* text = R"({"seed": 42, "initLatency": [0.1, 0.9],
        "interstitial": {"fillRate": 0.5, "latency": [0.2, 2.5]},
        "rewarded": {"fillRate": 0.7, "latency": [0.5, 1.5]}})";
    const auto first = Play(Parsed(text));
    const auto second = Play(Parsed(text));
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    // Two equal logs would prove little if hardly anything had happened, so a minimum number of
    // events is required.
    ASSERT_GT(first.second.size(), 10u);

    // Another seed draws other latencies: the log is no constant.
    const auto other = Play(Parsed(R"({"seed": 43, "initLatency": [0.1, 0.9],
        "interstitial": {"fillRate": 0.5, "latency": [0.2, 2.5]},
        "rewarded": {"fillRate": 0.7, "latency": [0.5, 1.5]}})"));
    EXPECT_NE(first.second, other.second);
}

TEST(ScriptedAdMediationSdk, DefaultFillsAfterOneSecondAndClosesThreeSecondsAfterShowing) {
    VirtualSdk v(AdScript::Default());
    v.sdk.InitializeSdk({"i", Platform::Ads::LogLevel::None, {}});
    v.RunTo(0.1);
    v.sdk.RequestRewardedVideo("r", {}, "", "", 0, 0, "");
    v.RunTo(1.5);
    v.sdk.ShowRewardedVideo("r", "");
    v.RunTo(5.0);
    // The request at 0.1 loads a second later, at tick 11. The show at 1.5 ends three seconds
    // later, at tick 45, and the reward must come before the closing although both share that
    // tick.
    const std::vector<std::string> want{"1 init i", "11 rv loaded r", "45 rv reward r reward 10",
                                        "45 rv closed r"};
    EXPECT_EQ(v.heard, want);
}

TEST(ScriptedAdMediationSdk, FillQueueThenImpressionDataOrderThenShowSteps) {
    // The fills are used up in order, one for each request: a failure, no answer at all, then an
    // ad. The latency of 0.5 applies to the failure as well, so a request at 0.1 fails at 0.6.
    VirtualSdk v(Parsed(R"({
        "interstitial": {"fills": [{"fail": {"code": 2, "text": "nope"}}, "none", "fill"],
                         "latency": 0.5,
                         "impression": {"json": "{\"a\":1}", "send": "twice"},
                         "show": [{"at": 1, "event": "dismiss"}]}})"));
    v.sdk.InitializeSdk({"i", Platform::Ads::LogLevel::None, {}});
    v.RunTo(0.1);
    v.sdk.RequestInterstitialAd("i", "", "");  // fails at 0.6
    v.RunTo(1.0);
    v.sdk.RequestInterstitialAd("i", "", "");  // never answers
    v.RunTo(2.0);
    v.sdk.RequestInterstitialAd("i", "", "");  // fills at 2.5
    v.RunTo(3.0);
    v.sdk.ShowInterstitialAd("i");
    v.RunTo(4.5);
    v.sdk.ShowInterstitialAd("i");  // nothing loaded any more
    v.RunTo(5.0);
    // Sending "twice" puts the data both before and after the loaded event. The dismissal counts
    // from the show call, 3.0 + 1 = 4.0 or tick 40, though the shown event is only heard at the
    // next poll, tick 31. The first show used up the ad, so the one at 4.5 fails at tick 46.
    const std::vector<std::string> want{
        "1 init i",           "6 int failed i nope",         "25 int data {\"a\":1}",
        "25 int loaded i",    "25 int data {\"a\":1}",       "31 int shown i",
        "40 int dismissed i", "46 int failed i no ad loaded"};
    EXPECT_EQ(v.heard, want);
}

TEST(ScriptedAdMediationSdk, ShowingARewardedAdWithNothingLoadedFailsToPlay) {
    VirtualSdk v(AdScript::Default());
    v.sdk.InitializeSdk({"i", Platform::Ads::LogLevel::None, {}});
    v.RunTo(0.1);
    v.sdk.ShowRewardedVideo("r", "");
    v.RunTo(0.5);
    ASSERT_EQ(v.heard.size(), 2u);
    // The show call at tick 1 raises nothing itself; the failure arrives with the next poll, at
    // tick 2. The first entry is the initialisation.
    EXPECT_EQ(v.heard[1], "2 rv failedToPlay r 0");
}

TEST(ScriptedAdMediationSdk, ADestroyedBannerDropsItsPendingEvents) {
    VirtualSdk v(Parsed(R"({"banner": {"latency": 1, "show": [{"at": 1, "event": "expand"}]}})"));
    v.sdk.InitializeSdk({"i", Platform::Ads::LogLevel::None, {}});
    v.RunTo(0.1);
    v.sdk.RequestBanner("b", Platform::Ads::AdPosition::BottomCenter, {}, "", "");
    v.RunTo(1.5);
    // The banner has loaded by now, but its expand step has not come. Running on to 4.0 gives an
    // event that was wrongly kept the time to appear.
    v.sdk.DestroyBanner("b");
    v.RunTo(4.0);
    const std::vector<std::string> want{"1 init i", "11 banner loaded b 50"};
    EXPECT_EQ(v.heard, want);
}

struct BadScript {
    const char* name;
    const char* text;
    // Text the error must contain, such as the path of the faulty entry, where list positions
    // count from 0.
    const char* mentions;
};
void PrintTo(const BadScript& b, std::ostream* os) {
    *os << b.name;
}

class ScriptedAdMediationSdkBadScript : public testing::TestWithParam<BadScript> {};

TEST_P(ScriptedAdMediationSdkBadScript, IsRefusedNamingThePlace) {
    std::string error;
    EXPECT_FALSE(AdScript::Parse(GetParam().text, &error));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedAdMediationSdkBadScript,
    testing::Values(
        BadScript{"not json", "{", "not JSON"},
        BadScript{"unknown format", R"({"video": {}})", "video"},
        BadScript{"fill word", R"({"interstitial": {"fills": ["maybe"]}})",
                  "interstitial.fills[0]"},
        BadScript{"rate above one", R"({"rewarded": {"fillRate": 2}})", "fillRate"},
        BadScript{"latency range reversed", R"({"banner": {"latency": [2, 1]}})", "banner.latency"},
        BadScript{"event of another format",
                  R"({"interstitial": {"show": [{"at": 1, "event": "reward"}]}})", "show[0].event"},
        BadScript{"send word", R"({"rewarded": {"impression": {"send": "later"}}})", "send"},
        BadScript{"negative time", R"({"rewarded": {"show": [{"at": -1, "event": "close"}]}})",
                  "at"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "fill word"
        // becomes "fill_word".
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

}  // namespace
