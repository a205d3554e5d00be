// The police scene's fail panel and the countdown panel over their packaged
// templates, in the game's opening scene: which button (or the debug
// resetter's key) acts, what the ads are asked, what a continue video that does not finish leaves,
// and which scene the countdown restarts.

#include "game/police/PanelsTestSupport.h"

#include "game/devtools/DebugComponents.h"
#include "game/police/TimelinesController.h"
#include "game/police/WastedPanelCountdown.h"
#include "game/police/WastedStoryPanel.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using PlayState = Engine::TimelinePlayer::PlayState;

class FailPanelTest : public PanelsTest::PanelsFixture {
protected:
    // The order matters. The fixture timelines go in before the player that names
    // Timelines/PanelsFail is built, and the controller exists before the root that refers to it.
    // The journal and decisions are cleared last, so every count in a test starts from zero,
    // without the lines of the opening scene.
    void SetUp() override {
        PanelsFixture::SetUp();
        WithFixtureTimelines();
        StartManager();
        Settle();
        JournalFlow();
        // A police scene waiting on its fail timeline.
        auto& controller = GameplayTest::Build<TimelinesController>("Timelines", "{}");
        failTimeline = &GameplayTest::Build<Engine::TimelinePlayer>(
            "FailTimeline", R"({"m_timeline": "Timelines/PanelsFail"})");
        root = &GameplayTest::Build<LevelRoot>("PoliceRoot",
                                               R"({"m_timelineController": {"ref": "Timelines"}})",
                                               {&controller.gameObject()});
        // Gives the panel a running timeline to pause:
        // ContinueFreezesTheFailTimelineWhileTheVideoRuns asserts that it is playing before it
        // presses the button.
        controller.PlayTimeline(failTimeline);
        panel = Place("Prefabs/Police/WastedStoryPanel").GetComponent<WastedStoryPanel>();
        journal.clear();
        decisions.clear();
    }

    // A restart is seen as the police scene being loaded again, while a continue is seen as a
    // RESTART decision. Despite the shared word, the two are counted apart.
    long Restarts() const { return Count("loaded Level1Police"); }

    LevelRoot* root = nullptr;
    Engine::TimelinePlayer* failTimeline = nullptr;
    WastedStoryPanel* panel = nullptr;
};

// The panel's two buttons, and the debug resetter's Space key on the same showing.
enum class Press { RESTART, CONTINUE, DEBUG_SPACE };
struct FailCase {
    const char* name;
    bool adsOn;
    std::vector<Press> presses;  // in one showing, one after the other
    // Loads of the police scene expected by the end, not presses of the button.
    long restarts;
    // RESTART decisions expected on the hub; a press that is ignored adds none.
    long continues;
    // The complete list of ad requests in order, so an extra or misplaced request fails the case
    // as well as an absent one.
    std::vector<std::string> ads;
};
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}
class FailPanelFlowTest : public FailPanelTest, public ::testing::WithParamInterface<FailCase> {};

