// The level list (packaged levels until the backend's list matches, then its order, looped),
// the two scene loads and what they save and raise, and the chase's stage.

#include "game/flow/GameFlowTestSupport.h"

#include "game/chase/CarManager.h"
#include "game/flow/LevelManager.h"
#include "gameplay/economy/GameProgressManager.h"

#include <gmock/gmock.h>

#include <ostream>

namespace {

using GameFlowTest::Level;
using ::testing::ElementsAre;
using ZBGameplay::GameProgressManager;

// Ids reads the list as it stands, while Plays goes through the saved level number and a real
// scene load, so a test can check the order and the level actually chosen separately.
class LevelManagerTest : public GameFlowTest::GameFlowFixture {
protected:
    // Works on the manager singleton, so the reference it returns is the same object
    // LevelManager::Instance() gives elsewhere in a test. The packaged levels have to be in place
    // before an answer arrives, because an answer picks from them by client id.
    LevelManager& Manager(std::vector<LevelData> packaged) {
        LevelManager* manager = LevelManager::Instance();
        manager->SetPackagedLevels(std::move(packaged));
        return *manager;
    }

    // The backend's answer: records by client id, "" for an id it did not hold.
    static std::vector<std::shared_ptr<GameRequests::Level>> Answer(std::vector<std::string> ids) {
        std::vector<std::shared_ptr<GameRequests::Level>> levels;
        for (const std::string& id : ids) {
            if (id.empty()) {
                // The gap stays in the list as a null entry, in the same form as the request
                // delivers a level that was ordered but not found.
                levels.push_back(nullptr);
                continue;
            }
            auto level = std::make_shared<GameRequests::Level>();
            level->clientID = id;
            levels.push_back(level);
        }
        return levels;
    }

    static std::vector<std::string> Ids(const LevelManager& manager) {
        std::vector<std::string> ids;
        for (const auto& level : manager.levelDataList())
            ids.push_back(level->clientID);
        return ids;
    }

    // The level the saved current level plays.
    std::string Plays(LevelManager& manager, int level) {
        // The level number goes in first because LoadCurrentLevel takes no number and reads the
        // saved one. The empty callback is allowed, and the frames run afterwards let the scene
        // load finish before currentLevelData is read.
        GameProgressManager::Instance()->OverrideLevel(level);
        manager.LoadCurrentLevel({});
        Settle(3);
        return manager.currentLevelData() ? manager.currentLevelData()->clientID : "none";
    }
};

TEST_F(LevelManagerTest, TheBackendsOrderPicksAndOrdersThePackagedLevelsAndLoops) {
    LevelManager& manager = Manager({Level("A"), Level("B"), Level("C")});
    EXPECT_THAT(Ids(manager), ElementsAre("A", "B", "C")) << "packaged order before an answer";

    // The gap is dropped and C, which the answer does not name, falls out, so three packaged
    // levels become the two-entry list B, A.
    manager.GetLevelsSuccess(Answer({"B", "", "A"}));

    EXPECT_THAT(Ids(manager), ElementsAre("B", "A"));
    EXPECT_EQ(Plays(manager, 0), "B");
    EXPECT_EQ(Plays(manager, 1), "A");
    // Level 2 on a list of two wraps round to index 0, which is B again.
    EXPECT_EQ(Plays(manager, 2), "B");
}

TEST_F(LevelManagerTest, AnAnswerMatchingNothingKeepsTheList) {
    LevelManager& manager = Manager({Level("A"), Level("B")});
    // Narrowing the list to B first makes the last check meaningful: a fall back to the packaged
    // levels would show A and B, not B alone.
    manager.GetLevelsSuccess(Answer({"B"}));

    manager.GetLevelsSuccess(Answer({"X", ""}));
    // An empty answer is a separate case from one whose ids are unknown, and it must not empty the
    // list either.
    manager.GetLevelsSuccess({});

    EXPECT_THAT(Ids(manager), ElementsAre("B"));
}

TEST_F(LevelManagerTest, TheSavedLevelIsTakenModuloTheNumberOfLevels) {
    std::vector<LevelData> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Level("L" + std::to_string(i)));
    LevelManager& manager = Manager(ten);

    // 23 modulo 10 is 3, so the saved number may grow past the list without running out of levels.
    EXPECT_EQ(Plays(manager, 23), "L3");
    EXPECT_EQ(manager.IndexOfLevel(23), 3);
}

TEST_F(LevelManagerTest, ALevelWithoutDecisionsIsRefusedAndLogged) {
    std::vector<std::string> errors;
    // The sink is set before the packaged levels are handed over, so a refusal logged at that
    // point is caught as well as one logged when the answer arrives.
    Platform::Log::SetSink([&](Platform::LogLevel, std::string_view, std::string_view message) {
        errors.emplace_back(message);
    });
    // The second argument is the number of decisions, so A has none. The answer then names A
    // alone, which matches nothing that was accepted, and the list stays at B.
    LevelManager& manager = Manager({Level("A", 0), Level("B")});
    manager.GetLevelsSuccess(Answer({"A"}));

    EXPECT_THAT(Ids(manager), ElementsAre("B"));
    EXPECT_THAT(errors, ::testing::Contains(::testing::HasSubstr("'A' has no decisions")));
}

