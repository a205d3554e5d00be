// The game's screens over the packaged templates and placeholder scenes: the game screen's
// panels and its chase, crash, restart and skip paths, the police top bar and its pips, the
// police scene asked for once when the game resumes into it, and the chase progress bar.

#include "game/flow/GameFlowTestSupport.h"

#include "core/Zembra.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameScreenManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PopUpTransition.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/police/DispatchPanel.h"
#include "game/police/TaserReticule.h"
#include "game/screens/GameOverScreen.h"
#include "game/screens/GameScreen.h"
#include "game/screens/LevelProgressUI.h"
#include "game/screens/StartScreen.h"
#include "game/screens/TopBarUI.h"
#include "game/tools/DebugSettingsManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using GameFlowTest::Level;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ZBGameplay::GameProgressManager;

// Shared base of the screen tests. Its lookups go to whichever screen is on top at the moment of
// the call, so "TopBar" means the start screen's bar before the game screen is up and the game
// screen's bar afterwards.
class ScreensTest : public GameFlowTest::GameManagerFixture {
protected:
    void SetUp() override {
        GameManagerFixture::SetUp();
        // Stored before a test calls StartManager, so start-up already finds a gender.
        Zembra::SetString(BucketGameplay::GENDER, "MALE");
    }

    // A gameplay section whose chase is played (the section's default skips it).
    void ChaseIsPlayed() { GameplaySection().skipDrivingGame = false; }

    // Start-up to the start screen over the loaded chase, then the game screen.
    GameScreen& PlayFromStartScreen() {
        // The dereference below relies on the game screen being on top as soon as StartGame
        // returns, with no frame stepped in between.
        StartManager().StartGame(false);
        return *Game();
    }

