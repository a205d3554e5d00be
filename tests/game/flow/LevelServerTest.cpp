// The game's level list request: its shape, and the list built from an answer in the level
// order's order, a missing level kept as a gap.

#include "game/flow/Level.h"
#include "game/flow/LevelOrder.h"
#include "game/flow/LevelServer.h"

#include "core/Ziroduzi/ServerAccess.h"
#include "server/JSON.h"
#include "server/Request.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"
#include "server/ServerObjectMappings.h"
#include "support/FakeServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GameRequests::Level;
using GameRequests::LevelOrder;
using GameRequests::LevelServer;
using ZBServer::ResponseObjectHandler;

// Turns each callback into plain strings and numbers that can be compared in one go. A null level
// becomes "none" and a level without a client id becomes "?", so the two cases cannot be confused.
struct Delegate final : LevelServer::IDelegate {
    void GetLevelsSuccess(const std::vector<std::shared_ptr<Level>>& got) override {
        lists.push_back({});
        for (const auto& level : got)
            lists.back().push_back(level ? level->clientID.value_or("?") : "none");
    }
    void GetLevelsFail(const JsonTable& error) override {
        const JsonValue* code = error.Find("code");
        // An error table without a code is recorded as 0, so the failure is still counted.
        failures.push_back(code ? code->GetInt(0) : 0);
    }
    std::vector<std::vector<std::string>> lists;
    std::vector<int> failures;
};

class LevelServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        ZBServer::ServerObjectFactory::RegisterType<Level>(Level::OBJECT_TYPE);
        ZBServer::ServerObjectFactory::RegisterType<LevelOrder>(LevelOrder::OBJECT_TYPE);
        // With the fake server registered here, GetLevels leaves its request in the queue, where a
        // test can inspect it and call its callbacks by hand.
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ZBCore::Ziroduzi::Reset();
        ZBServer::ServerObjectMappings::Reset();
        ZBServer::ServerObjectFactory::Reset();
        ZBServer::ServerEvents::Reset();
    }

    // Decodes a reply written in the test and wraps it in a handler over the fixture's cache, so
    // several answers in one test would share cached objects.
    std::unique_ptr<ResponseObjectHandler> Answer(const char* text) {
        JsonValue reply = JSON::JsonDecode(text);
        EXPECT_TRUE(reply.IsTable()) << text;
        return std::make_unique<ResponseObjectHandler>(*reply.AsTable(), m_cache);
    }

    TestSupport::FakeServer m_server;
    // The cache's clock stands still at 1000, which keeps real time out of the results.
    ZBServer::ServerCache m_cache{[] { return std::int64_t{1000}; }};
};

TEST_F(LevelServerTest, TheListFollowsTheOrderAndKeepsAGapForAMissingLevel) {
    Delegate delegate;
    LevelServer server(&delegate);
    server.GetLevels();
    // One request is expected for the call, and the checks below cover both what would be sent and
    // how the answer may be served from the cache.
    ASSERT_EQ(m_server.queued.size(), 1u);
    TestSupport::FakeServer::Queued& queued = m_server.queued.back();
    EXPECT_EQ(queued.request->method, "GET");
    EXPECT_EQ(queued.request->endpoint, "dunmar/levels");
    EXPECT_TRUE(queued.request->cacheToDisk);
    ASSERT_TRUE(queued.request->hitCacheSearch);
    EXPECT_FALSE(queued.request->hitCacheSearch->includeInServerResponse);
    ASSERT_EQ(queued.request->helperCacheSearch.size(), 1u);
    EXPECT_EQ(queued.cacheTimeout, 5000);
    EXPECT_EQ(queued.groupId, server.GetRequestGroup());

    // The reply holds two conflicting orders: its own "order" gives l1, l3, while the level order
    // gives l3, l2, l1. The expected list is third, none, first, so the level order decides, and
    // l2, which has no hit, keeps its place as a gap.
    const auto answer = Answer(R"({
        "hits": {"l1": {"object_id": "l1", "object_type": "dunmar_level", "client_id": "first"},
                 "l3": {"object_id": "l3", "object_type": "dunmar_level", "client_id": "third"}},
        "order": ["l1", "l3"],
        "helper_objects": {"o": {"object_id": "o", "object_type": "level_order",
                                 "ordered_level_ids": ["l3", "l2", "l1"]}}})");
    queued.finished(*answer);
    queued.cache(*answer);  // a cached answer builds the same list
    const std::vector<std::string> expected{"third", "none", "first"};
    EXPECT_THAT(delegate.lists, ::testing::ElementsAre(expected, expected));

    JsonTable error;
    error.Set("code", JsonValue(std::int32_t{-101}));
    // The failure callback is run on the same queued request after two successes. The delegate
    // keeps failures apart from lists, so the earlier expectation is not disturbed.
    queued.error(error);
    EXPECT_THAT(delegate.failures, ::testing::ElementsAre(-101));
}

TEST_F(LevelServerTest, AnAnswerWithoutALevelOrderGivesAnEmptyList) {
    const auto answer = Answer(R"({
        "hits": {"l1": {"object_id": "l1", "object_type": "dunmar_level", "client_id": "a"}},
        "order": ["l1"]})");
    // The hit l1 and the reply's own "order" are both present, yet the list is empty: there is no
    // fall back to that order when the level order is missing.
    EXPECT_TRUE(LevelServer::LevelList(*answer).empty());
}

}  // namespace
