// The level sources behind the toolkit's level order: the backend list's
// grouping under each order, the wrap past the end with the settings'
// buffer (0 included), queries before any answer, a cached answer that
// arrives while the source is being made, and the editor lists' source.

#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "game/levels/LevelDataLocal.h"
#include "game/levels/LevelDataManager.h"
#include "game/levels/LevelDataRovik.h"
#include "gameplay/GameplayTestSupport.h"

#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "server/JSON.h"
#include "server/Request.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerObjectMappings.h"
#include "settings/GameSettings.h"
#include "support/FakeServer.h"
#include "support/HeldSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using GameRequests::Level;
using ::testing::ElementsAre;
using ZBGameplay::OrderType;
using Stages = std::vector<std::vector<std::string>>;

// Feeds level records and scene lists to the level sources and reads back scenes, level sizes and
// ids, so a change in grouping or wrapping shows as a different list. The backend source asks the
// fake server for its list as soon as it is made, so the server, settings and object types are
// registered before it. A list is grouped when it arrives, by the order set at that moment. The
// local source and the record manager run on engine objects instead, and take their data from
// setters or from JSON fields.
std::shared_ptr<Level> Record(const std::string& id, const char* type) {
    auto level = std::make_shared<Level>();
    level->clientID = id;
    // A null type leaves levelType as construction left it, which makes a record without a type; a
    // std::string cannot be built from null.
    if (type) level->levelType = std::string(type);
    return level;
}

// Every stage's id, level by level.
Stages IdsOf(LevelDataRovik& source) {
    Stages ids;
    for (int level = 0; level < source.LevelCount(); ++level) {
        ids.emplace_back();
        for (int stage = 0; stage < source.GetLevelSizeInternal(level); ++stage)
            ids.back().push_back(source.GetUniqueIdInternal(level, stage));
    }
    return ids;
}

class LevelProvidersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These registries are program-wide, so what an earlier test left is cleared first.
        // Clearing after the registrations below would throw them away again.
        Reset();
        ZBServer::ServerObjectFactory::RegisterType<Level>(Level::OBJECT_TYPE);
        ZBServer::ServerObjectFactory::RegisterType<GameRequests::LevelOrder>(
            GameRequests::LevelOrder::OBJECT_TYPE);
        // Pointers to this fixture's members are handed over here, so TearDown has to reset the
        // registry before the members are destroyed with the fixture.
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&m_settings);
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ZBCore::Ziroduzi::Reset();
        ZBServer::ServerObjectMappings::Reset();
        ZBServer::ServerObjectFactory::Reset();
        ZBServer::ServerEvents::Reset();
    }
    void SetBuffer(int buffer) {
        // Replaces the whole settings document. Until this is called m_settings holds none, and
        // the source then reports a buffer of 0.
        m_settings.document = std::make_shared<ZBGameSettings::GameSettings>();
        m_settings.document->gameplaySettings =
            std::make_unique<ZBGameSettings::GameSettings::GameplaySettings>();
        m_settings.document->gameplaySettings->repeatLastXLevels = buffer;
    }

    TestSupport::FakeServer m_server;
    TestSupport::HeldSettings m_settings;
    ZBServer::ServerCache m_cache{[] { return std::int64_t{1000}; }};
};

// Two groups of two, each closed by an end stage, the second in capitals. The cases share these
// Level objects through their pointers, so a test must not change them.
const std::vector<std::shared_ptr<Level>> FOUR{Record("A", "stage"), Record("B", "end_stage"),
                                               Record("C", "stage"), Record("D", "END_STAGE")};

