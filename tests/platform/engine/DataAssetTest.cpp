/*
 * Loads data structs from the packaged JSON fixtures and checks the values read, the defaults kept
 * and the messages logged. RegisterTypes ties struct members to field names, and the FieldCodec
 * specialisations let a registered struct be a field of another struct or of a component. The
 * tests then go through DataAssets::Load for one path, LoadAll for a folder, and the read function
 * of a component's field. A failed load gives an empty optional, so the captured log is what tells
 * one failure from another.
 */
#include "EngineTestSupport.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/DataAssets.h"
#include "platform/engine/TemplateRef.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

using namespace Engine;
using ::testing::ElementsAre;

namespace {

// The initial values matter to the tests: a field left out of the JSON is recognised by its
// default, such as 1.0 for speed.
struct StageData {
    float speed = 1.0f;
    std::string label = "none";
};

// Mixes the kinds of field the loader is tried on: numbers, a list of strings, a nested struct, a
// template reference and an object link.
struct GameplayData {
    int baseEarnings = 100;
    float modifier = 2.0f;
    std::vector<std::string> names;
    StageData stage;
    TemplateRef popup;
    Ref<GameObject> link;
    int retries = 3;
};

// Registered so that an asset can have a valid type that is still not the one asked for.
struct AssetsData {
    int count = 0;
};

struct LevelData {
    std::string id;
    std::vector<std::string> scenes;
};

// Left out of RegisterTypes on purpose, for the loads that must fail because of the type.
struct NotRegistered {
    int x = 0;
};

}  // namespace

// Specialised outside the unnamed namespace because the template belongs to Engine, and ahead of
// RegisterTypes, which takes members of these types as fields.
template <>
struct Engine::FieldCodec<StageData> : Engine::DataFieldCodec<StageData> {};
template <>
struct Engine::FieldCodec<GameplayData> : Engine::DataFieldCodec<GameplayData> {};

namespace {

// Holds data structs as fields: one given by path, one inline.
struct ConfigHolder : Component {
    GameplayData m_config;
    StageData m_stage;
};

// The strings are the names that the JSON and the log messages use. Changing one here means
// changing the fixtures and the expected texts too.
void RegisterTypes() {
    ComponentRegistry::RegisterData<StageData>("Test.Stage")
        .Field("speed", &StageData::speed)
        .Field("label", &StageData::label);
    ComponentRegistry::RegisterData<GameplayData>("Test.Gameplay")
        .Field("baseEarnings", &GameplayData::baseEarnings)
        .Field("modifier", &GameplayData::modifier)
        .Field("names", &GameplayData::names)
        .Field("stage", &GameplayData::stage)
        .Field("popup", &GameplayData::popup)
        .Field("link", &GameplayData::link)
        .Field("retries", &GameplayData::retries);
    ComponentRegistry::RegisterData<AssetsData>("Test.AssetsConfig")
        .Field("count", &AssetsData::count);
    ComponentRegistry::RegisterData<LevelData>("Test.Level")
        .Field("id", &LevelData::id)
        .Field("scenes", &LevelData::scenes);
    ComponentRegistry::Register<ConfigHolder>("Test.ConfigHolder")
        .Field("m_config", &ConfigHolder::m_config)
        .Field("m_stage", &ConfigHolder::m_stage);
}
// Hands RegisterTypes to the engine during static initialisation, so the tests make no
// registration call of their own.
const ComponentRegistrar s_registrar(&RegisterTypes);

class DataAssetTest : public EngineTest::EngineFixture {};

TEST_F(DataAssetTest, LoadReadsTheFieldsAndLogsWhatItSkips) {
    Platform::LogCapture log;
    // Written in lower case here and as Configs/Gameplay below, yet both reach the same asset, so
    // letter case in a path does not matter.
    const auto config = DataAssets::Load<GameplayData>("configs/gameplay");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->baseEarnings, 150);
    EXPECT_FLOAT_EQ(config->modifier, 2.5f);
    EXPECT_THAT(config->names, ElementsAre("Easy", "Hard"));
    EXPECT_FLOAT_EQ(config->stage.speed, 3.0f);
    EXPECT_EQ(config->stage.label, "chase");
    EXPECT_EQ(config->popup.path, "Prefabs/Button");
    EXPECT_FALSE(config->link) << "an asset has no objects to link to";
    EXPECT_EQ(config->retries, 3) << "a bad value keeps the default";

    // The message gives the asset path, the type and the field, so a skipped entry can be traced
    // to its place.
    EXPECT_TRUE(
        log.Contains("configs/gameplay [Test.Gameplay].bogus: Test.Gameplay has no field 'bogus'"));
    EXPECT_TRUE(log.Contains("[Test.Gameplay].retries: expected a whole number"));
    EXPECT_TRUE(log.Contains("reference to 'Somewhere': no such object in this file"));

    // Each load is a value of its own.
    auto again = DataAssets::Load<GameplayData>("Configs/Gameplay");
    ASSERT_TRUE(again.has_value());
    again->baseEarnings = 1;
    // Data shared between loads would read 1 here.
    EXPECT_EQ(DataAssets::Load<GameplayData>("Configs/Gameplay")->baseEarnings, 150);
}

// One asset that cannot be loaded as GameplayData, with text that the log must then contain.
struct BadAssetCase {
    const char* path;
    const char* logged;
};

// GoogleTest finds this function by argument-dependent lookup and prints the path for a case
// instead of its raw bytes.
void PrintTo(const BadAssetCase& c, std::ostream* os) {
    *os << c.path;
}

