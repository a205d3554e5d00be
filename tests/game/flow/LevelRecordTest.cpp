/*
 * Checks that the level and level-order records survive being read from JSON, written back and
 * cloned, and that an ordered level list can be built from a server reply. Input comes from
 * fixture files, and records are made through the object factory under their registered type
 * names. The factory, the mappings and the server events are static state shared by the whole
 * process, so the fixture empties them around each test and then registers the two game types. The
 * last test shows that the first type registered under a name keeps it.
 */
#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"

#include "PackagedPaths.h"
#include "server/JSON.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerObjectMappings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GameRequests::Level;
using GameRequests::LevelOrder;
using ZBServer::ResponseObjectHandler;
using ZBServer::ServerCache;
using ZBServer::ServerObjectFactory;

// A decoding failure marks the test as failed but does not stop it. The caller then gets an empty
// table if no table was decoded, and lookups in it find nothing.
JsonTable ReadFixtureTable(const std::string& name) {
    std::ifstream file(std::string(POLICE_TEST_FIXTURES_DIR) + "/game/" + name);
    std::stringstream text;
    text << file.rdbuf();
    bool success = false;
    JsonValue value = JSON::JsonDecode(text.str(), success);
    EXPECT_TRUE(success) << name;
    return value.IsTable() ? *value.AsTable() : JsonTable();
}

// The game's record types come first, as its server interface registers them before the
// backend client's own.
void RegisterGameTypes() {
    ServerObjectFactory::RegisterType<Level>(Level::OBJECT_TYPE);
    ServerObjectFactory::RegisterType<LevelOrder>(LevelOrder::OBJECT_TYPE);
}

class LevelRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting before as well as after keeps types left by another test in the same process
        // out of GetRegisteredTypes, which the tests below loop over and compare exactly.
        Reset();
        RegisterGameTypes();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ZBServer::ServerObjectMappings::Reset();
        ServerObjectFactory::Reset();
        ZBServer::ServerEvents::Reset();
    }
};

TEST_F(LevelRecordTest, EveryRegisteredTypeRoundTripsItsFixture) {
    const JsonTable fixtures = ReadFixtureTable("records.json");
    // The loop runs over the registry and not over the fixture, so a newly registered type fails
    // here until records.json has an entry for it.
    for (const std::string& type : ServerObjectFactory::GetRegisteredTypes()) {
        SCOPED_TRACE(type);
        const JsonTable* source = fixtures.GetTable(type);
        ASSERT_NE(source, nullptr) << "records.json needs a record of every registered type";
        // The source passes through the same encoder as the results, so the layout of the fixture
        // file has no influence on the comparison.
        const std::optional<std::string> sourceText = JSON::JsonEncode(*source);

        auto record = ServerObjectFactory::CreateInstance(type);
        ASSERT_NE(record, nullptr);
        record->ParseResponse(*source, true);
        const std::optional<std::string> written = JSON::JsonEncode(record->GenerateHashTable());
        EXPECT_EQ(written, sourceText);

        // Through the wire text into a fresh record and back.
        auto again = ServerObjectFactory::CreateInstance(type);
        again->ParseResponse(*JSON::JsonDecode(*written).AsTable(), true);
        EXPECT_EQ(JSON::JsonEncode(again->GenerateHashTable()), sourceText);

        auto clone = ServerObjectFactory::CreateInstance(type);
        // Clone copies into a fresh record of the same type, and comparing its encoded text would
        // reveal a field that was not carried over.
        clone->Clone(*record);
        EXPECT_EQ(JSON::JsonEncode(clone->GenerateHashTable()), sourceText);
    }
}

TEST_F(LevelRecordTest, FieldsOfTheFixtureRecords) {
    const JsonTable fixtures = ReadFixtureTable("records.json");
    Level level;
    level.ParseResponse(*fixtures.GetTable("dunmar_level"), true);
    EXPECT_EQ(level.objectID, "6a1f00000000000000000001");
    // This timestamp does not fit in 32 bits, so it also shows that the field is not narrowed.
    EXPECT_EQ(level.updatedOn, 1700000000123);
    EXPECT_EQ(level.category, "city");
    EXPECT_EQ(level.levelType, "end_stage");
    EXPECT_EQ(level.clientID, "level_1");

    LevelOrder order;
    order.ParseResponse(*fixtures.GetTable("level_order"), true);
    // The id list is optional: comparing it with a vector fails if the list is absent, so no
    // separate check is needed.
    EXPECT_EQ(order.orderedLevelIDs,
              (std::vector<std::string>{"6a1f00000000000000000002", "6a1f00000000000000000001"}));
}

TEST_F(LevelRecordTest, LevelListInTheOrderOfTheLevelOrder) {
    ServerCache cache;
    ResponseObjectHandler handler(ReadFixtureTable("levels_reply.json"), cache);
    auto order = handler.GetHelperObject<LevelOrder>();
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(order->orderedLevelIDs.has_value());

    std::vector<std::shared_ptr<Level>> levels;
    // The id that has no record gives a null entry, so positions in the result match positions in
    // the order.
    for (const std::string& id : *order->orderedLevelIDs)
        levels.push_back(handler.GetHit<Level>(id));
    ASSERT_EQ(levels.size(), 4u);
    ASSERT_NE(levels[0], nullptr);
    EXPECT_EQ(levels[0]->clientID, "level_3");
    EXPECT_EQ(levels[1]->clientID, "level_1");
    EXPECT_EQ(levels[2], nullptr);  // listed but not in the answer
    // The type is kept as sent: upper case stays upper case here, while the other fixture's
    // lower-case value stays lower case.
    EXPECT_EQ(levels[3]->levelType, "END_STAGE");
    EXPECT_EQ(cache.Size(), 4u);
}

TEST_F(LevelRecordTest, GameTypesKeepTheirNamesAgainstLaterRegistrations) {
    // A later registration under the same name does not take it over.
    struct OtherLevel
        : ZBServer::Requests::ServerRecord<OtherLevel, ZBServer::Requests::ServerObjectDocument> {
        static void AddMappings(ZBServer::KeyMapBuilder<OtherLevel>& map) {
            ServerObjectDocument::AddMappings(map);
        }
    };
    // OtherLevel asks for the name that SetUp already gave to Level. The factory must go on
    // creating Level under it, and must not list the name twice.
    ServerObjectFactory::RegisterType<OtherLevel>(Level::OBJECT_TYPE);
    EXPECT_NE(dynamic_cast<Level*>(ServerObjectFactory::CreateInstance("dunmar_level").get()),
              nullptr);
    EXPECT_EQ(ServerObjectFactory::GetObjectType<LevelOrder>(), "level_order");
    EXPECT_EQ(ServerObjectFactory::GetRegisteredTypes(),
              (std::vector<std::string>{"dunmar_level", "level_order"}));
}

}  // namespace
