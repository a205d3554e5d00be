/*
 * Checks the factory that links type names to record classes: which class a name creates, which
 * name a class answers to, and what registering or resetting changes. Registrations are static
 * state, so the tests count on starting with none and register what they need themselves. Order
 * matters, since the first registration of a name, and the first name of a class, takes
 * precedence.
 */
#include "tests/server/TestRecords.h"

#include <gtest/gtest.h>

namespace ServerTest {
namespace {

using ZBServer::ServerObjectFactory;
using ZBServer::ServerObjectMappings;

// A game's own class registered under a built-in name.
struct GameBank : ServerRecord<GameBank, ServerObjectDocument> {
    static void AddMappings(KeyMapBuilder<GameBank>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("stars", &GameBank::stars);
    }
    std::int32_t stars = 0;
};

TEST_F(ServerObjectTest, FirstRegistrationOfANameWins) {
    ServerObjectFactory::RegisterType<GameBank>("bank");
    ServerObjectFactory::RegisterType<Bank>("bank");
    ServerObjectFactory::RegisterType<Currency>("currency");

    auto record = ServerObjectFactory::CreateInstance("bank");
    EXPECT_NE(dynamic_cast<GameBank*>(record.get()), nullptr);
    EXPECT_EQ(ServerObjectFactory::GetObjectType<GameBank>(), "bank");
    // The refused registration leaves Bank with no name at all, not with a shared one.
    EXPECT_FALSE(ServerObjectFactory::GetObjectType<Bank>().has_value());
    EXPECT_EQ(ServerObjectFactory::GetRegisteredTypes(),
              (std::vector<std::string>{"bank", "currency"}));
}

TEST_F(ServerObjectTest, CreateInstanceGivesAFreshRecordOrNothing) {
    ServerObjectFactory::RegisterType<Bank>("bank");
    auto first = ServerObjectFactory::CreateInstance("bank");
    auto second = ServerObjectFactory::CreateInstance("bank");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    // A new instance has parsed nothing and has no id; both come from a later ParseResponse or
    // Initialise.
    EXPECT_FALSE(first->IsPopulated());
    EXPECT_FALSE(first->objectID.has_value());
    EXPECT_EQ(ServerObjectFactory::CreateInstance("unknown"), nullptr);
    EXPECT_EQ(ServerObjectFactory::CreateInstance(""), nullptr);
}

TEST_F(ServerObjectTest, GetObjectTypeMatchesTheExactClassOnly) {
    ServerObjectFactory::RegisterType<Bank>("bank");
    EXPECT_EQ(ServerObjectFactory::GetObjectType<Bank>(), "bank");
    // GoldBank has not been registered itself, and it does not borrow the name of Bank.
    EXPECT_FALSE(ServerObjectFactory::GetObjectType<GoldBank>().has_value());
}

TEST_F(ServerObjectTest, OneClassUnderTwoNamesAnswersTheFirst) {
    ServerObjectFactory::RegisterType<Currency>("currency");
    ServerObjectFactory::RegisterType<Currency>("coin");
    EXPECT_EQ(ServerObjectFactory::GetObjectType<Currency>(), "currency");
    // The second name still creates records, although the class reports just the first.
    EXPECT_NE(ServerObjectFactory::CreateInstance("coin"), nullptr);
}

TEST_F(ServerObjectTest, RegisteringDeclaresTheKeysAtOnce) {
    // Has to be asked before registering. No Rich is constructed in this test, so registering
    // alone must declare its keys and those of the nested Element.
    EXPECT_FALSE(ServerObjectMappings::GetKeys(typeid(Rich)).has_value());
    ServerObjectFactory::RegisterType<Rich>("rich");
    EXPECT_TRUE(ServerObjectMappings::GetKeys(typeid(Rich)).has_value());
    EXPECT_TRUE(ServerObjectMappings::GetKeys(typeid(Element)).has_value());
}

TEST_F(ServerObjectTest, ResetForgetsRegistrations) {
    ServerObjectFactory::RegisterType<Bank>("bank");
    ServerObjectFactory::Reset();
    EXPECT_FALSE(ServerObjectFactory::IsRegistered("bank"));
    // Without the reset the first registration would win, and "bank" would still mean Bank.
    ServerObjectFactory::RegisterType<GameBank>("bank");
    EXPECT_EQ(ServerObjectFactory::GetObjectType<GameBank>(), "bank");
}

}  // namespace
}  // namespace ServerTest
