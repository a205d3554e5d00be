// Level order: the wrap rule past the last level (a table), scenario keys,
// the scene-list data assets and the manager over the game's level source.
#include "../GameplayTestSupport.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/flow/ILevelData.h"
#include "gameplay/flow/LevelOrderManager.h"
#include "gameplay/flow/SceneListData.h"
#include "platform/engine/DataAssets.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using ZBGameplay::LevelOrderManager;
using ZBGameplay::MultiSceneListData;
using ZBGameplay::OrderType;
using ZBGameplay::SceneReference;
using ZBGameplay::SimpleSceneListData;

// The buffer is how many levels at the end of the list repeat; an expected value of -1 means that
// no level is found.
struct WrapCase {
    int count;
    int buffer;
    int index;
    int expected;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.count << " levels, buffer " << c.buffer << ", index " << c.index;
}

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, MapsTheIndexIntoTheRepeatingLastLevels) {
    const WrapCase& c = GetParam();
    // Past the end the result is count - buffer + (index - count) % buffer. For 10 levels, buffer
    // 3 and index 13 that is 7 + 3 % 3 = 7.
    EXPECT_EQ(ZBGameplay::LoopedLevel(c.index, c.count, c.buffer), c.expected);

    // The scene lists wrap by the same rule.
    SimpleSceneListData simple;
    MultiSceneListData multi;
    for (int i = 0; i < c.count; ++i) {
        // Each name carries its position in the list, so the name that comes back shows which
        // entry was picked.
        simple.levels.push_back({SceneReference{"S" + std::to_string(i)}});
        multi.levels.push_back(
            {"c" + std::to_string(i), {SceneReference{"M" + std::to_string(i)}}});
    }
    EXPECT_EQ(simple.LoopedLevel(c.index, c.buffer), c.expected);
    EXPECT_EQ(multi.LoopedLevel(c.index, c.buffer), c.expected);
    if (c.expected >= 0) {
        EXPECT_EQ(simple.GetScene(c.index, c.buffer).m_name, "S" + std::to_string(c.expected));
        // The size is asserted because the next line reads the first element.
        ASSERT_EQ(multi.GetScenes(c.index, c.buffer).size(), 1u);
        EXPECT_EQ(multi.GetScenes(c.index, c.buffer)[0].m_name, "M" + std::to_string(c.expected));
        EXPECT_EQ(multi.GetClientId(c.index, c.buffer), "c" + std::to_string(c.expected));
    } else {
        // When no level is found the lookups return empty values, so callers can test for empty
        // and need no index check first.
        EXPECT_EQ(simple.GetScene(c.index, c.buffer).m_name, "");
        EXPECT_TRUE(multi.GetScenes(c.index, c.buffer).empty());
        EXPECT_EQ(multi.GetClientId(c.index, c.buffer), "");
    }
}

// The buffer is first held to 1..count, which also keeps the remainder from dividing by zero. With
// 5 levels a buffer of 7 counts as 5, so index 7 gives 0 + 2 % 5 = 2; a buffer of 0 counts as 1,
// so index 7 gives 4 + 2 % 1 = 4. In the largest case 2147483637 divides evenly by 3, so the level
// is 7.
INSTANTIATE_TEST_SUITE_P(Levels, WrapTest,
                         ::testing::Values(
                             // Inside the list: unchanged.
                             WrapCase{10, 3, 0, 0}, WrapCase{10, 3, 9, 9},
                             // The last three repeat.
                             WrapCase{10, 3, 10, 7}, WrapCase{10, 3, 11, 8}, WrapCase{10, 3, 12, 9},
                             WrapCase{10, 3, 13, 7},
                             // The last one repeats.
                             WrapCase{5, 1, 5, 4}, WrapCase{5, 1, 6, 4}, WrapCase{5, 1, 99, 4},
                             // All of them repeat.
                             WrapCase{5, 5, 7, 2}, WrapCase{5, 5, 10, 0},
                             // Buffers outside 1..count are held to it.
                             WrapCase{5, 0, 5, 4}, WrapCase{5, 0, 7, 4}, WrapCase{5, -2, 6, 4},
                             WrapCase{5, 7, 7, 2}, WrapCase{5, 7, 5, 0},
                             // Far past the end does not overflow.
                             WrapCase{10, 3, 2147483647, 7 + (2147483647 - 10) % 3},
                             // No levels at all; a negative index finds none either.
                             WrapCase{0, 3, 4, -1}, WrapCase{5, 2, -1, -1}));

// Both numbers go into the key as they are, with no shift to counting from one and no padding.
TEST(LevelOrderKeys, ScenarioKeysNameTheLevelAndTheStage) {
    EXPECT_EQ(LevelOrderManager::GetSenarioKey(12, 3), "l12s3");
    EXPECT_EQ(LevelOrderManager::GetSenarioKey(3, 0), "l3s0");
}