    static GameScreen* Game() {
        // Gives null when there is no screen or when another kind of screen is on top.
        return dynamic_cast<GameScreen*>(ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
    }

    // The object at that path under the top screen; null when there is none.
    static Engine::GameObject* Part(const std::string& path) {
        auto* screen = ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen();
        Engine::Transform* t = screen ? screen->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    static bool Shown(const std::string& path) {
        const Engine::GameObject* part = Part(path);
        // A path that leads nowhere counts as not shown, so a false result does not prove that the
        // object exists. The flag read is the object's own one.
        return part && part->activeSelf();
    }

    static PopUpTransition* Transition() {
        // Null is what the tests take as the sign that the screen has been uncovered.
        return Engine::GameObject::FindObjectOfType<PopUpTransition>(true);
    }
    // The cover's opacity; -1 without a transition.
    static float Cover() {
        PopUpTransition* t = Transition();
        auto* group = t ? t->GetComponent<Engine::UI::CanvasGroup>() : nullptr;
        // A transition without a canvas group gives -1 too. The value lies outside the range of an
        // opacity, so it cannot be mistaken for a fully clear cover at 0.
        return group ? group->alpha() : -1.0f;
    }

    void Seconds(double seconds) {
        // Counts 60 frames to the second: 1.9 gives 114 frames, 0.15 gives 9 and 1.0 / 60 gives
        // one. Rounding instead of cutting off keeps a product that lands just below a whole
        // number from losing a frame.
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    long Count(const std::string& line) const {
        // Compares whole lines, so "unloaded Level1Police" is not counted as "loaded
        // Level1Police".
        return std::count(journal.begin(), journal.end(), line);
    }
};

// ---- The game screen, one case a path.

class GameScreenTest;
// A name for the test report and a body that runs on the live fixture. The class is declared ahead
// because the function type names it before its definition.
struct GameScreenCase {
    const char* name;
    std::function<void(GameScreenTest&)> run;
};
// gtest finds this overload through the argument's namespace and prints the row's name in failure
// messages instead of its bytes.
void PrintTo(const GameScreenCase& c, std::ostream* os) {
    *os << c.name;
}

// The cases are free lambdas outside the class, so the protected helpers they call have to be made
// public here.
class GameScreenTest : public ScreensTest, public ::testing::WithParamInterface<GameScreenCase> {
public:
    // Public doors for the cases.
    using ScreensTest::ChaseIsPlayed;
    using ScreensTest::Count;
    using ScreensTest::Cover;
    using ScreensTest::Game;
    using ScreensTest::GameplaySection;
    using ScreensTest::JournalFlow;
    using ScreensTest::Part;
    using ScreensTest::PlayFromStartScreen;
    using ScreensTest::Seconds;
    using ScreensTest::Settle;
    using ScreensTest::Shown;
    using ScreensTest::StartManager;
    using ScreensTest::Transition;
    TestSupport::RecordingAnalytics& Analytics() { return analytics; }
    GameFlowTest::Journal& Journal() { return journal; }
    // No ads manager: no video can finish.
    void RemoveAds() {
        Engine::GameObject::Destroy(&ads->gameObject());
        // One frame passes before the caller goes on, so the cases start from the state after the
        // destroy.
        Settle(1);
    }
    // Skips raised by a press of the skip button and a few frames.
    int SkipsOnPress() {
        int skips = 0;
        GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(
            ZBCore::Events::SubscriberId::Key(&skips), [&skips] { ++skips; });
        Game()->Button_SkipDrivingMinigame();
        // With ads on, the skip waits for a video to finish, so the count stays open for five
        // frames. Counting, where a flag would do for a yes or no, also shows a skip raised twice.
        Settle(5);
        // Has to happen before the return: the handler refers to the local counter, whose address
        // is also the key it was subscribed under.
        GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(
            ZBCore::Events::SubscriberId::Key(&skips));
        return skips;
    }
};

// The chase HUD of a play in the chase: everything the police scene shows is hidden.
void ExpectChaseHud(GameScreenTest& t) {
    EXPECT_FALSE(t.Shown("CrimeSceneReachedPanel"));
    EXPECT_FALSE(t.Shown("WastedPanel"));
    EXPECT_FALSE(t.Shown("LevelCompleteSequence"));
    EXPECT_FALSE(t.Shown("TaserReticule"));
    EXPECT_FALSE(t.Shown("TopBar"));
    // This panel is held back while the dispatch message plays, so a caller must let the message
    // finish before it calls this function.
    EXPECT_TRUE(t.Shown("CopCarDrivePanel"));
    EXPECT_TRUE(t.Shown("LevelProgress"));
    EXPECT_TRUE(t.Shown("Coins"));
}

// Each row runs on a fixture of its own, so no row depends on another. The names become part of
// the gtest names and must therefore be unique and made of letters, digits and underscores.
const GameScreenCase GAME_SCREEN_CASES[] = {
    {"PanelsOnCreation",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         // Taken before the game screen exists, so the check below looks for the one subscriber
         // the screen adds and not for a total that other objects could change.
         const std::size_t crashes = GameplayEvents::PlayerCrashedEvent.Count();
         t.PlayFromStartScreen();
         EXPECT_EQ(GameplayEvents::PlayerCrashedEvent.Count(), crashes + 1);
         t.Seconds(0.5);  // the dispatch message played out
         ExpectChaseHud(t);
         // Gives a police load that was wrongly started the time to appear before the two checks
         // that rule it out.
         t.Settle();
         EXPECT_EQ(t.Transition(), nullptr) << "a chase in play loads no police scene";
         EXPECT_EQ(t.Count("loaded Level1Police"), 0);
     }},
    {"TheDispatchPlaysOutBeforeTheAcceleratePanelShows",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         GameScreen& game = t.PlayFromStartScreen();
         const auto* message = t.Part("DispatchPanel")->GetComponent<Engine::UI::CanvasGroup>();
         ASSERT_NE(message, nullptr);
         EXPECT_FALSE(t.Shown("CopCarDrivePanel")) << "its hint would stand over the message";
         // A single frame begins the outro. The flag drops at once while the message is still more
         // than half opaque, so the two are checked separately.
         t.Seconds(1.0 / 60);
         EXPECT_FALSE(game.dispatchPanel()->displayed()) << "the chase began: it plays out";
         EXPECT_GT(message->alpha(), 0.5f) << "fading, not gone at once";
         EXPECT_FALSE(t.Shown("CopCarDrivePanel"));
         // The panel itself gives the length, so a retimed animation does not break the case; the
         // extra 0.05 s is about three frames of margin.
         t.Seconds(game.dispatchPanel()->OutroLength() + 0.05);
         EXPECT_LT(message->alpha(), 0.01f);
         EXPECT_TRUE(t.Shown("CopCarDrivePanel"));
     }},
    {"ACrashWhileTheDispatchPlaysOutKeepsTheAcceleratePanelHidden",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.PlayFromStartScreen();
         // One frame is enough to start the outro, so the crash falls in the middle of it. The
         // second that follows is twice the half second after which other cases find the message
         // gone, which gives a late panel time to show.
         t.Seconds(1.0 / 60);
         GameplayEvents::SendPlayerCrashedEvent();
         t.Seconds(1.0);
         EXPECT_FALSE(t.Shown("CopCarDrivePanel"));
     }},
    {"SkippedChaseDrivesItselfThenLoadsThePoliceScene",
     [](GameScreenTest& t) {
         t.GameplaySection().skipDrivingGame = true;
         t.JournalFlow();
         t.PlayFromStartScreen();  // the chase is loaded: "IN_DRIVING_SCENE" is true
         for (const char* hud : {"CrimeSceneReachedPanel", "TaserReticule", "LevelProgress",
                                 "Coins", "CopCarDrivePanel"})
             EXPECT_FALSE(t.Shown(hud)) << hud;
         // 114 frames here and 12 more below make 126, so the two checks close in on frame 120,
         // where the 2 s delay ends.
         t.Seconds(1.9);
         EXPECT_EQ(t.Transition(), nullptr) << "too early";
         t.Seconds(0.2);
         EXPECT_NE(t.Transition(), nullptr) << "the police scene loads behind a fade at 2 s";
         // Lets the load and the fade run to their end; the transition seen just above must be
         // gone again afterwards.
         t.Settle();
         EXPECT_EQ(t.Count("loaded Level1Police"), 1);
         EXPECT_TRUE(t.Shown("TopBar"));
         EXPECT_EQ(t.Transition(), nullptr);
     }},
    {"CrashReportsTheFailAndShowsTheWastedPanelLater",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.PlayFromStartScreen();
         GameplayEvents::SendPlayerCrashedEvent();
         // No frame has been stepped since the crash, so the fail is reported within the event
         // itself; only the panel waits.
         EXPECT_THAT(t.Analytics().Lines("progression"), ElementsAre(HasSubstr("FAIL")));
         EXPECT_FALSE(t.Shown("CopCarDrivePanel"));
         EXPECT_FALSE(t.Shown("WastedPanel")) << "not at once";
         // 84 frames pass here and nine more below, so the panel has to appear somewhere in frames
         // 85 to 93.
         t.Seconds(1.4);
         EXPECT_FALSE(t.Shown("WastedPanel"));
         t.Seconds(0.15);
         EXPECT_TRUE(t.Shown("WastedPanel"));
     }},
    {"RestartIsBlackBeforeTheAdAndUncoversOnlyAfterTheReload",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.PlayFromStartScreen();
         GameplayEvents::SendPlayerCrashedEvent();
         // 96 frames are past the point where the wasted panel appears, so the restart begins with
         // that panel up.
         t.Seconds(1.6);
         t.JournalFlow();
         std::vector<float> coverAt;
         using ZBCore::Events::SubscriberId;
         // The cover is sampled twice, when the chase restarts and when the reloaded scene
         // arrives. The list of exactly two ones below thus proves the opacity at both moments and
         // also that neither event came twice.
         GameplayEvents::RestartingDrivingMinigameEvent.Subscribe(
             SubscriberId::Key(&coverAt, 1), [&] { coverAt.push_back(t.Cover()); });
         Engine::SceneManager::sceneLoaded().Subscribe(
             [&](Engine::Scene, Engine::LoadSceneMode) { coverAt.push_back(t.Cover()); });
         t.Game()->Button_RestartDrivingMinigame();
         // Still in the frame of the press, so a count of zero shows that the press alone does not
         // ask for the ad.
         EXPECT_EQ(t.Count("interstitial driving_lose"), 0) << "the ad waits for the black";
         t.Settle();
         // Other lines may stand in the journal as well, and the order of these four is not part
         // of this check.
         EXPECT_THAT(t.Journal(),
                     ::testing::IsSupersetOf({"interstitial driving_lose", "restarting",
                                              "loaded Level1Chase", "restarted"}));
         // Black when the chase restarts and when the reloaded chase is there.
         EXPECT_THAT(coverAt, ElementsAre(1.0f, 1.0f));
         EXPECT_EQ(t.Transition(), nullptr) << "uncovered after the reload";
         EXPECT_FALSE(t.Shown("WastedPanel"));
         EXPECT_TRUE(t.Shown("CopCarDrivePanel"));
         // The crash and the new attempt, in this order and with nothing else: a second FAIL or
         // START would break the match.
         EXPECT_THAT(t.Analytics().Lines("progression"),
                     ElementsAre(HasSubstr("FAIL"), HasSubstr("START")));
     }},
    {"ScreenDestroyedMidFadeStillUncovers",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         // The count is taken before the game screen exists, so it holds none of that screen's own
         // subscriptions.
         const std::size_t loads = GameplayEvents::KeldorCopSceneLoadedEvent.Count();
         t.PlayFromStartScreen().LoadKeldorCop();
         // Six frames in, the fade has begun but is not yet black, which it reaches at frame 18.
         // The screen that started it is then replaced, so the load and the uncovering have to
         // finish without that screen.
         t.Seconds(0.1);
         ASSERT_NE(t.Transition(), nullptr);
         GameScreenManager::ReplaceScreen(GameScreenManager::START_SCREEN);
         t.Settle();
         EXPECT_EQ(t.Transition(), nullptr);
         // The start screen now up hears the load too, through its dispatch panel.
         const std::size_t startScreens =
             Engine::GameObject::FindObjectsOfType<DispatchPanel>().size();
         EXPECT_EQ(GameplayEvents::KeldorCopSceneLoadedEvent.Count(), loads + startScreens)
             << "the gone screen left its subscriptions behind";
     }},
    {"SkipWithAdsOffSkipsAtOnceWithoutAVideo",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.PlayFromStartScreen();
         t.RemoveAds();
         // This flips the setting instead of writing a value, so the case relies on ads being on
         // up to here. Since no video can finish any more, the skip that follows must come from
         // this switch.
         DebugSettingsManager::Instance()->ToggleAds();
         const int skips = t.SkipsOnPress();
         EXPECT_EQ(skips, 1);
         EXPECT_FALSE(t.Shown("CopCarDrivePanel"));
         EXPECT_FALSE(t.Shown("LevelProgress"));
     }},
    {"TheChasesEndSequenceGoesOnceThePoliceSceneIsThere",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.JournalFlow();
         t.PlayFromStartScreen();
         // Both events go out with no frame between them and the next check, so the sequence must
         // be shown by the event handlers and not by a later update.
         GameplayEvents::SendPlayerReachedEndOfLevelEvent();
         GameplayEvents::SendLevelCompleteEvent();
         EXPECT_TRUE(t.Shown("LevelCompleteSequence")) << "shown while the fade covers the chase";
         t.Settle();
         EXPECT_EQ(t.Count("loaded Level1Police"), 1);
         EXPECT_TRUE(t.Shown("TopBar"));
         EXPECT_FALSE(t.Shown("LevelCompleteSequence")) << "left over the police scene";
         EXPECT_FALSE(t.Shown("CrimeSceneReachedPanel"));
     }},
    {"SkipWithAdsOnSkipsAfterAFinishedVideo",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.PlayFromStartScreen();
         EXPECT_EQ(t.SkipsOnPress(), 1);
     }},
    {"SkipWithAdsOnAndNoVideoKeepsTheChase",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.PlayFromStartScreen();
         t.Seconds(0.5);  // the dispatch message played out
         t.RemoveAds();
         // The press must neither raise the event nor touch the HUD, so that the player can drive
         // on.
         EXPECT_EQ(t.SkipsOnPress(), 0);
         EXPECT_TRUE(t.Shown("CopCarDrivePanel"));
     }},
    {"TaserModeShowsTheReticuleAtTheScreensCentre",
     [](GameScreenTest& t) {
         t.ChaseIsPlayed();
         t.PlayFromStartScreen();
         GameplayEvents::SendTaserActivatedEvent();
         t.Settle(1);
         ASSERT_TRUE(t.Shown("TaserReticule"));
         const auto* reticule = t.Part("TaserReticule/Reticule")->GetComponent<TaserReticule>();
         ASSERT_NE(reticule, nullptr);
         // The overlay canvas's pixels are the screen's, counted from its bottom left.
         const Engine::Vector2 at = reticule->ScreenPosition();
         // Dividing by 2.0f keeps the half of an odd size, such as 562.5 for 1125, and the pixel
         // of tolerance absorbs rounding in the layout.
         EXPECT_NEAR(at.x, Engine::Screen::width() / 2.0f, 1.0f);
         EXPECT_NEAR(at.y, Engine::Screen::height() / 2.0f, 1.0f);
     }},
};

