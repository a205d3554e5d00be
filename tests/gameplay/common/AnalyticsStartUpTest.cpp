#include "../GameplayTestSupport.h"

#include "gameplay/common/Analytics.h"
#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Platform::AnalyticsSdks;
using Status = Platform::IMobileAnalytics::DependencyStatus;

class AnalyticsStartUpTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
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

TEST_F(AnalyticsStartUpTest, FrameRateAtCreationThenTheSdksOnTheFirstFrame) {
    Script(Status::Available);
    Place();
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    EXPECT_TRUE(AnalyticsSdks::SocialStandIn().log().Calls().empty());
    frames.Step();
    EXPECT_TRUE(AnalyticsSdks::AnalyticsServiceStandIn().initialized());
    EXPECT_EQ(Calls(AnalyticsSdks::SocialStandIn().log()),
              (std::vector<std::string>{"Init", "ActivateApp"}));
    EXPECT_EQ(Calls(AnalyticsSdks::MobileStandIn().log()),
              std::vector<std::string>{"CheckAndFixDependenciesAsync"});
    frames.Step();
    frames.Step();
    frames.Step();
    EXPECT_EQ(Calls(AnalyticsSdks::MobileStandIn().log()),
              (std::vector<std::string>{"CheckAndFixDependenciesAsync", "DefaultInstance"}));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(AnalyticsStartUpTest, ResumeActivatesAgainPauseDoesNothing) {
    Script(Status::Available);
    Place();
    frames.Step();
    Engine::Application::SendPause(true);
    EXPECT_EQ(AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), 1);
    Engine::Application::SendPause(false);
    EXPECT_EQ(AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), 2);
}

TEST_F(AnalyticsStartUpTest, SocialSdkNotYetUpIsActivatedWhenItComesUp) {
    Script(Status::Available, 3);
    Place();
    frames.Step();
    Engine::Application::SendPause(true);
    Engine::Application::SendPause(false);
    EXPECT_EQ(AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), 0);
    for (int i = 0; i < 4; ++i)
        frames.Step();
    EXPECT_EQ(AnalyticsSdks::SocialStandIn().log().Count("ActivateApp"), 1);
}

TEST_F(AnalyticsStartUpTest, AFailedDependencyCheckOnlyWritesTheErrorLine) {
    Script(Status::UnavailableMissing);
    Place();
    for (int i = 0; i < 4; ++i)
        frames.Step();
    EXPECT_EQ(AnalyticsSdks::MobileStandIn().log().Count("DefaultInstance"), 0);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("UnavailableMissing"), std::string::npos) << m_errors[0];
}

}  // namespace