TEST(StageDifficulty, ANewOneListsTheFiveDefaultNames) {
    const ZBGameplay::StageDifficultyData data;
    EXPECT_EQ(data.difficultyList,
              (std::vector<std::string>{"Easy", "Easy medium", "Medium", "Medium Hard", "Hard"}));
    EXPECT_TRUE(data.levels.empty());
}

// A level source that notes what it is asked.
class RecordingLevels final : public ZBGameplay::ILevelData {
public:
    // Not owned. The source itself is handed over in a unique_ptr, so the test reads what happened
    // from this list, which must outlive the source.
    std::vector<std::string>* journal;
    explicit RecordingLevels(std::vector<std::string>* j) : journal(j) {}

    std::vector<std::string> GetScenesInternal(int level, int stage) override {
        journal->push_back("scenes " + std::to_string(level) + "," + std::to_string(stage));
        return {"Start", "Piece" + std::to_string(level)};
    }
    int LoopedLevelBuffer() override { return 2; }
    // The size and id lookups write nothing to the journal; their results depend on the arguments,
    // which is enough to show that these were passed through.
    int GetLevelSizeInternal(int level) override { return level + 1; }
    std::string GetUniqueIdInternal(int level, int stage) override {
        return "id" + std::to_string(level) + "_" + std::to_string(stage);
    }
    void SetOrder(OrderType order) override {
        journal->push_back("order " + std::to_string(static_cast<int>(order)));
    }
};

class LevelOrderTest : public GameplayTest::GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        ZBGameplay::GameBinding::Reset();
    }
    void TearDown() override {
        // The factory set by a test captures the fixture, so it is removed before the fixture goes
        // away.
        ZBGameplay::GameBinding::Reset();
        GameplayFixture::TearDown();
    }
    std::vector<std::string> journal;
};

TEST_F(LevelOrderTest, InitTakesTheGamesSourceAndPassesItTheEditorOrder) {
    // The factory has to be in place before the manager is built, since the manager takes its
    // source from it while starting up.
    ZBGameplay::GameBinding::Get().makeLevelData = [this] {
        return std::make_unique<RecordingLevels>(&journal);
    };
    // Placed in a scene with its order set, as the editor does.
    auto& manager = GameplayTest::Build<LevelOrderManager>("Levels", R"({"m_order": 2})");
    // Instance() must find the manager placed in the scene and not create a second one, which
    // would lack the order set there.
    EXPECT_EQ(LevelOrderManager::Instance(), &manager);
    EXPECT_EQ(manager.Order(), OrderType::LEVELS_WITH_CHUNKS);
    EXPECT_EQ(manager.GetScenes(4, 1), (std::vector<std::string>{"Start", "Piece4"}));
    EXPECT_EQ(manager.GetLevelSize(4), 5);
    EXPECT_EQ(manager.GetUniqueId(4, 1), "id4_1");
    // The order reaches the source once and before the first lookup, so a source can rely on it
    // when it picks scenes.
    EXPECT_EQ(journal, (std::vector<std::string>{"order 2", "scenes 4,1"}));
}

TEST_F(LevelOrderTest, WithoutALevelSourceEveryLookupFindsNoLevels) {
    // The binding was reset and no factory set, so this manager has no source. Its lookups must
    // give empty results and not reach through a null source.
    LevelOrderManager* manager = LevelOrderManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetScenes(0, 0).empty());
    EXPECT_EQ(manager->GetLevelSize(0), 0);
    EXPECT_EQ(manager->GetUniqueId(0, 0), "");
}

TEST_F(LevelOrderTest, SceneListAssetsLoadFromTheirFiles) {
    const auto list = Engine::DataAssets::Load<MultiSceneListData>("Configs/LevelScenes");
    // Asserted and not just expected, because the following lines dereference the result.
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->isDifficultyScaleData);
    EXPECT_EQ(list->startScene.m_name, "Start");
    EXPECT_EQ(list->inbetweenScene.m_name, "Between");
    EXPECT_EQ(list->finalScene.m_name, "Final");
    ASSERT_EQ(list->levels.size(), 3u);
    EXPECT_EQ(list->GetClientId(1, 1), "city_2");
    // One level may consist of several scenes, and they keep the order of the file.
    const auto scenes = list->GetScenes(0, 1);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].m_name, "PieceBehind");
    // Past the end with the last two repeating: 3 -> 1, 4 -> 2, 5 -> 1.
    EXPECT_EQ(list->GetClientId(5, 2), "city_2");
    // The difficulty data keeps its default names where the file gives none.
    EXPECT_EQ(list->stageDifficultyData.difficultyList.size(), 5u);
    ASSERT_EQ(list->stageDifficultyData.levels.size(), 1u);
    EXPECT_EQ(list->stageDifficultyData.levels[0].difficulties, (std::vector<int>{0, 2, 4}));
}

}  // namespace