TEST_P(GameScreenTest, FollowsItsPath) {
    // A fatal assertion inside a row's function leaves that function only; nothing follows it
    // here, so the test ends there as well.
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Paths, GameScreenTest, ::testing::ValuesIn(GAME_SCREEN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The police panels of both screens, over a level of three decisions.

TEST_F(ScreensTest, TheStartScreenPlaysTheDispatchIntroOnceAndTheGameScreenBuildsTheChoices) {
    LevelData level = Level("level_1", 3);
    level.dispatchTextLocalisedKey = "GameScreen.CrimeSceneReached";
    // Has to come before StartManager, so that the start screen sets its dispatch panel up from
    // this level.
    LevelManager::Instance()->SetPackagedLevels({level});
    GameManager& manager = StartManager();
    Settle(5);
    auto* start =
        dynamic_cast<StartScreen*>(ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->dispatchPanel(), nullptr);
    EXPECT_TRUE(start->dispatchPanelIsSetup());
    EXPECT_TRUE(start->dispatchPanel()->displayed());
    const auto* message = Part("DispatchPanel/Card/Message")->GetComponent<Engine::UI::Text>();
    // The expected text passes through the same localisation as the key, so the check does not
    // depend on the language in use.
    const std::string dispatch = Zembra::GetLocalisedText("GameScreen.CrimeSceneReached");
    EXPECT_EQ(message->text(), dispatch);
    // A later chase load does not play the intro again: the message stays as it is.
    start->dispatchPanel()->TryPlayOutro();
    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_FALSE(start->dispatchPanel()->displayed());

    manager.StartGame(false);
    Settle(2);
    GameScreen* game =
        dynamic_cast<GameScreen*>(ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->choicePanel(), nullptr);
    const auto& groups = game->choicePanel()->stageButtons();
    // Fatal, because the checks below index the first and the third group.
    ASSERT_EQ(groups.size(), 3u);
    for (const auto& group : groups)
        EXPECT_FALSE(group->activeSelf()) << group->name();
    EXPECT_EQ(groups[2]->name(), "Stage-3-Buttons");
    EXPECT_EQ(groups[0]->transform().childCount(), 2) << "the BLUE buttons of the assets config";
    ASSERT_NE(game->dispatchPanel(), nullptr);
    // Looked up afresh, since the top screen is now the game screen and the pointer taken earlier
    // belongs to the start screen.
    EXPECT_EQ(Part("DispatchPanel/Card/Message")->GetComponent<Engine::UI::Text>()->text(),
              dispatch);
    EXPECT_TRUE(game->dispatchPanel()->displayed()) << "up through the chase";
    // No frame is stepped before the next check, so displayed() has to turn false within the
    // event.
    GameplayEvents::SendAcceleratorIsDownEvent(true);
    EXPECT_FALSE(game->dispatchPanel()->displayed());
}

// ---- The police top bar, on the start screen over a level of three decisions.

struct TopBarCase {
    const char* name;
    // Counted from zero: 4 is shown as "5", with "6" as the next level.
    int level;
    std::vector<std::string> steps;  // "NEXT", "FAIL", "TASER", "CONTINUE", "REGENERATE"
    // Compared as a whole, so a row needs one entry for each of the three pips and a missing or
    // extra pip fails too.
    std::vector<bool> completed;     // per pip
    // Counts passes and may exceed the number of pips: four passes over three pips give 4.
    int counter;
    bool shown;
    const char* current;
    const char* next;
};
void PrintTo(const TopBarCase& c, std::ostream* os) {
    *os << c.name;
}

class TopBarTest : public ScreensTest, public ::testing::WithParamInterface<TopBarCase> {};

TEST_P(TopBarTest, ShowsTheLevelAndOnePipPerDecision) {
    const TopBarCase& c = GetParam();
    // Comes before start-up, so the bar's first labels already use this level.
    GameProgressManager::Instance()->OverrideLevel(c.level);
    // The list holds a single level even in the row that starts at 4; that row still expects three
    // pips and the labels "5" and "6".
    LevelManager::Instance()->SetPackagedLevels({Level("level_1", 3)});
    StartManager();
    Settle(5);
    auto* start =
        dynamic_cast<StartScreen*>(ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->pipsGenerated());
    // Fetched once and used for all the steps, since GeneratePips replaces the pips and not the
    // bar.
    TopBarUI* bar = Part("TopBar")->GetComponent<TopBarUI>();
    // The steps run in the row's order with no frame between them. Four words send an event,
    // REGENERATE calls the bar directly, and a word outside the five would do nothing.
    for (const std::string& step : c.steps) {
        if (step == "NEXT") GameplayEvents::SendStageNumberUpdatedEvent(Stage::NEXT_STAGE);
        if (step == "FAIL") GameplayEvents::SendStageNumberUpdatedEvent(Stage::FAIL);
        if (step == "TASER") GameplayEvents::SendStageNumberUpdatedEvent(Stage::TASER);
        if (step == "CONTINUE") GameplayEvents::SendContinueKLDEvent();
        if (step == "REGENERATE") bar->GeneratePips();
    }
    // The pips that REGENERATE replaced must have left their parent before the children are
    // counted below.
    Settle(2);

    std::vector<bool> completed;
    // A null entry counts as not completed instead of being dereferenced.
    for (const auto& pip : bar->pips())
        completed.push_back(pip && pip->completed());
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(Part("TopBar/Pips")->transform().childCount(), 3) << "old pips are gone";
    EXPECT_EQ(bar->currentPipCounter(), c.counter);
    EXPECT_EQ(Shown("TopBar"), c.shown);
    EXPECT_EQ(Part("TopBar/CurrentLevel/Number")->GetComponent<Engine::UI::Text>()->text(),
              c.current);
    EXPECT_EQ(Part("TopBar/NextLevel/Number")->GetComponent<Engine::UI::Text>()->text(), c.next);
}

// NEXT followed by FAIL leaves the counter at 1 with the first pip completed and only hides the
// bar. NEXT followed by REGENERATE takes both the counter and the pips back to the start. TASER
// changes neither of them.
INSTANTIATE_TEST_SUITE_P(
    Steps, TopBarTest,
    ::testing::Values(
        TopBarCase{"ThreeDecisionsGiveThreePips", 0, {}, {false, false, false}, 0, true, "1", "2"},
        TopBarCase{"TwoPassesCompleteTheFirstTwo",
                   0,
                   {"NEXT", "NEXT"},
                   {true, true, false},
                   2,
                   true,
                   "1",
                   "2"},
        TopBarCase{"MorePassesThanPipsOnlyCount",
                   0,
                   {"NEXT", "NEXT", "NEXT", "NEXT"},
                   {true, true, true},
                   4,
                   true,
                   "1",
                   "2"},
        TopBarCase{"TaserMarksNothing", 0, {"TASER"}, {false, false, false}, 0, true, "1", "2"},
        TopBarCase{
            "FailHidesTheBar", 0, {"NEXT", "FAIL"}, {true, false, false}, 1, false, "1", "2"},
        TopBarCase{"ContinueShowsItAgain",
                   0,
                   {"FAIL", "CONTINUE"},
                   {false, false, false},
                   0,
                   true,
                   "1",
                   "2"},
        TopBarCase{"NewPipsStartOver",
                   0,
                   {"NEXT", "REGENERATE"},
                   {false, false, false},
                   0,
                   true,
                   "1",
                   "2"},
        TopBarCase{"LaterLevelIsOneBased", 4, {}, {false, false, false}, 0, true, "5", "6"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Resuming into the police scene asks for it once; the manager's own reloads still reload.

class PoliceLoadTest : public ScreensTest {
protected:
    // Start-up after a quit during a police scene, with no gameplay settings, so the game
    // screen would load the police scene too.
    void ResumeIntoPoliceScene() {
        // Written before StartManager, because start-up decides from this flag which scene to
        // resume into. The journal is opened before it as well, so it catches the loads made
        // during start-up.
        Zembra::SetBool(BucketGameplay::IN_DRIVING_SCENE, false);
        JournalFlow();
        StartManager();
        // Waits 120 frames, so that a second load asked for behind the game screen's fade would
        // have time to show in the counts.
        Settle(120);
    }
};

TEST_F(PoliceLoadTest, ResumingLoadsThePoliceSceneOnceAndUncovers) {
    ResumeIntoPoliceScene();
    // Both the resume and the game screen have reason to ask for the scene. One load, no unload
    // and one loaded event together show that the two requests became one.
    EXPECT_EQ(Count("loaded Level1Police"), 1);
    EXPECT_EQ(Count("unloaded Level1Police"), 0);
    EXPECT_EQ(Count("police loaded"), 1);
    EXPECT_THAT(TopScreen(), HasSubstr("GameScreen"));
    EXPECT_TRUE(Shown("TopBar"));
    EXPECT_EQ(Transition(), nullptr) << "the screen stays black";
}

// The police scene is there before the game screen's fade is black: no second load, and the
// screen is still uncovered and in its police look.
TEST_F(PoliceLoadTest, APoliceSceneLoadedBeforeTheFadeIsNotLoadedAgain) {
    StartManager();
    Settle();
    LevelManager::Instance()->LoadKeldorCopScene();
    Settle();
    // Opened after the first load has settled, so that load is not in the journal and a count of
    // zero below means that no further one took place.
    JournalFlow();
    GameManager::Instance()->StartGame(false);  // no gameplay settings: the screen loads it
    Settle();
    EXPECT_EQ(Count("loaded Level1Police"), 0);
    EXPECT_EQ(Transition(), nullptr);
    EXPECT_TRUE(Shown("TopBar"));
    EXPECT_FALSE(Shown("CopCarDrivePanel"));
}

// However the manager's police load and the screen's fade meet (asked at frame k of the fade,
// black at frame 18), the scene is loaded once and the screen is uncovered in its police look.
class PoliceLoadDuringTheFadeTest : public PoliceLoadTest,
                                    public ::testing::WithParamInterface<int> {};

TEST_P(PoliceLoadDuringTheFadeTest, LoadsOnceAndUncovers) {
    StartManager();
    Settle();
    JournalFlow();
    GameManager::Instance()->StartGame(false);  // no gameplay settings: the screen loads it
    // The frames stepped here set how far the fade has come when the manager asks; with 0 the
    // request comes in the same frame as StartGame.
    for (int i = 0; i < GetParam(); ++i)
        host.Step();
    LevelManager::Instance()->LoadKeldorCopScene();
    Settle();
    EXPECT_EQ(Count("loaded Level1Police"), 1);
    EXPECT_EQ(Count("unloaded Level1Police"), 0);
    EXPECT_EQ(Transition(), nullptr);
    EXPECT_TRUE(Shown("TopBar"));
}

// The values crowd round frame 18, where the black screen makes its own request: 0 and 10 ask long
// before it, 16 and 17 just before, and 18 as the screen turns black.
INSTANTIATE_TEST_SUITE_P(AskedAtFrame, PoliceLoadDuringTheFadeTest,
                         ::testing::Values(0, 10, 16, 17, 18));

struct ReloadCase {
    const char* name;
    // Takes no fixture, so a row has to reach all it needs through the managers' singletons.
    std::function<void()> reload;
};
void PrintTo(const ReloadCase& c, std::ostream* os) {
    *os << c.name;
}

class PoliceReloadTest : public PoliceLoadTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(PoliceReloadTest, ReloadsTheLoadedPoliceScene) {
    ResumeIntoPoliceScene();
    // Drops the lines of the resume's own load. Without this, "loaded Level1Police" would already
    // be there and the check below would prove nothing about the reload.
    journal.clear();
    GetParam().reload();
    Settle();
    // The unload line is what tells a real reload from a request that was dropped because the
    // scene is already there. The order of the lines is not checked.
    EXPECT_THAT(journal, ::testing::IsSupersetOf(
                             {"unloaded Level1Police", "loaded Level1Police", "police loaded"}));
}

INSTANTIATE_TEST_SUITE_P(
    Callers, PoliceReloadTest,
    ::testing::Values(
        ReloadCase{"FailedPoliceScene", [] { GameManager::Instance()->KeldorCopFailed(); }},
        ReloadCase{"GameOverScreenReset",
                   [] {
                       auto* over = dynamic_cast<GameOverScreen*>(
                           GameScreenManager::PushScreen(GameScreenManager::GAME_OVER));
                       ASSERT_NE(over, nullptr);
                       // The reset has to take the game-over screen away at once, as the next
                       // check expects a game screen on top with no frame stepped.
                       over->ResetGame();
                       EXPECT_NE(dynamic_cast<GameScreen*>(
                                     ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen()),
                                 nullptr);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The chase progress bar.

struct FillCase {
    const char* name;
    float position;
    float length;
    float fill;
};
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

// Fill is called on the class, so these rows need no screen, scene or fixture.
class ProgressFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(ProgressFillTest, IsThePositionOverTheLengthClamped) {
    EXPECT_FLOAT_EQ(LevelProgressUI::Fill(GetParam().position, GetParam().length), GetParam().fill);
}

// A length of zero or less gives 0 without a division, so 5 over -10 is 0 and not -0.5. The
// quotient is then held between 0 and 1: 15 over 10 goes from 1.5 down to 1, and -3 over 10 from
// -0.3 up to 0. The NaN row is there because every ordered comparison with NaN is false, which can
// carry it through a plain clamp.
INSTANTIATE_TEST_SUITE_P(
    Tracks, ProgressFillTest,
    ::testing::Values(FillCase{"NoTrackLength", 5, 0, 0}, FillCase{"NoTrackNoPosition", 0, 0, 0},
                      FillCase{"NegativeLength", 5, -10, 0}, FillCase{"Halfway", 5, 10, 0.5f},
                      FillCase{"PastTheEnd", 15, 10, 1}, FillCase{"BehindTheStart", -3, 10, 0},
                      FillCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A chase scene without a road (here the police placeholder loaded as the chase): the bar
// shows the one-based level and an empty fill, whatever it showed before.
TEST_F(ScreensTest, TheProgressBarOfAChaseWithoutATrackIsEmpty) {
    LevelManager::Instance()->SetPackagedLevels({Level("level_1", 1, "Level1Police")});
    ChaseIsPlayed();
    PlayFromStartScreen();
    // A value no empty bar would have is planted here, so the 0 found below must have been written
    // by the frames that follow.
    Part("LevelProgress/Track/Fill")->GetComponent<Engine::UI::Image>()->SetFillAmount(0.7f);
    Settle(3);
    EXPECT_FLOAT_EQ(
        Part("LevelProgress/Track/Fill")->GetComponent<Engine::UI::Image>()->fillAmount(), 0);
    EXPECT_EQ(Part("LevelProgress/Level/Number")->GetComponent<Engine::UI::Text>()->text(), "1");
}

}  // namespace
