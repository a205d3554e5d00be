#include "../GameplayTestSupport.h"

#include "gameplay/common/Analytics.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Platform::AnalyticsSdks;
using Status = Platform::IMobileAnalytics::DependencyStatus;

class AnalyticsStartUpTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        // The returned sink is kept so that TearDown can put it back; the new one captures this
        // and must not stay installed once the fixture is gone.
        m_sink = Platform::Log::SetSink(
            [this](Platform::LogLevel level, std::string_view, std::string_view message) {
                if (level == Platform::LogLevel::Error) m_errors.emplace_back(message);
            });
    }
    void TearDown() override {
        AnalyticsSdks::Reset();
        Platform::Log::SetSink(m_sink);
        GameplayFixture::TearDown();
    }
    void Script(Status status, int socialFrames = 0) {
        AnalyticsSdks::Script script;
        script.dependencyStatus = status;
        // The check answers two frames after it is asked, which leaves a time when it is pending
        // and DefaultInstance must not have been called yet.
        script.dependencyAfterFrames = 2;
        script.socialInitAfterFrames = socialFrames;
        AnalyticsSdks::SetScript(script);
    }
    ZBGameplay::Analytics* Place() {
        return Engine::GameObject::Create("Analytics")->AddComponent<ZBGameplay::Analytics>();
    }
    // The calls of the three SDKs, in the order of their logs.
    static std::vector<std::string> Calls(Platform::SdkCallLog& log) {
        std::vector<std::string> calls;
        for (const auto& c : log.Calls())
            calls.push_back(c.call);
        return calls;
    }

    std::vector<std::string> m_errors;
    Platform::Log::Sink m_sink;
};

// The analytics service and social SDKs are the start-up's to bring up: the component leaves them
// alone, so they are not started twice.
TEST_F(AnalyticsStartUpTest, FrameRateAtCreationThenOnlyTheMobileSdkOnTheFirstFrame) {
    Script(Status::Available);
    Place();
    // Read before a frame has run, so the rate has to be set while the component is being created.
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    frames.Step();
    EXPECT_FALSE(AnalyticsSdks::AnalyticsServiceStandIn().initialized());
    EXPECT_TRUE(AnalyticsSdks::AnalyticsServiceStandIn().log().Calls().empty());
    EXPECT_TRUE(AnalyticsSdks::SocialStandIn().log().Calls().empty());
    EXPECT_EQ(Calls(AnalyticsSdks::MobileStandIn().log()),
              std::vector<std::string>{"CheckAndFixDependenciesAsync"});
    // Four frames in all outlast the two-frame check; comparing the full list also shows that the
    // check is not repeated.
    frames.Step();
    frames.Step();
    frames.Step();
    EXPECT_EQ(Calls(AnalyticsSdks::MobileStandIn().log()),
              (std::vector<std::string>{"CheckAndFixDependenciesAsync", "DefaultInstance"}));
    EXPECT_TRUE(m_errors.empty());
}

// The social SDK brought up elsewhere (as the start-up does), after `socialFrames` frames.
struct ResumeCase {
    const char* name;
    int socialFrames;
    int framesBeforePause;
    int activations;  // by the component, on the one resume
};

void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << c.name;
}

class AnalyticsResumeTest : public AnalyticsStartUpTest,
                            public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(AnalyticsResumeTest, ResumeActivatesTheSocialAppOnlyOnceItIsUp) {
    const ResumeCase& c = GetParam();
    Script(Status::Available, c.socialFrames);
    // Init is called here in place of the start-up, so the count of 1 at the end shows that the
    // component made no Init call of its own.
    AnalyticsSdks::Social().Init([] {});
    Place();
    for (int i = 0; i < c.framesBeforePause; ++i)
        frames.Step();
    Engine::Application::SendPause(true);
    EXPECT_EQ(AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), 0) << "on pause";
    Engine::Application::SendPause(false);
    EXPECT_EQ(AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), c.activations);
    EXPECT_EQ(AnalyticsSdks::SocialStandIn().log().Count("Init"), 1);
}

// SdkNotYetUp needs 5 frames but is paused after 1, so its resume activates nothing; SdkUpLater
// needs 2, gets 4 and is activated once.
INSTANTIATE_TEST_SUITE_P(Cases, AnalyticsResumeTest,
                         ::testing::Values(ResumeCase{"SdkUp", 0, 1, 1},
                                           ResumeCase{"SdkNotYetUp", 5, 1, 0},
                                           ResumeCase{"SdkUpLater", 2, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsStartUpTest, AFailedDependencyCheckOnlyWritesTheErrorLine) {
    Script(Status::UnavailableMissing);
    Place();
    // Four frames go past the two-frame check, so the absent DefaultInstance call comes from the
    // failure and not from an answer still pending.
    for (int i = 0; i < 4; ++i)
        frames.Step();
    EXPECT_EQ(AnalyticsSdks::MobileStandIn().log().Count("DefaultInstance"), 0);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("UnavailableMissing"), std::string::npos) << m_errors[0];
}

}  // namespace