TEST_F(LevelManagerTest, EachSceneLoadSavesWhichSceneWasLoadedLast) {
    LevelManager& manager = Manager({Level("A")});

    manager.LoadCurrentLevel({});
    Settle(3);
    // The default of -1 tells a key that was never stored from a stored 0, which is the value the
    // police load leaves below.
    EXPECT_EQ(StoredBucket("BUCKET_GAMEPLAY").value("IN_DRIVING_SCENE", -1), 1);

    manager.LoadKeldorCopScene();
    Settle(3);
    EXPECT_EQ(StoredBucket("BUCKET_GAMEPLAY").value("IN_DRIVING_SCENE", -1), 0);
    EXPECT_THAT(LoadedScenes(), ::testing::Contains("Level1Police"));
    EXPECT_THAT(LoadedScenes(), ::testing::Not(::testing::Contains("Level1Chase")));
}

// The chase's traffic is cleared as the police load starts, not left to go
// with the chase scene: the car manager hears it through the hub.
TEST_F(LevelManagerTest, APoliceLoadClearsTheChasesTrafficBeforeTheSceneChanges) {
    LevelManager& manager = Manager({Level("A")});
    manager.LoadCurrentLevel({});
    Settle(3);
    ASSERT_TRUE(CarManager::Exist());
    ASSERT_FALSE(CarManager::Instance()->aiCarSpawners().empty()) << "the chase has traffic";

    // No frame runs between this call and the check, so the spawners must be gone within the call
    // itself and not as a result of the chase scene being unloaded later.
    manager.LoadKeldorCopScene();
    EXPECT_THAT(CarManager::Instance()->aiCarSpawners(), ::testing::IsEmpty());
}

TEST_F(LevelManagerTest, LevelGeneratedFollowsTheLoadCallbackOncePerChaseLoadOnly) {
    LevelManager& manager = Manager({Level("A")});
    JournalFlow();

    manager.LoadCurrentLevel([this] { journal.push_back("callback"); });
    Settle(3);
    manager.LoadKeldorCopScene();
    Settle(3);
    // The second police load in a row shows that reloading the same scene unloads it first and
    // still raises no level-generated event.
    manager.LoadKeldorCopScene();
    Settle(3);
    // This chase load has no callback, so in the journal "generated" directly follows "loaded
    // Level1Chase".
    manager.DebugLoadLevel("A");
    Settle(3);

    EXPECT_THAT(journal,
                ElementsAre("loaded Level1Chase", "callback", "generated", "unloaded Level1Chase",
                            "loaded Level1Police", "police loaded", "unloaded Level1Police",
                            "loaded Level1Police", "police loaded", "unloaded Level1Police",
                            "loaded Level1Chase", "generated"));
}

// One row gives a level's number of decisions and the state of the settings, with the saved level
// and stage expected once the chase has ended.
struct StageCase {
    const char* name;
    int decisions;
    // The four states run from no settings document, through a document without a gameplay
    // section, to a section with the skip flag on or off.
    enum { NO_DOCUMENT, NO_SECTION, SKIP, NO_SKIP } settings;
    int levelAfterChase;
    int stageAfterChase;
};
void PrintTo(const StageCase& c, std::ostream* os) {
    *os << c.name;
}

class ChaseStageTest : public LevelManagerTest, public ::testing::WithParamInterface<StageCase> {};

// The chase's end counts one stage; the level as a whole then ends exactly once, at the end
// of its police scene (the game manager's last stage), however few stages it has.
TEST_P(ChaseStageTest, TheChaseCompletesItsStageAndTheLevelEndsOnce) {
    const StageCase& c = GetParam();
    // NO_DOCUMENT matches none of these branches and so leaves the settings as the fixture set
    // them up.
    if (c.settings == StageCase::NO_SECTION)
        settings.document = std::make_shared<ZBGameSettings::GameSettings>();
    if (c.settings == StageCase::SKIP) GameplaySection().skipDrivingGame = true;
    if (c.settings == StageCase::NO_SKIP) GameplaySection().skipDrivingGame = false;
    LevelManager& manager = Manager({Level("A", c.decisions)});
    manager.LoadCurrentLevel({});
    Settle(3);

    GameplayEvents::SendLevelCompleteEvent();
    EXPECT_EQ(GameProgressManager::CurrentLevel(), c.levelAfterChase);
    EXPECT_EQ(GameProgressManager::CurrentStage(), c.stageAfterChase);
    // Exactly one progression line, for level 0 and stage 0, shows that the chase was counted once
    // whether or not it was to be skipped.
    EXPECT_THAT(analytics.Lines("progression"), ElementsAre("progression 0,0,COMPLETE,-1"));

    // The police scene's last stage: the game manager's completion.
    GameProgressManager::Instance()->CompleteStage(GameProgressManager::CurrentStage() + 1);
    // With stage 1 saved after the chase, the call above passes a count of 2, which makes the
    // current stage the last one and moves the level from 0 to 1.
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
}

// Every row expects level 0 and stage 1 after the chase. The rows with one decision matter most: a
// level that short must still not end at the chase, whatever the settings hold.
INSTANTIATE_TEST_SUITE_P(
    Levels, ChaseStageTest,
    ::testing::Values(StageCase{"ThreeDecisionsChaseCounts", 3, StageCase::NO_SKIP, 0, 1},
                      StageCase{"ThreeDecisionsChaseSkipped", 3, StageCase::SKIP, 0, 1},
                      StageCase{"OneDecisionChaseCounts", 1, StageCase::NO_SKIP, 0, 1},
                      StageCase{"OneDecisionChaseSkipped", 1, StageCase::SKIP, 0, 1},
                      StageCase{"OneDecisionNoGameplaySection", 1, StageCase::NO_SECTION, 0, 1},
                      StageCase{"OneDecisionNoSettings", 1, StageCase::NO_DOCUMENT, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
