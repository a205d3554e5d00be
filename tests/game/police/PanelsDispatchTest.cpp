// The dispatch panel over its packaged template and animator: what plays it
// out, when, and that it plays out once per intro.

#include "game/police/PanelsTestSupport.h"

#include "game/flow/LevelData.h"
#include "game/police/DispatchPanel.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

class DispatchPanelTest : public PanelsTest::PanelsFixture {
protected:
    // Each call places another copy of the panel and points m_animator at that copy's animator.
    // Playing, PlayingOutro and StateTime all dereference m_animator, so a test has to call this
    // before using them.
    DispatchPanel& Panel() {
        auto* panel = Place("Prefabs/Police/DispatchPanel").GetComponent<DispatchPanel>();
        m_animator = panel->GetComponent<Engine::Animator>();
        return *panel;
    }
    bool Playing(const char* state) const {
        return m_animator->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    bool PlayingOutro() const { return Playing(DispatchPanel::ANIM_DISPATCHMESSAGE_OUTRO); }
    // Counted in lengths of the clip, not in seconds: 0.5 is halfway through, and a value above 1
    // means the state has run past its clip's end without being entered again.
    float StateTime() const { return m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }

    Engine::Animator* m_animator = nullptr;
};

TEST_F(DispatchPanelTest, SetupShowsTheLevelsLocalisedDispatchText) {
    DispatchPanel& panel = Panel();
    LevelData level = GameFlowTest::Level("dispatch");
    level.dispatchTextLocalisedKey = "GameScreen.CrimeSceneReached";
    panel.Setup(level);
    auto* text =
        panel.transform().Find("Card/Message")->gameObject().GetComponent<Engine::UI::Text>();
    EXPECT_EQ(text->text(), "Crime scene reached!");
}

// What plays the message out, and how long after it comes.
struct OutroCase {
    const char* name;
    std::function<void()> cause;
    // Zero skips the still-up check, for causes that act at once.
    double notBefore;  // seconds after the cause: still up
    // Counted from the cause, so the test steps by minus notBefore. For ChaseSkipped that is 174
    // frames up to 2.9 s, then 12 more up to 3.1 s.
    double by;         // seconds after the cause: playing out
};
void PrintTo(const OutroCase& c, std::ostream* os) {
    *os << c.name;
}
class DispatchOutroTest : public DispatchPanelTest,
                          public ::testing::WithParamInterface<OutroCase> {};

TEST_P(DispatchOutroTest, PlaysTheOutroOnce) {
    DispatchPanel& panel = Panel();
    panel.TryPlayIntro();
    Seconds(1);
    // Without this, an outro that began by itself within the first second could pass for the work
    // of the cause.
    ASSERT_FALSE(PlayingOutro());
    GetParam().cause();
    if (GetParam().notBefore > 0) {
        Seconds(GetParam().notBefore);
        EXPECT_TRUE(panel.displayed());
        EXPECT_FALSE(PlayingOutro());
    }
    Seconds(GetParam().by - GetParam().notBefore);
    EXPECT_FALSE(panel.displayed());
    EXPECT_TRUE(PlayingOutro());

    // Every other cause after it: the outro that played is not played again.
    Seconds(1);
    const float outroTime = StateTime();
    // The outro must be past its end here. A replay sets the time back towards zero, so a smaller
    // reading later gives it away.
    ASSERT_GT(outroTime, 1.0f);
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    GameplayEvents::SendKeldorCopSceneLoadedEvent();
    GameplayEvents::SendStartedSkipDrivingMinigameEvent();
    // One frame is enough to expose a replay by the accelerator or the scene load; the skip acts
    // about three seconds later and needs the longer wait below.
    Seconds(1.0 / 60);
    const float afterEvents = StateTime();
    EXPECT_GT(afterEvents, outroTime) << "one outro per intro";
    Seconds(3.2);  // past the skip's delay
    EXPECT_GT(StateTime(), afterEvents) << "one outro per intro";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DispatchOutroTest,
    ::testing::Values(
        OutroCase{"AcceleratorPressed", [] { GameplayEvents::SendAcceleratorIsDownEvent(true); }, 0,
                  1.0 / 60},
        OutroCase{"ChaseSkipped", [] { GameplayEvents::SendStartedSkipDrivingMinigameEvent(); },
                  2.9, 3.1},
        OutroCase{"PoliceSceneLoaded", [] { GameplayEvents::SendKeldorCopSceneLoadedEvent(); }, 0,
                  1.0 / 60}));

TEST_F(DispatchPanelTest, ReleasingTheAcceleratorChangesNothing) {
    DispatchPanel& panel = Panel();
    panel.TryPlayIntro();
    Seconds(1);
    GameplayEvents::SendAcceleratorIsDownEvent(false);
    // With the first second this makes 8 s, longer than the 6 s display duration, so the message
    // is shown not to time out while the accelerator is up.
    Seconds(7);
    EXPECT_TRUE(panel.displayed());
    EXPECT_FALSE(panel.inDriving());
    EXPECT_TRUE(Playing(DispatchPanel::ANIM_DISPATCHMESSAGE_IDLE));
}

TEST_F(DispatchPanelTest, AMessageUpAgainWhileDrivingGoesAfterTheDisplayDuration) {
    DispatchPanel& panel = Panel();
    // Pressed before any intro, so there is no message to play out. The press still counts for the
    // intro that follows, which then leaves by duration without another event.
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    ASSERT_FALSE(panel.displayed());
    panel.TryPlayIntro();
    Seconds(5.9);
    EXPECT_TRUE(panel.displayed());
    // Goes from 354 frames to 366, which brackets the 6 s mark (frame 360) with 0.1 s on either
    // side.
    Seconds(0.2);
    EXPECT_FALSE(panel.displayed()) << "6 s by the gameplay config";
    EXPECT_FALSE(panel.inDriving());
    EXPECT_TRUE(PlayingOutro());
}

}  // namespace
