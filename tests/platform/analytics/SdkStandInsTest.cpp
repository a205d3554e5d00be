#include "platform/analytics/AnalyticsSdks.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using Platform::AnalyticsSdks;

class SdkStandInsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::HeadlessHost::Reset(); }
    void TearDown() override {
        AnalyticsSdks::Reset();
        Engine::HeadlessHost::Reset();
    }
    // One step is 0.1 s, so a delay of 250 ms runs out between the second step and the third.
    Engine::HeadlessHost frames{0.1};
};

struct InitCase {
    const char* name;
    int afterFrames;
    std::optional<int> upAtStep;  // the step after which it is up; nullopt: never in ten
};

void PrintTo(const InitCase& c, std::ostream* os) {
    *os << c.name;
}

class SocialInitTest : public SdkStandInsTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(SocialInitTest, CompletesAsScripted) {
    AnalyticsSdks::Script script;
    script.socialInitAfterFrames = GetParam().afterFrames;
    AnalyticsSdks::SetScript(script);
    // -1 means not yet. The callback writes down the step it runs in: a call from inside Init
    // gives 0, since the loop runs no frame at step 0, and a wait of three frames gives 3.
    int doneAt = -1;
    int step = 0;
    AnalyticsSdks::Social().Init([&] { doneAt = step; });
    for (; step <= 10 && doneAt < 0; ++step)
        if (step > 0) frames.Step();
    if (GetParam().upAtStep) {
        EXPECT_EQ(doneAt, *GetParam().upAtStep);
        EXPECT_TRUE(AnalyticsSdks::Social().IsInitialized());
    } else {
        EXPECT_EQ(doneAt, -1);
        EXPECT_FALSE(AnalyticsSdks::Social().IsInitialized());
    }
}

const InitCase INIT_CASES[] = {
    {"AtOnce", 0, 0},
    {"AfterThreeFrames", 3, 3},
    {"Never", -1, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Social, SocialInitTest, ::testing::ValuesIn(INIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdkStandInsTest, AttributionStartedComesTheScriptedTimeAfterStart) {
    AnalyticsSdks::Script script;
    script.attributionStartedAfterMs = 250;
    AnalyticsSdks::SetScript(script);
    int started = 0;
    AnalyticsSdks::Attribution().SetRequestResponseListener(
        [&](int code, const std::string&) { started += code == 200; });
    // A frame before Start shows where the wait begins: counted from SetScript, 300 ms would have
    // passed by the first check and the listener would already have been called.
    frames.Step();
    AnalyticsSdks::Attribution().Start();
    frames.Step();
    frames.Step();
    EXPECT_EQ(started, 0);  // 200 ms of engine time
    frames.Step();
    frames.Step();
    EXPECT_EQ(started, 1);
    frames.Step();
    EXPECT_EQ(started, 1);
}

TEST_F(SdkStandInsTest, AttributionStartedByHandOnly) {
    AnalyticsSdks::Script script;
    // A negative delay leaves the answer to RaiseStarted; the 30 frames below are 3 s without one.
    script.attributionStartedAfterMs = -1;
    AnalyticsSdks::SetScript(script);
    int started = 0;
    AnalyticsSdks::Attribution().SetRequestResponseListener(
        [&](int, const std::string&) { ++started; });
    AnalyticsSdks::Attribution().Start();
    for (int i = 0; i < 30; ++i)
        frames.Step();
    EXPECT_EQ(started, 0);
    AnalyticsSdks::AttributionStandIn().RaiseStarted();
    EXPECT_EQ(started, 1);
}

TEST_F(SdkStandInsTest, TheDeviceIdFollowsTheSeed) {
    AnalyticsSdks::Script script;
    script.seed = 7;
    AnalyticsSdks::SetScript(script);
    const std::string first = AnalyticsSdks::Attribution().GetDeviceId();
    // Handing over the same seed again must not change the id.
    AnalyticsSdks::SetScript(script);
    EXPECT_EQ(AnalyticsSdks::Attribution().GetDeviceId(), first);
    script.seed = 8;
    AnalyticsSdks::SetScript(script);
    EXPECT_NE(AnalyticsSdks::Attribution().GetDeviceId(), first);
    EXPECT_NE(first.find('-'), std::string::npos);
}

TEST_F(SdkStandInsTest, CallsAreLoggedWithArgumentsAndFrame) {
    AnalyticsSdks::Reset();
    frames.Step();
    frames.Step();
    AnalyticsSdks::Attribution().Init("secret-key-123", "", nullptr);
    AnalyticsSdks::Attribution().SendEvent("af_skad_revenue", {{"af_revenue", "0.07000000"}});
    const auto& calls = AnalyticsSdks::AttributionStandIn().log().Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The key itself never reaches the log.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"key set", ""}));
    EXPECT_EQ(calls[1].args,
              (std::vector<std::string>{"af_skad_revenue", "{af_revenue=0.07000000}"}));
    EXPECT_EQ(calls[1].frame, Engine::Time::frameCount());
}

TEST_F(SdkStandInsTest, CallbackTextToMapReadsAnObjectAndRefusesTheRest) {
    // The map holds text, so the JSON value true comes out as "true"; text that does not parse
    // gives an empty map.
    auto& sdk = AnalyticsSdks::Attribution();
    const auto map =
        sdk.CallbackTextToMap("{\"af_status\": \"Organic\", \"is_first_launch\": true}");
    EXPECT_EQ(map.at("af_status"), "Organic");
    EXPECT_EQ(map.at("is_first_launch"), "true");
    EXPECT_TRUE(sdk.CallbackTextToMap("not json").empty());
}

}  // namespace