struct GroupingCase {
    const char* name;
    OrderType order;
    std::vector<std::shared_ptr<Level>> records;
    Stages ids;
    std::vector<std::string> firstScenes;  // of level 0, stage 0
};
void PrintTo(const GroupingCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelGroupingTest : public LevelProvidersTest,
                          public ::testing::WithParamInterface<GroupingCase> {};

TEST_P(LevelGroupingTest, GroupsTheListByTheOrder) {
    const GroupingCase& c = GetParam();
    LevelDataRovik source;
    // The order comes before the list because grouping is done as the list arrives. Calling
    // SetOrder afterwards does not rebuild levels already made, as the cached answer test shows.
    source.SetOrder(c.order);
    source.GetLevelsSuccess(c.records);
    EXPECT_EQ(IdsOf(source), c.ids);
    EXPECT_EQ(source.GetScenesInternal(0, 0), c.firstScenes);
}

// With stages, B's end_stage closes level 0, and C and D make level 1. With chunks the same pair
// becomes one stage whose id is each name followed by a semicolon, A;B;, and the scenes are that
// id split up again. A chunk with no end stage after it makes no level. The last row has no
// levels, and asking it for stage (0, 0) gives an empty scene list.
INSTANTIATE_TEST_SUITE_P(
    Orders, LevelGroupingTest,
    ::testing::Values(GroupingCase{"StagesEndAtAnEndStageOfAnyCase",
                                   OrderType::LEVELS_WITH_STAGES,
                                   FOUR,
                                   Stages{{"A", "B"}, {"C", "D"}},
                                   {"A"}},
                      GroupingCase{"ChunksJoinIdsIntoOneStage",
                                   OrderType::LEVELS_WITH_CHUNKS,
                                   FOUR,
                                   Stages{{"A;B;"}, {"C;D;"}},
                                   {"A", "B"}},
                      GroupingCase{"ChunksAfterTheLastEndStageAreDropped",
                                   OrderType::LEVELS_WITH_CHUNKS,
                                   {Record("A", "end_stage"), Record("B", "stage")},
                                   Stages{{"A;"}},
                                   {"A"}},
                      GroupingCase{"LevelsAreOneStageEach",
                                   OrderType::LEVELS,
                                   FOUR,
                                   Stages{{"A"}, {"B"}, {"C"}, {"D"}},
                                   {"A"}},
                      GroupingCase{"ARecordWithoutATypeIsAStage",
                                   OrderType::LEVELS_WITH_STAGES,
                                   {Record("A", nullptr), Record("B", "end_stage")},
                                   Stages{{"A", "B"}},
                                   {"A"}},
                      GroupingCase{"AMissingRecordIsSkipped",
                                   OrderType::LEVELS,
                                   {Record("A", "x"), nullptr},
                                   Stages{{"A"}},
                                   {"A"}},
                      GroupingCase{"StagesWithChunksBuildsNothing",
                                   OrderType::LEVELS_WITH_STAGE_WITH_CHUNKS,
                                   FOUR,
                                   Stages{},
                                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelProvidersTest, ChunksFrameTheSplitEntryAndDropEmptyNames) {
    LevelDataRovik source;
    source.SetOrder(OrderType::LEVELS_WITH_CHUNKS);
    source.GetLevelsSuccess(FOUR);
    // The start and end chunks are added when scenes are read, so they can be set after the
    // grouping. C;D; leaves no empty name after its last semicolon, and each later call replaces
    // both chunks: Start is gone from the next result.
    source.SetStartEndChunk("Start", "");
    EXPECT_THAT(source.GetScenesInternal(1, 0), ElementsAre("Start", "C", "D"));
    source.SetStartEndChunk(std::nullopt, "End");
    EXPECT_THAT(source.GetScenesInternal(0, 0), ElementsAre("A", "B", "End"));
    // A chunk stage's record is the one that closed it, here D, though C opened the stage. Stage 1
    // is past the level's single stage and gives null instead of wrapping.
    EXPECT_EQ(source.GetServerMetadata(1, 0)->clientID, "D");
    EXPECT_EQ(source.GetServerMetadata(1, 1), nullptr);
}

struct LevelWrapCase {
    const char* name;
    int buffer;
    std::vector<int> levels;
    std::vector<std::string> ids;
};
void PrintTo(const LevelWrapCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelWrapTest : public LevelProvidersTest,
                      public ::testing::WithParamInterface<LevelWrapCase> {};

TEST_P(LevelWrapTest, LevelsPastTheEndLoopOverTheLastBuffer) {
    const LevelWrapCase& c = GetParam();
    SetBuffer(c.buffer);
    LevelDataRovik source;
    // The source reports the setting unchanged here, even 0, -4 or 40. The limit to between one
    // level and the whole list shows only in the lookups below.
    EXPECT_EQ(source.LoopedLevelBuffer(), c.buffer);
    std::vector<std::shared_ptr<Level>> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(Record("L" + std::to_string(i), "stage"));
    source.GetLevelsSuccess(ten);
    std::vector<std::string> got;
    for (int level : c.levels)
        got.push_back(source.GetUniqueIdInternal(level, 0));
    EXPECT_EQ(got, c.ids);
}

// Past the end the expected level is count - buffer + (level - count) % buffer. With ten levels
// and a buffer of 3, level 10 is 7 + 0 = 7, level 12 is 7 + 2 = 9, and level 13 is 7 again. A
// buffer of 0 or -4 counts as 1, so the result stays at L9; 40 counts as 10, so level 20 starts
// over at L0.
INSTANTIATE_TEST_SUITE_P(
    Buffers, LevelWrapTest,
    ::testing::Values(
        LevelWrapCase{
            "ThreeLoopsTheLastThree", 3, {9, 10, 11, 12, 13}, {"L9", "L7", "L8", "L9", "L7"}},
        LevelWrapCase{"ZeroIsHeldToOne", 0, {10, 11, 25}, {"L9", "L9", "L9"}},
        LevelWrapCase{"NegativeIsHeldToOne", -4, {10, 12}, {"L9", "L9"}},
        LevelWrapCase{"LargerThanTheListIsHeldToIt", 40, {10, 19, 20}, {"L0", "L9", "L0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelProvidersTest, BeforeAnyAnswerAndWithoutSettingsThereAreNoLevels) {
    LevelDataRovik source;  // no settings document at all
    EXPECT_EQ(m_server.queued.size(), 1u);
    EXPECT_EQ(source.LoopedLevelBuffer(), 0);
    // The first level, a later one and a negative one all give an empty or null answer, with no
    // index into the missing list.
    for (int level : {0, 3, -1}) {
        EXPECT_TRUE(source.GetScenesInternal(level, 0).empty());
        EXPECT_EQ(source.GetLevelSizeInternal(level), 0);
        EXPECT_EQ(source.GetUniqueIdInternal(level, 0), "");
        EXPECT_EQ(source.GetServerMetadata(level, 0), nullptr);
    }
}

TEST_F(LevelProvidersTest, ACachedAnswerDuringCreationIsGroupedAsLevels) {
    // hits is keyed by object id, so the sequence comes from the lists beside it, which both name
    // a before b.
    JsonValue reply = JSON::JsonDecode(R"({
        "hits": {"a": {"object_id": "a", "object_type": "dunmar_level", "client_id": "A",
                       "level_type": "stage"},
                 "b": {"object_id": "b", "object_type": "dunmar_level", "client_id": "B",
                       "level_type": "end_stage"}},
        "order": ["a", "b"],
        "helper_objects": {"o": {"object_id": "o", "object_type": "level_order",
                                 "ordered_level_ids": ["a", "b"]}}})");
    ASSERT_TRUE(reply.IsTable());
    ZBServer::ResponseObjectHandler cached(*reply.AsTable(), m_cache);
    // The cache answers at once.
    m_server.onQueued = [&](TestSupport::FakeServer::Queued& q) { q.cache(cached); };
    LevelDataRovik source;
    source.SetOrder(OrderType::LEVELS_WITH_STAGES);  // as the manager does, afterwards
    // The answer came before SetOrder, so it was grouped one level per record, and setting the
    // order alone did not regroup it.
    EXPECT_EQ(IdsOf(source), (Stages{{"A"}, {"B"}}));
    // The server's own answer then groups by the order set.
    ASSERT_EQ(m_server.queued.size(), 1u);
    // The second answer replaces the levels built from the cached one instead of adding to them.
    m_server.queued.back().finished(cached);
    EXPECT_EQ(IdsOf(source), (Stages{{"A", "B"}}));
}

// ---- The editor lists' source ---------------------------------------------

ZBGameplay::SceneReference Scene(const char* name) {
    return ZBGameplay::SceneReference{name};
}

struct LocalCase {
    const char* name;
    OrderType order;
    int level;
    int stage;
    std::vector<std::string> scenes;
    int size;
    std::string id;
};
void PrintTo(const LocalCase& c, std::ostream* os) {
    *os << c.name;
}

class LocalLevelsTest : public ::testing::TestWithParam<LocalCase> {
protected:
    void SetUp() override { Engine::HeadlessHost::Reset(); }
    void TearDown() override { Engine::HeadlessHost::Reset(); }
};

TEST_P(LocalLevelsTest, BuildsTheStageFromTheListInUse) {
    const LocalCase& c = GetParam();
    Engine::GameObject* object = Engine::GameObject::Create("Levels");
    // The object stays off until the lists, order and buffer are set, so whatever the component
    // does on activation finds them complete.
    object->SetActive(false);
    auto* source = object->AddComponent<LevelDataLocal>();
    ZBGameplay::SimpleSceneListData simple;
    simple.startScene = Scene("Boot");
    simple.levels = {{Scene("S0")}, {Scene("S1")}};
    ZBGameplay::MultiSceneListData multi;
    multi.startScene = Scene("Intro");
    multi.inbetweenScene = Scene("Gap");
    multi.finalScene = Scene("");
    multi.levels = {{"m0", {Scene("A"), Scene("B"), Scene("C")}}, {"m1", {Scene("D")}}};
    source->SetLists(simple, multi);
    source->SetOrder(c.order);
    // Both lists hold two levels, so 5 is cut to 2 whichever list the order picks.
    source->SetLoopedLevelBuffer(5);
    object->SetActive(true);
    EXPECT_EQ(source->LoopedLevelBuffer(), 2);  // held to the list's length
    EXPECT_EQ(source->GetScenesInternal(c.level, c.stage), c.scenes);
    EXPECT_EQ(source->GetLevelSizeInternal(c.level), c.size);
    EXPECT_EQ(source->GetUniqueIdInternal(c.level, c.stage), c.id);
}

// LEVELS reads the simple list, the other orders the multi list. Level 3 of two wraps to 0 + (3 -
// 2) % 2 = 1, hence S1. A stage gets the start scene and its own, and has no id. Asked for stage
// 2, chunks give the level from its first scene with Gap between neighbours, while the id is that
// stage's own, C; the empty final scene adds nothing. The last row has no scenes, yet its size is
// still 3.
INSTANTIATE_TEST_SUITE_P(
    Orders, LocalLevelsTest,
    ::testing::Values(
        LocalCase{"LevelsFrameTheLevelsScene", OrderType::LEVELS, 1, 0, {"Boot", "S1"}, 1, "S1"},
        LocalCase{"LevelsWrapPastTheEnd", OrderType::LEVELS, 3, 0, {"Boot", "S1"}, 1, "S1"},
        LocalCase{
            "StagesTakeTheStagesScene", OrderType::LEVELS_WITH_STAGES, 0, 1, {"Intro", "B"}, 3, ""},
        LocalCase{"ChunksPutTheInBetweenSceneBetween",
                  OrderType::LEVELS_WITH_CHUNKS,
                  0,
                  2,
                  {"Intro", "A", "Gap", "B", "Gap", "C"},
                  3,
                  "C"},
        LocalCase{
            "StagesWithChunksIsEmpty", OrderType::LEVELS_WITH_STAGE_WITH_CHUNKS, 0, 0, {}, 3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelDataManagerTest, ListsThePackagedRecordsInOrder) {
    Engine::HeadlessHost::Reset();
    auto first = std::make_shared<LevelScriptable>();
    first->level.clientID = "one";
    auto second = std::make_shared<LevelScriptable>();
    second->level.clientID = "two";
    LevelDataManager* manager = LevelDataManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The null entry is passed over and the rest close up, so second is found at index 1.
    manager->SetLevels({first, nullptr, second});
    const auto levels = manager->GetLevels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]->clientID, "one");
    EXPECT_EQ(levels[1]->clientID, "two");
    Engine::HeadlessHost::Reset();
}

// The packaged records and the ordering are set from files: a record by its
// data asset or inline, the order by its name; a file of another type and a
// record field that is no text are no record.
TEST(LevelDataManagerTest, RecordsAndTheOrderAreReadFromFiles) {
    Engine::HeadlessHost::Reset();
    LevelDataManager::RegisterType();
    LevelDataLocal::RegisterType();
    // A text entry names a data asset, an object is a record written in place, and null is
    // skipped, so three entries make two records.
    auto& manager = GameplayTest::Build<LevelDataManager>("Records", R"({"m_levels": [
        "LevelRecords/level_2", null, {"level": {"clientID": "inline", "levelType": "stage"}}]})");
    const auto levels = manager.GetLevels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]->clientID, "level_2");
    EXPECT_EQ(levels[0]->levelType, "end_stage");
    EXPECT_EQ(levels[1]->clientID, "inline");
    EXPECT_FALSE(levels[1]->category.has_value());

    Engine::GameObject* object = Engine::GameObject::Create("Broken");
    object->SetActive(false);
    auto* broken = object->AddComponent<LevelDataManager>();
    EXPECT_FALSE(GameplayTest::SetFields(
        *broken, R"({"m_levels": ["Levels/level_1", {"level": {"clientID": 3}}]})"));

    Engine::GameObject* lists = Engine::GameObject::Create("Local");
    lists->SetActive(false);
    auto* local = lists->AddComponent<LevelDataLocal>();
    // An unknown order name is refused, and the component can still take a valid one afterwards.
    EXPECT_FALSE(GameplayTest::SetFields(*local, R"({"m_order": "SIDEWAYS"})"));
    ASSERT_TRUE(GameplayTest::SetFields(*local, R"({"m_order": "LEVELS_WITH_CHUNKS"})"));
    ZBGameplay::SimpleSceneListData simple;
    simple.levels = {{Scene("S0")}};
    ZBGameplay::MultiSceneListData multi;
    multi.levels = {{"m0", {Scene("A"), Scene("B")}}};
    local->SetLists(simple, multi);
    lists->SetActive(true);
    // The chunks of the multi list, not the simple list's scene.
    EXPECT_EQ(local->GetScenesInternal(0, 0), (std::vector<std::string>{"A", "B"}));
    Engine::HeadlessHost::Reset();
}

}  // namespace