// Takes RestartThenContinue as an example: the restart asks for the interstitial and loads the
// scene once, and the continue after it must add neither a reward request nor a decision. That
// leaves 1 restart, 0 continues and a single ad line.
TEST_P(FailPanelFlowTest, ActsOnceForTheFirstPress) {
    if (!GetParam().adsOn) AdsOff();
    // The two button presses run back to back with no frame between them, so the second arrives
    // before a scene load or a later frame could have removed or reset the panel.
    for (const Press press : GetParam().presses) {
        if (press == Press::RESTART) panel->Button_RestartLevel();
        if (press == Press::CONTINUE) panel->Button_Continue();
        if (press == Press::DEBUG_SPACE) {
            Engine::GameObject::Create("Debug")->AddComponent<DebugGameplayResetter>();
            Engine::Input::QueueEvent(Engine::InputEvent::KeyDown(Engine::KeyCode::Space));
            // Lets the key press be handled before its release is queued. The release is then
            // taken in by the Settle after the loop, so Space does not stay down.
            Settle(1);
            Engine::Input::QueueEvent(Engine::InputEvent::KeyUp(Engine::KeyCode::Space));
        }
    }
    Settle();
    EXPECT_EQ(Restarts(), GetParam().restarts);
    EXPECT_EQ(Decisions(Stage::RESTART), GetParam().continues);
    // The journal also holds flow lines such as scene loads. Filtering by prefix keeps the ad
    // requests in their order for the exact comparison.
    std::vector<std::string> ads;
    for (const std::string& line : journal)
        if (line.starts_with("interstitial") || line.starts_with("reward")) ads.push_back(line);
    EXPECT_EQ(ads, GetParam().ads);
    // The panel is looked at after a continue, which stays in the scene. The restart cases load
    // the scene again, so they are judged by the journal and decisions alone.
    if (GetParam().continues > 0) {
        EXPECT_FALSE(panel->gameObject().activeSelf()) << "a continue hides the panel";
        EXPECT_FALSE(panel->givenInput()) << "and re-arms it";
        EXPECT_EQ(Transition(), nullptr) << "and uncovers the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presses, FailPanelFlowTest,
    ::testing::Values(FailCase{"RestartThenContinue",
                               true,
                               {Press::RESTART, Press::CONTINUE},
                               1,
                               0,
                               {"interstitial story_mode_stage_lost"}},
                      FailCase{"ContinueThenRestart",
                               true,
                               {Press::CONTINUE, Press::RESTART},
                               0,
                               1,
                               {"reward lossContinue"}},
                      FailCase{"RestartWithAdsOff", false, {Press::RESTART}, 1, 0, {}},
                      FailCase{"ContinueWithAdsOff", false, {Press::CONTINUE}, 0, 1, {}},
                      // The debug key fails the scene at once: no interstitial, no panel press.
                      FailCase{"DebugSpaceKeyRestarts", true, {Press::DEBUG_SPACE}, 1, 0, {}}));

TEST_F(FailPanelTest, ContinueFreezesTheFailTimelineWhileTheVideoRuns) {
    ASSERT_EQ(failTimeline->state(), PlayState::Playing);
    panel->Button_Continue();
    // Read straight after the press, with no Settle, so the pause has to come from the press
    // itself and not from a later frame.
    EXPECT_EQ(failTimeline->state(), PlayState::Paused);
}

TEST_F(FailPanelTest, AContinueVideoThatDoesNotFinishLeavesTheStoryAndThePanelGoing) {
    // Set before the press, because ScriptedAds reads the result at the moment it answers the
    // request.
    scripted->videoResult = Zembra::VideoResult::Skipped;
    panel->Button_Continue();
    Settle();
    EXPECT_EQ(Transition(), nullptr) << "the screen is uncovered";
    EXPECT_EQ(failTimeline->state(), PlayState::Playing) << "the fail timeline goes on";
    // The panel must accept input again, or the second Button_Continue below would be ignored and
    // the player would be stuck on it.
    EXPECT_FALSE(panel->givenInput());
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_THAT(decisions, IsEmpty());

    scripted->videoResult = Zembra::VideoResult::Finished;
    panel->Button_Continue();
    Settle();
    EXPECT_THAT(decisions, ElementsAre(Stage::RESTART));
    // The journal is not cleared between the attempts, so the skipped and the finished video each
    // account for one line.
    EXPECT_THAT(journal, ::testing::Contains("reward lossContinue").Times(2));
}

TEST_F(FailPanelTest, ASecondFailShowsAPanelThatWorks) {
    panel->Button_Continue();
    Settle();
    ASSERT_FALSE(panel->gameObject().activeSelf());
    ASSERT_THAT(decisions, ElementsAre(Stage::RESTART));

    panel->gameObject().SetActive(true);  // the next fail timeline's content
    // Works only if the earlier continue re-armed the panel. That continue loads no scene, so the
    // one restart counted below belongs to this press.
    panel->Button_RestartLevel();
    Settle();
    EXPECT_EQ(Restarts(), 1);
}

// ---- The countdown panel: its animation's last event restarts.

struct CountdownCase {
    const char* name;
    bool policeScene;
    // Compared with both the "restarting" lines and the driving_lose interstitials, so a chase
    // restart has to bring exactly one of each.
    long chaseRestarts;
    long policeRestarts;
};
void PrintTo(const CountdownCase& c, std::ostream* os) {
    *os << c.name;
}
class CountdownTest : public PanelsTest::PanelsFixture,
                      public ::testing::WithParamInterface<CountdownCase> {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        StartManager();
        Settle();
        JournalFlow();
        journal.clear();
    }
};

TEST_P(CountdownTest, RestartsTheSceneInPlayWhenItsAnimationEnds) {
    // The root is the one difference between the two cases: with a LevelRoot present the countdown
    // reloads the police scene, without one it restarts the chase.
    if (GetParam().policeScene) Root();
    Place("Prefabs/Police/WastedPanelCountdown");
    // Stops at frame 174, and the next step reaches 186, so the animation's last event has to fall
    // between 2.9 s and 3.1 s.
    Seconds(2.9);
    EXPECT_THAT(journal, IsEmpty()) << "still counting";
    Seconds(0.2);
    Settle();
    EXPECT_EQ(Count("restarting"), GetParam().chaseRestarts);
    EXPECT_EQ(Count("interstitial driving_lose"), GetParam().chaseRestarts);
    EXPECT_EQ(Count("loaded Level1Police"), GetParam().policeRestarts);
    // The police scene's own reload takes a countdown of its content, and its cover, away.
    if (!GetParam().policeScene) {
        EXPECT_EQ(Transition(), nullptr) << "uncovered once the chase is back";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CountdownTest,
                         ::testing::Values(CountdownCase{"Chase", false, 1, 0},
                                           CountdownCase{"PoliceScene", true, 0, 1}));

// A plain TEST_F on a parameterised fixture: it borrows the set-up and must not call GetParam,
// which has no value here.
TEST_F(CountdownTest, ASecondRestartReplacesTheHeldCover) {
    Root();
    auto* countdown =
        Place("Prefabs/Police/WastedPanelCountdown").GetComponent<WastedPanelCountdown>();
    // Calls the animation event's handler directly, which allows two restarts in a row without
    // waiting for the animation.
    countdown->Anim_RestartLevel();
    // Held as a Ref because the cover is expected to be destroyed during the test; the Ref then
    // tests false, where a raw pointer would dangle.
    const Engine::Ref<PopUpTransition> first(countdown->transition());
    ASSERT_TRUE(first);
    countdown->Anim_RestartLevel();
    EXPECT_NE(countdown->transition(), first.Get());
    // Long enough for the first cover to fade, yet well short of the countdown's three seconds, so
    // its own event does not add a third restart.
    Seconds(1);
    EXPECT_FALSE(first) << "the first cover faded out and went";
    std::vector<PopUpTransition*> covers;
    for (auto* t : Engine::GameObject::FindObjectsOfType<PopUpTransition>(true))
        covers.push_back(t);
    // Exactly one: the replacement is still held, and the first has not been left behind under it.
    EXPECT_EQ(covers.size(), 1u);
}

}  // namespace
