// The scripted SDK's full-screen ad in a window, drawn by the frame drawer: its label and
// countdown show over the game, every press lands on it, and its close button ends it.

#include "platform/ads/AdOverlay.h"
#include "platform/ads/ScriptedAdMediationSdk.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Engine::Color;
using Engine::Rect;
using Platform::Ads::AdOverlay;
using Platform::Ads::AdScript;
using Platform::Ads::ScriptedAdMediationSdk;

// Joins the scripted SDK to an overlay drawn over a game screen. Presses that reach the game are
// counted in gamePresses and SDK events are collected in heard, so a test can tell who received a
// press and how the ad ended.
class AdOverlayTest : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A game button over the whole screen: no press may reach it while an ad shows.
        auto* canvas = RenderTest::MakeCanvas("Game", 10);
        auto* image =
            RenderTest::MakeImage("Play", canvas, Rect(0, 0, WIDTH, HEIGHT), Color::green());
        auto* button = image->gameObject().AddComponent<Engine::UI::Button>();
        button->onClick.Subscribe([this] { ++gamePresses; });
        sdk.SetPresenter(&overlay);
        sdk.OnInterstitialDismissedEvent.Subscribe(
            [this](const std::string&) { heard.push_back("dismissed"); });
        sdk.OnInterstitialClickedEvent.Subscribe(
            [this](const std::string&) { heard.push_back("clicked"); });
        sdk.OnRewardedVideoClosedEvent.Subscribe(
            [this](const std::string&) { heard.push_back("rv closed"); });
        sdk.OnRewardedVideoReceivedRewardEvent.Subscribe(
            [this](const std::string&, const std::string&, float) {
                heard.push_back("rv reward");
            });
        sdk.InitializeSdk({"unit", Platform::Ads::LogLevel::None, {}});
        // Gives the SDK frames in which to answer the initialisation before a test makes its first
        // request.
        Step(0.2);
    }
    // Frames of the fixture's host, the SDK answering at each.
    void Step(double seconds) {
        // The time is cut to whole frames at 60 a second: 0.1 gives 6 and 1.2 gives 72. The SDK is
        // polled once after each of them.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            host.Step();
            sdk.Poll();
        }
    }
    void LoadAndShow(bool rewarded) {
        if (rewarded)
            sdk.RequestRewardedVideo("unit", {}, "", "", 0, 0, "");
        else
            sdk.RequestInterstitialAd("unit", "", "");
        // An ad must be loaded before it can be shown, so these frames stand between request and
        // show. The shorter run at the end lets the overlay appear.
        Step(1.2);
        if (rewarded)
            sdk.ShowRewardedVideo("unit", "");
        else
            sdk.ShowInterstitialAd("unit");
        Step(0.1);
    }
    // Screen rectangle (lower-left origin) of an overlay object.
    Rect Where(const char* name) const {
        auto* g = Engine::GameObject::Find(name);
        EXPECT_NE(g, nullptr) << name;
        const Engine::Vector2 c = Engine::UI::EventSystem::CenterOf(*g);
        // A fixed square of 30 by 30 around the object's centre, whatever the object's own size.
        return Rect(c.x - 15, c.y - 15, 30, 30);
    }
    // Pixels brighter than mid-grey (text) in a screen rectangle.
    int InkIn(const Rect& r) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
                const auto c = At(x, y);
                // All three channels must be bright, so the pure green of the game button never
                // counts as ink even though its green is at full strength.
                if (c.r > 150 && c.g > 150 && c.b > 150) ++n;
            }
        return n;
    }
    bool Heard(const std::string& what) const {
        return std::find(heard.begin(), heard.end(), what) != heard.end();
    }

    AdScript Script() {
        std::string error;
        // The script asks for a dismissal 3 seconds after showing, which lets a test check that
        // the overlay does not follow it. Rewarded ads are left out and so use what the parser
        // fills in.
        auto s = AdScript::Parse(R"({"interstitial": {"show": [{"at": 3, "event": "dismiss"}],
                                     "impression": {"networkName": "Net"}}})",
                                 &error);
        EXPECT_TRUE(s) << error;
        return *s;
    }

    // Script() runs here while the fixture's members are still being constructed, so it must not
    // touch those declared from this line on.
    ScriptedAdMediationSdk sdk{Script()};
    AdOverlay overlay;
    int gamePresses = 0;
    std::vector<std::string> heard;
};

TEST_F(AdOverlayTest, LabelAndCountdownDrawOverTheGameAndTheCloseButtonEndsTheAd) {
    LoadAndShow(false);
    ASSERT_NE(overlay.FullScreen(), nullptr);
    Draw();
    EXPECT_GT(InkIn(Where("Label")), 10) << "the format and network label";
    EXPECT_GT(InkIn(Where("Countdown")), 5) << "the countdown";
    EXPECT_FALSE(RenderTest::Near(At(5, 5), {0, 255, 0})) << "the game is covered";
    EXPECT_FALSE(overlay.CloseButton()->activeSelf()) << "no close while counting";

    // A press anywhere but on close is the ad's, never the game's.
    Engine::UI::EventSystem::Click({5, 5});
    // Frames run before the checks, so a press passed on to the game with a delay would be counted
    // too.
    Step(0.1);
    EXPECT_EQ(gamePresses, 0);
    EXPECT_TRUE(Heard("clicked"));

    // Together with the 0.2 s stepped since the show call, this goes past the scripted dismissal
    // at 3 seconds.
    Step(3.0);
    Draw();
    EXPECT_TRUE(overlay.CloseButton()->activeSelf());
    EXPECT_FALSE(Heard("dismissed")) << "in a window the overlay, not the script, closes it";
    Engine::UI::EventSystem::Click(Engine::UI::EventSystem::CenterOf(*overlay.CloseButton()));
    Step(0.1);
    EXPECT_TRUE(Heard("dismissed"));
    EXPECT_EQ(overlay.FullScreen(), nullptr);
    EXPECT_EQ(gamePresses, 0);
    Draw();
    EXPECT_TRUE(RenderTest::Near(At(5, 5), {0, 255, 0})) << "the game again";
}

TEST_F(AdOverlayTest, ARewardedAdClosedEarlyIsSkipped) {
    LoadAndShow(true);
    // Pressed about 0.1 s after showing, so the ad must report its closing without a reward.
    Engine::UI::EventSystem::Click(Engine::UI::EventSystem::CenterOf(*overlay.CloseButton()));
    Step(0.1);
    EXPECT_TRUE(Heard("rv closed"));
    EXPECT_FALSE(Heard("rv reward"));
}

}  // namespace