class BadDataAssetTest : public DataAssetTest,
                         public ::testing::WithParamInterface<BadAssetCase> {};

TEST_P(BadDataAssetTest, UnreadableAssetIsNothingAndLogged) {
    const BadAssetCase& c = GetParam();
    Platform::LogCapture log;
    EXPECT_FALSE(DataAssets::Load<GameplayData>(c.path).has_value());
    // A failure shows the last logged line; the check for an empty log comes first because back()
    // on an empty list is undefined.
    EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines().back().message);
}

// Each case expects its own message, so an asset refused for some other reason does not pass. The
// last one is a registered type that is merely the wrong one.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDataAssetTest,
    ::testing::Values(
        BadAssetCase{"Configs/Missing", "data asset 'Configs/Missing' is not packaged"},
        BadAssetCase{"Configs/Broken", "data asset 'Configs/Broken' is damaged"},
        BadAssetCase{"Configs/Untyped", "data asset 'Configs/Untyped' names no \"type\""},
        BadAssetCase{"Configs/Unknown", "is of unknown type 'Test.NoSuchType'"},
        BadAssetCase{"Configs/List", "data asset 'Configs/List' is not an object (found array)"},
        BadAssetCase{"Configs/Assets",
                     "data asset 'Configs/Assets' is a Test.AssetsConfig, not a Test.Gameplay"}));

// Unlike the bad assets above, this one still loads: only its fields are dropped, so baseEarnings
// stays at 100.
TEST_F(DataAssetTest, FieldsThatAreNotAnObjectLeaveTheDefaults) {
    Platform::LogCapture log;
    const auto config = DataAssets::Load<GameplayData>("Configs/FieldsNotAnObject");
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->baseEarnings, 100);
    EXPECT_TRUE(log.Contains("\"fields\" must be a JSON object"));
}

TEST_F(DataAssetTest, UnregisteredTypeLoadsNothing) {
    Platform::LogCapture log;
    // The path is that of a good asset, so the refusal comes from the requested type alone.
    EXPECT_FALSE(DataAssets::Load<NotRegistered>("Configs/Gameplay").has_value());
    EXPECT_TRUE(DataAssets::LoadAll<NotRegistered>("Configs").empty());
    EXPECT_TRUE(log.Contains("is not a registered data type"));
}

TEST_F(DataAssetTest, LoadAllTakesTheFolderAndItsSubfoldersInPathOrder) {
    Platform::LogCapture log;
    // The lower-case name and the trailing slash still lead to the Levels folder.
    const std::vector<LevelData> levels = DataAssets::LoadAll<LevelData>("levels/");
    std::vector<std::string> ids;
    for (const LevelData& l : levels)
        ids.push_back(l.id);
    // The order is that of the asset paths; sorting by id would give first, second, third.
    EXPECT_THAT(ids, ElementsAre("third", "first", "second"));
    EXPECT_THAT(levels[1].scenes, ElementsAre("Chase1", "Police1"));
    EXPECT_TRUE(levels[2].scenes.empty());

    // Another type in the folder is passed over quietly; broken files are logged.
    EXPECT_TRUE(log.Contains("Levels/Damaged.json"));
    EXPECT_TRUE(log.Contains("data asset 'Levels/Untyped.json' names no \"type\""));
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.message.find("Tuning"), std::string::npos) << line.message;

    // The same folder gives a different list for a different type: three levels above, one
    // GameplayData here.
    const auto tunings = DataAssets::LoadAll<GameplayData>("Levels");
    ASSERT_EQ(tunings.size(), 1u);
    EXPECT_EQ(tunings[0].baseEarnings, 7);
    EXPECT_TRUE(DataAssets::LoadAll<LevelData>("Nowhere").empty());
}

// Reads component fields through their registered read functions. A JSON string is taken as an
// asset path, an object as inline fields, and a number is refused.
TEST_F(DataAssetTest, DataStructFieldReadsAnAssetPathOrInlineFields) {
    GameObject* g = GameObject::Create("Holder");
    auto* holder = g->AddComponent<ConfigHolder>();
    const ComponentType* type = ComponentRegistry::Find("Test.ConfigHolder");
    ASSERT_NE(type, nullptr);
    FieldContext ctx("test");
    Platform::LogCapture log;
    ASSERT_TRUE(
        type->FindField("m_config")->read(*holder, nlohmann::json("Configs/Gameplay"), ctx));
    EXPECT_EQ(holder->m_config.baseEarnings, 150);
    ASSERT_TRUE(type->FindField("m_stage")->read(
        *holder, nlohmann::json::parse(R"({"label": "police"})"), ctx));
    EXPECT_EQ(holder->m_stage.label, "police");
    EXPECT_FLOAT_EQ(holder->m_stage.speed, 1.0f) << "left out: kept";

    EXPECT_FALSE(type->FindField("m_stage")->read(*holder, nlohmann::json(3), ctx));
    EXPECT_TRUE(log.Contains("expected an object of fields or a data asset path"));
    // The path leads to a readable asset, but of another registered type, so the field refuses it
    // just as Load does.
    EXPECT_FALSE(type->FindField("m_config")->read(*holder, nlohmann::json("Configs/Assets"), ctx));
    EXPECT_TRUE(log.Contains("is a Test.AssetsConfig, not a Test.Gameplay"));
    // Runs whatever the reads queued in the context while the holder still exists.
    ctx.RunDeferred();
}

}  // namespace
