// The game manager's start-up choice, its crash restart, the earnings and the step to the next
// level, over the packaged screens and placeholder scenes with recording ads.

#include "game/flow/GameFlowTestSupport.h"

#include "core/UseStats/UseStatsManager.h"
#include "core/Zembra.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PopUpTransition.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/Time.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ZBGameplay::GameProgressManager;

// Owns the test's timed waits.
class WaitHolder final : public Engine::Component {};

// Leaves StartManager() to each test, because start-up picks its screen and scene from the saved
// values and these have to be in place first.
class GameManagerTest : public GameFlowTest::GameManagerFixture {
protected:
    static int Plays() { return ZBCore::Ziroduzi::Core()->GetUseStats()->GetTotalNumberOfPlays(); }
};

struct StartUpCase {
    const char* name;
    int level;
    const char* gender;                  // "" for none saved
    // Three states: none leaves the key unsaved, which is different from saving false.
    std::optional<bool> inDrivingScene;  // none: never saved
    const char* topScreen;
    int screens;
    const char* loadedScene;
    int plays;
    int gameStarted;
    // The progression lines: the start-up reports none; a police scene's own
    // root starts its stage when the scene is there.
    std::vector<std::string> progression = {};
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// case type; failures then show the case's name and not its raw bytes.
void PrintTo(const StartUpCase& c, std::ostream* os) {
    *os << c.name;
}

class StartUpTest : public GameManagerTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpTest, ShowsTheRightScreenAndLoadsTheRightScene) {
    const StartUpCase& c = GetParam();
    GameProgressManager::Instance()->OverrideLevel(c.level);
    if (*c.gender) Zembra::SetString(BucketGameplay::GENDER, c.gender);
    if (c.inDrivingScene) Zembra::SetBool(BucketGameplay::IN_DRIVING_SCENE, *c.inDrivingScene);
    // Subscribed before the manager exists, because one branch raises GameStarted during start-up
    // and a later subscription would miss it.
    JournalFlow();

    StartManager();
    Settle();

    EXPECT_THAT(TopScreen(), HasSubstr(c.topScreen));
    EXPECT_EQ(ZBCore::UI::ScreenManager::Instance()->GetScreenStackCount(), c.screens);
    // Contains, not an exact list, since the test's own scene is loaded as well.
    EXPECT_THAT(LoadedScenes(), ::testing::Contains(c.loadedScene));
    EXPECT_EQ(Plays(), c.plays);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "started"), c.gameStarted);
    EXPECT_EQ(analytics.Lines("progression"), c.progression);
    EXPECT_TRUE(ads->bannersOn);
}

// The cases walk the start-up decision. Level 0 with no gender saved gives the character
// selection; either a later level or a saved gender is enough for the start screen. Level 2 with a
// gender and IN_DRIVING_SCENE false goes straight into the police scene, which counts as a play:
// one play, one "started" and one progression line that opens with the level, 2.
INSTANTIATE_TEST_SUITE_P(
    Branches, StartUpTest,
    ::testing::Values(
        // "IN_DRIVING_SCENE" false is saved, yet the first run never reads it: the chase loads.
        StartUpCase{"FirstRun", 0, "", false, "CharacterSelectScreen", 1, "Level1Chase", 0, 0},
        StartUpCase{"OfficerChosenStillLevelZero", 0, "MALE", std::nullopt, "StartScreen", 1,
                    "Level1Chase", 0, 0},
        StartUpCase{"LaterLevelWithoutOfficer", 3, "", std::nullopt, "StartScreen", 1,
                    "Level1Chase", 0, 0},
        StartUpCase{"BackIntoThePoliceScene",
                    2,
                    "FEMALE",
                    false,
                    "GameScreen",
                    1,
                    "Level1Police",
                    1,
                    1,
                    {"progression 2,0,START,0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, TheGameClockHoldsWhileAnAdIsOnScreenThenGoesOnAtItsOwnScale) {
    StartManager();
    Settle();
    // A scale other than 1 shows that the hold gives back the previous scale and not a default.
    Engine::Time::SetTimeScale(0.5f);
    bool scaledWaitOver = false;
    bool realWaitOver = false;
    auto* runner = Engine::GameObject::Create("Waits")->AddComponent<WaitHolder>();
    ads->showing = true;
    host.Step();  // the hold begins after this frame
    // Taken after the step in which the hold sets in; read any earlier, the clock could still move
    // by a frame and the exact comparison below would fail.
    const double held = Engine::Time::timeAsDouble();
    runner->StartRoutine(
        ZBGameplay::CoroutineUtils::Delay(0.1f, [&scaledWaitOver] { scaledWaitOver = true; }));
    runner->StartRoutine(
        ZBGameplay::CoroutineUtils::DelayRealtime(0.1f, [&realWaitOver] { realWaitOver = true; }));
    // The steps have to cover more than 0.1 s of real time, or the real-time wait would not end
    // and the check would say nothing about the hold.
    for (int i = 0; i < 60; ++i)
        host.Step();
    EXPECT_DOUBLE_EQ(Engine::Time::timeAsDouble(), held) << "the game clock ran on";
    EXPECT_FALSE(scaledWaitOver);
    EXPECT_TRUE(realWaitOver) << "waits in real time go on";

    ads->showing = false;
    host.Step();  // the ad's last frame as the clock saw it
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f) << "the scale the game had";
    // At scale 0.5 the 0.1 s scaled wait needs 0.2 s of unscaled frame time, so a much smaller
    // step count would fail this check.
    for (int i = 0; i < 30; ++i)
        host.Step();
    EXPECT_GT(Engine::Time::timeAsDouble(), held);
    EXPECT_TRUE(scaledWaitOver);
    // The time scale is engine-wide, so it is put back for whatever runs next; the EXPECT checks
    // above don't abort, so this line is reached even when one fails.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(GameManagerTest, ACrashRestartShowsTheAdThenReloadsTheChaseThenTellsEveryone) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    GameManager& manager = StartManager();
    Settle();
    // Subscribed only after start-up has settled, so the first load of the chase stays out of the
    // journal. The ads write to the journal from SetUp on, so the exact list below also shows that
    // start-up asked for no interstitial.
    JournalFlow();

    manager.RestartDrivingMinigame();
    EXPECT_TRUE(manager.DrivingRestarted());
    Settle();

    // RecordingAds calls its callback at once, right after noting the request, so the ad entry
    // comes first. The old chase is unloaded before the new one loads, and "restarted" and
    // "generated" come only once the scene is back.
    EXPECT_THAT(journal,
                ElementsAre("interstitial driving_lose", "restarting", "unloaded Level1Chase",
                            "loaded Level1Chase", "restarted", "generated"));
    // The restarted flag lasts until the level is completed; the reload itself doesn't clear it.
    manager.LevelComplete();
    EXPECT_FALSE(manager.DrivingRestarted());
}

struct EarningsCase {
    const char* name;
    int level;
    // NO_SECTION is a document whose gameplaySettings is null, a separate case from having no
    // document. The base and modifier below are used only with SECTION.
    enum { NO_DOCUMENT, NO_SECTION, SECTION } settings;
    int baseEarnings;
    float earningsModifier;
    float earnings;
    std::int64_t paid;
};
void PrintTo(const EarningsCase& c, std::ostream* os) {
    *os << c.name;
}

class EarningsTest : public GameManagerTest, public ::testing::WithParamInterface<EarningsCase> {};

TEST_P(EarningsTest, PaysTheCeilingOfTheLevelsEarnings) {
    const EarningsCase& c = GetParam();
    GameProgressManager::Instance()->OverrideLevel(c.level);
    if (c.settings == EarningsCase::NO_SECTION)
        settings.document = std::make_shared<ZBGameSettings::GameSettings>();
    if (c.settings == EarningsCase::SECTION) {
        GameplaySection().baseEarnings = c.baseEarnings;
        GameplaySection().earningsModifier = c.earningsModifier;
    }
    // No frames are stepped in this test, so LevelComplete() has to store the earnings and put its
    // screen on top within the call.
    GameManager& manager = StartManager();

    EXPECT_FLOAT_EQ(manager.CalculateEarnings(), c.earnings);
    EXPECT_EQ(GameManager::PaidAmount(manager.CalculateEarnings()), c.paid);
    manager.LevelComplete();
    EXPECT_FLOAT_EQ(manager.levelEarnings(), c.earnings);
    EXPECT_THAT(TopScreen(), HasSubstr("LevelCompleteScreen"));
}

// The values follow base + modifier * level. With the section, level 3 gives 50 + 12.5 * 3 = 87.5,
// paid as 88, while level 2 gives exactly 75 and must not be rounded up to 76. Without a document
// or section the results fit a base of 100 and a modifier of 2: level 7 gives 100 + 14 = 114.
INSTANTIATE_TEST_SUITE_P(
    Levels, EarningsTest,
    ::testing::Values(
        EarningsCase{"LevelZeroWithoutSettings", 0, EarningsCase::NO_DOCUMENT, 0, 0, 100, 100},
        EarningsCase{"LevelSevenWithoutSettings", 7, EarningsCase::NO_DOCUMENT, 0, 0, 114, 114},
        EarningsCase{"DocumentWithoutGameplaySection", 3, EarningsCase::NO_SECTION, 0, 0, 106, 106},
        EarningsCase{"FractionRoundsUp", 3, EarningsCase::SECTION, 50, 12.5f, 87.5f, 88},
        EarningsCase{"WholeValuePaysItself", 2, EarningsCase::SECTION, 50, 12.5f, 75, 75}),
    [](const auto& info) { return std::string(info.param.name); });

class ResetGameTest : public GameManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(ResetGameTest, AdvancesTheLevelByExactlyOneAndReturnsToTheStartScreen) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    GameProgressManager::Instance()->OverrideLevel(4);
    // The parameter is the stage the level starts from; the result must be the same for each.
    GameProgressManager::Instance()->OverrideStage(GetParam());
    GameManager& manager = StartManager();
    Settle();
    manager.StartGame(true);
    Settle();
    manager.LevelComplete();

    manager.ResetGame();
    // Level 4 becomes 5 although LevelComplete() ran first, so only one of the two calls may
    // advance it. StoredBucket() triggers a save before reading, and the -1 default makes a
    // missing key fail the check.
    EXPECT_EQ(StoredBucket("BUCKET_GAMEPLAYSUBMODULE").value("progress_manager_level", -1), 5);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    Settle();

    EXPECT_THAT(TopScreen(), HasSubstr("StartScreen"));
    EXPECT_EQ(Engine::GameObject::FindObjectOfType<PopUpTransition>(), nullptr);
    // The stored flag is back to driving, so the next start-up won't take the police branch.
    EXPECT_EQ(StoredBucket("BUCKET_GAMEPLAY").value("IN_DRIVING_SCENE", -1), 1);
}

INSTANTIATE_TEST_SUITE_P(FromStage, ResetGameTest, ::testing::Values(0, 1, 3));

TEST_F(GameManagerTest, APlayStartedBehindTheFadeReportsItsStageAndUncovers) {
    Zembra::SetString(BucketGameplay::GENDER, "MALE");
    // A chase to play: without the gameplay settings the game screen goes on to the police scene.
    GameplaySection().skipDrivingGame = false;
    GameManager& manager = StartManager();
    Settle();
    // Journalled after start-up has settled, so the list holds only what StartGame causes.
    JournalFlow();

    manager.StartGame(true);
    EXPECT_THAT(journal, ::testing::IsEmpty()) << "the game starts once the screen is black";
    Settle();

    EXPECT_THAT(journal, ElementsAre("started"));
    EXPECT_THAT(TopScreen(), HasSubstr("GameScreen"));
    EXPECT_EQ(Plays(), 1);
    EXPECT_THAT(analytics.Lines("progression"), ElementsAre("progression 0,0,START,0"));
    // The fade object must be gone once the game is uncovered; one left behind would still be
    // found here.
    EXPECT_EQ(Engine::GameObject::FindObjectOfType<PopUpTransition>(), nullptr);
}

}  // namespace
