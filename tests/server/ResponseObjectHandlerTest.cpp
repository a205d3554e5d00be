/*
 * Checks how a ResponseObjectHandler turns a decoded server reply into ordered hits, helper
 * records and a creation key, and how its answers shift as the cache behind it changes. Replies
 * are written as JSON text, decoded to a table and handed to a handler built on the fixture's
 * cache; the getters are then compared with the expected ids and records. A parameterised table
 * covers the shapes a reply can take, and single tests cover fallbacks, cache searches, pruning,
 * stored forms and search criteria. The cache and its hand-set clock are shared by the fixture's
 * helpers, and record types have to be registered before a reply naming them is handled.
 */
#include "tests/server/TestRecords.h"

#include "PackagedPaths.h"
#include "server/CacheSearchCriteria.h"
#include "server/JSON.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace ServerTest {
namespace {

using ZBServer::CacheItem;
using ZBServer::CacheSearchCriteria;
using ZBServer::ResponseObjectHandler;
using ZBServer::ServerCache;
using ZBServer::ServerEvents;
using ZBServer::ServerObjectFactory;

// The remote settings document as far as these tests need it.
struct Settings : ServerRecord<Settings, ServerObjectDocument> {
    // The mappings of ServerObjectDocument are added to the same map, so a Settings record has the
    // common document fields as well as gameID.
    static void AddMappings(KeyMapBuilder<Settings>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("gameID", &Settings::gameID);
    }
    std::optional<std::string> gameID;
};

// Bad JSON is reported with its text but does not stop the test, because EXPECT is not fatal.
// Valid JSON that is not a table, such as an array, gives an empty table without a failure.
JsonTable Decode(const std::string& text) {
    bool success = false;
    JsonValue value = JSON::JsonDecode(text, success);
    EXPECT_TRUE(success) << text;
    return value.IsTable() ? *value.AsTable() : JsonTable();
}

// A fixture that cannot be opened yields an empty string here, so the trouble first shows up
// later, when the text is decoded.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(POLICE_TEST_FIXTURES_DIR) + "/server/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Builds one record as JSON text. BankRecord("b1", 1, 10) gives object_id "b1", updated_on 1 and
// balances {"coins":10}. The id is pasted in unescaped, so it must not contain quotes or
// backslashes. Tests vary updatedOn to decide which of two records is newer, and coins to tell
// them apart.
std::string BankRecord(const std::string& id, std::int64_t updatedOn, int coins) {
    return R"({"object_type":"bank", "object_id":")" + id + R"(", "updated_on":)" +
           std::to_string(updatedOn) + R"(, "balances":{"coins":)" + std::to_string(coins) + "}}";
}

// Gives each test its own cache, clock and registered types, plus helpers to handle a reply or
// plant a record beforehand.
class ResponseObjectHandlerTest : public ServerObjectTest {
protected:
    // The base set-up runs before the registrations. The type names "unknown", "nope", "x" and
    // "unregistered" are used below as records that cannot be built, so registering one of them
    // would break those tests.
    void SetUp() override {
        ServerObjectTest::SetUp();
        ServerObjectFactory::RegisterType<Bank>("bank");
        ServerObjectFactory::RegisterType<GoldBank>("gold_bank");
        ServerObjectFactory::RegisterType<Currency>("currency");
        ServerObjectFactory::RegisterType<Settings>("game");
        ServerObjectFactory::RegisterType<Pinned>("pinned");
    }

    // Handling a reply also fills m_cache with its records, so the order of Handle and Cache calls
    // within a test decides which record counts as the cached one.
    std::unique_ptr<ResponseObjectHandler> Handle(const std::string& reply) {
        return std::make_unique<ResponseObjectHandler>(Decode(reply), m_cache);
    }

    // Puts a document straight into the cache, as an earlier answer would have.
    template <class T>
    std::shared_ptr<T> Cache(const std::string& reply) {
        // The record is parsed at once (true) and stored under its own id. The id is dereferenced
        // unchecked, so the text passed in must carry an object_id.
        auto record = std::make_shared<T>();
        record->ParseResponse(Decode(reply), true);
        m_cache.SetObject(*record->objectID, record);
        return record;
    }

    // Declared ahead of m_cache, whose clock reads it. The lambda captures this and looks the
    // value up on each call, so a test can move time on simply by assigning m_now.
    std::int64_t m_now = 1000;
    ServerCache m_cache{[this] { return m_now; }};
};

// ---- reading replies: normalisation, order, hit and helper sets

struct ReplyCase {
    // The name labels the case in failures and the reply is the raw JSON. The other three are the
    // expected order, hit ids and helper ids, compared as sequences, so their order matters too.
    const char* name;
    std::string reply;
    std::vector<std::string> order;
    std::vector<std::string> hits;
    std::vector<std::string> helpers;
};

// GoogleTest picks this up by overload lookup when it prints a parameter. Without it a failing
// case would be shown as the raw bytes of the struct instead of its name.
void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplyTable : public ResponseObjectHandlerTest,
                   public ::testing::WithParamInterface<ReplyCase> {};

// Runs the same checks for each case: first the three id lists, then that the listed ids lead to
// records, and last the lookup by position.
TEST_P(ReplyTable, ReadsTheRecords) {
    const ReplyCase& c = GetParam();
    auto handler = Handle(c.reply);
    EXPECT_EQ(handler->GetOrder(), c.order);
    EXPECT_EQ(handler->GetHitObjectIDs().Ids(), c.hits);
    EXPECT_EQ(handler->GetHelperObjectIDs().Ids(), c.helpers);
    // The number of hits is the length of the order, not the size of the hit set. In
    // UnbuildableHitKeepsItsPlace that is 5, although only b1 was built.
    EXPECT_EQ(handler->GetNumHits(), static_cast<int>(c.order.size()));
    for (const std::string& id : c.hits)
        EXPECT_NE(handler->GetHit(id), nullptr) << id;
    for (const std::string& id : c.helpers)
        EXPECT_NE(handler->GetHelperObject(id), nullptr) << id;
    // A position whose record was not built gives none, the others their record.
    for (int i = 0; i < handler->GetNumHits(); ++i) {
        const std::string& id = c.order[static_cast<std::size_t>(i)];
        // An id in the order but not among the expected hits stands for a place without a record,
        // for which the lookup by index must give null rather than move on to the next record.
        const bool built = std::find(c.hits.begin(), c.hits.end(), id) != c.hits.end();
        EXPECT_EQ(handler->GetHitFromIndex(i) != nullptr, built) << i << " " << id;
    }
}

const std::string B1 = BankRecord("b1", 1, 10);
const std::string B2 = BankRecord("b2", 1, 20);
const std::string C1 = R"({"object_type":"currency", "object_id":"c1", "code":"gold"})";

// After the reply, the values are the expected order, hits and helpers. A top-level record becomes
// a helper unless object_id names it, in which case it is a hit. In
// ObjectIdJoinsTheEndOfTheOrderOnce the order starts as b2 and object_id b1 is appended, giving
// b2, b1. A missing or null order falls back to the order in which the hits were written, hence b2
// before b1. Wrongly shaped parts count as empty, and an unbuildable helper is left out, whereas
// an unbuildable hit keeps its place.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTable,
    ::testing::Values(
        ReplyCase{"HitsAndOrderOnly",
                  R"({"hits":{"b1":)" + B1 + R"(, "c1":)" + C1 + R"(}, "order":["c1", "b1"]})",
                  {"c1", "b1"},
                  {"c1", "b1"},
                  {}},
        ReplyCase{"AllFiveStandardKeys",
                  R"({"hits":{"b1":)" + B1 + R"(}, "order":["b1"], "helper_objects":{"c1":)" + C1 +
                      R"(}, "creation_key":"k", "extra_data":{}})",
                  {"b1"},
                  {"b1"},
                  {"c1"}},
        ReplyCase{
            "ObjectIdAtTheTopLevel", R"({"object_id":"b1", "b1":)" + B1 + "}", {"b1"}, {"b1"}, {}},
        ReplyCase{"ObjectIdBesideHitsAndOrderIsStandard",
                  R"({"hits":{"b1":)" + B1 + R"(}, "order":["b1"], "object_id":"b1"})",
                  {"b1"},
                  {"b1"},
                  {}},
        ReplyCase{
            "ObjectIdWithoutATopLevelRecordKeepsTheHit",
            R"({"hits":{"b1":)" + B1 + R"(}, "order":["b1"], "object_id":"b1", "c1":)" + C1 + "}",
            {"b1"},
            {"b1"},
            {"c1"}},
        ReplyCase{"NullTopLevelRecordDoesNotReplaceTheHit",
                  R"({"hits":{"b1":)" + B1 + R"(}, "order":["b1"], "object_id":"b1", "b1":null})",
                  {"b1"},
                  {"b1"},
                  {}},
        ReplyCase{
            "ObjectIdJoinsTheEndOfTheOrderOnce",
            R"({"hits":{"b2":)" + B2 + R"(}, "order":["b2"], "object_id":"b1", "b1":)" + B1 + "}",
            {"b2", "b1"},
            {"b2", "b1"},
            {}},
        ReplyCase{"FourKeysWithTwoRecordsAtTheTopLevel",
                  R"({"hits":{}, "order":[], "c1":)" + C1 + R"(, "b2":)" + B2 + "}",
                  {},
                  {},
                  {"c1", "b2"}},
        ReplyCase{"ThreeKeysWithOneRecordAtTheTopLevelIsStillRead",
                  R"({"hits":{}, "order":[], "c1":)" + C1 + "}",
                  {},
                  {},
                  {"c1"}},
        ReplyCase{"ManyRecordsAtTheTopLevelWithAnObjectId",
                  R"({"object_id":"b1", "b1":)" + B1 + R"(, "x1":)" + C1 + R"(, "x2":)" + C1 +
                      R"(, "x3":)" + C1 + R"(, "x4":)" + C1 + R"(, "x5":)" + C1 + R"(, "x6":)" +
                      C1 + "}",
                  {"b1"},
                  {"b1"},
                  {"x1", "x2", "x3", "x4", "x5", "x6"}},
        ReplyCase{"NullOrderTakesTheHitsInTableOrder",
                  R"({"hits":{"b2":)" + B2 + R"(, "b1":)" + B1 + R"(}, "order":null})",
                  {"b2", "b1"},
                  {"b2", "b1"},
                  {}},
        ReplyCase{"MissingOrderTakesTheHitsInTableOrder",
                  R"({"hits":{"b2":)" + B2 + R"(, "b1":)" + B1 + "}}",
                  {"b2", "b1"},
                  {"b2", "b1"},
                  {}},
        ReplyCase{"UnbuildableHitKeepsItsPlace",
                  R"({"hits":{"b1":)" + B1 +
                      R"(, "u1":{"object_type":"unknown"}, "n1":{"code":"x"}, "s1":"text"},
                      "order":["b1", "u1", "n1", "s1", "absent"]})",
                  {"b1", "u1", "n1", "s1", "absent"},
                  {"b1"},
                  {}},
        ReplyCase{"NonTextOrderEntriesAreSkipped",
                  R"({"hits":{"b1":)" + B1 + R"(}, "order":[1, "b1", null]})",
                  {"b1"},
                  {"b1"},
                  {}},
        ReplyCase{"MalformedShapes",
                  R"({"hits":[1, 2], "order":{"a":1}, "helper_objects":[]})",
                  {},
                  {},
                  {}},
        ReplyCase{"UnbuildableHelpersAreSkipped",
                  R"({"hits":{}, "order":[], "helper_objects":{"x":5, "y":{"object_type":"nope"},
                      "c1":)" +
                      C1 + "}}",
                  {},
                  {},
                  {"c1"}},
        ReplyCase{"SettingsHelperGetsItsTypeAndId",
                  R"({"hits":{}, "order":[], "helper_objects":{"settings":{"gameID":"dunmar"}}})",
                  {},
                  {},
                  {"settings"}}));

// Builds a reply of 3000 bank records r0 to r2999 at the top level. The one named by object_id
// becomes the only hit, and the other 2999 must come out as helpers in the order written.
TEST_F(ResponseObjectHandlerTest, WideReplyOfTopLevelRecordsBecomesHelpersInOrder) {
    // Far past the table's linear-search size, with the named record in the middle.
    constexpr int COUNT = 3000;
    std::string reply = R"({"creation_key":"wide", )";
    std::vector<std::string> helpers;
    for (int i = 0; i < COUNT; ++i) {
        const std::string id = "r" + std::to_string(i);
        reply += "\"" + id + "\":" + BankRecord(id, 1, i) + ", ";
        // COUNT / 2 is 1500, the record that the reply names as its object_id. The literals r1500
        // and r2999 below depend on COUNT, so they have to change with it.
        if (i != COUNT / 2) helpers.push_back(id);
    }
    // Each record above ends in a comma, so this part has to follow to keep the JSON valid. The
    // creation key inside extra_data must win over the top-level "wide".
    reply += R"("object_id":"r1500", "extra_data":{"creation_key":"wider"}})";

    auto handler = Handle(reply);
    EXPECT_EQ(handler->GetOrder(), std::vector<std::string>{"r1500"});
    EXPECT_EQ(handler->GetHit<Bank>("r1500")->balances.at("coins"), 1500);
    EXPECT_EQ(handler->GetHelperObjectIDs().Ids(), helpers);
    EXPECT_EQ(handler->GetHelperObject<Bank>("r2999")->balances.at("coins"), 2999);
    EXPECT_EQ(handler->GetCreationKey(), "wider");
}

// The expected counts, coins and keys repeat what is stored in the fixture, so an edit to that
// JSON has to be matched here.
TEST_F(ResponseObjectHandlerTest, TypicalCatalogueReplyFromFixture) {
    auto handler = Handle(ReadFixture("catalogue_reply.json"));
    EXPECT_EQ(handler->GetNumHits(), 3);
    EXPECT_EQ(handler->GetNumHitIDs(), 3);
    EXPECT_EQ(handler->GetHitFromIndex<Bank>(0)->balances.at("coins"), 1250);
    EXPECT_EQ(handler->GetHitFromIndex<Currency>(1)->code, "gold");
    EXPECT_EQ(handler->GetHelperObject<Settings>("settings")->gameID, "dunmar");
    EXPECT_EQ(handler->GetCreationKey(), "key-from-extra-data");
    EXPECT_EQ(handler->GetObjectId(), "5f0c00000000000000000001");
}

TEST_F(ResponseObjectHandlerTest, SettingsHelperIsASettingsDocumentCalledSettings) {
    auto handler =
        Handle(R"({"hits":{}, "order":[], "helper_objects":{"settings":{"gameID":"dunmar"}}})");
    // Called without an id, the getter searches the helpers by class. The reply gave neither a
    // type nor an id inside the record, so both values checked below stem from its key "settings".
    auto settings = handler->GetHelperObject<Settings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectID, "settings");
    EXPECT_EQ(settings->objectType, "game");
    EXPECT_EQ(settings->gameID, "dunmar");
    EXPECT_NE(m_cache.GetObject("settings"), nullptr);
}

TEST_F(ResponseObjectHandlerTest, CreationKeyOfExtraDataWinsAndTheEventFires) {
    std::vector<JsonTable> raised;
    // The address of raised serves as the subscriber key. Each event adds a copy of its table, so
    // the size of the vector counts how often the event fired.
    ServerEvents::ExtraData.Subscribe(ZBCore::Events::SubscriberId::Key(&raised),
                                      [&](const JsonTable& extra) { raised.push_back(extra); });

    auto handler = Handle(R"({"hits":{}, "order":[], "creation_key":"K1",
                              "extra_data":{"creation_key":"K2", "freeze_requests":true}})");
    EXPECT_EQ(handler->GetCreationKey(), "K2");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_TRUE(raised[0].GetBool("freeze_requests"));

    // An extra_data table that is present but empty still raises the event, taking the count from
    // 1 to 2. With no creation key in it, the top-level K1 stands.
    auto withoutKey = Handle(R"({"hits":{}, "order":[], "creation_key":"K1", "extra_data":{}})");
    EXPECT_EQ(withoutKey->GetCreationKey(), "K1");
    EXPECT_EQ(raised.size(), 2u);

    // Without extra_data nothing is raised, so the count stays at 2, and the creation key is empty
    // rather than an empty text.
    auto none = Handle(R"({"hits":{}, "order":[]})");
    EXPECT_FALSE(none->GetCreationKey().has_value());
    EXPECT_EQ(raised.size(), 2u);
}

// Hits and helpers are separate sets: an id from one is not found through the getter of the other.
// A typed getter gives null when the record exists but has another class, as with c1 asked for as
// a Bank.
TEST_F(ResponseObjectHandlerTest, GettersAnswerNothingOutsideTheResult) {
    auto handler = Handle(R"({"hits":{"b1":)" + B1 + R"(, "c1":)" + C1 +
                          R"(}, "order":["b1", "c1"], "helper_objects":{"b2":)" + B2 + "}}");
    EXPECT_EQ(handler->GetHitFromIndex(-1), nullptr);
    EXPECT_EQ(handler->GetHitFromIndex(handler->GetNumHits()), nullptr);
    EXPECT_EQ(handler->GetHit<Bank>("c1"), nullptr);
    EXPECT_NE(handler->GetHit<Currency>("c1"), nullptr);
    EXPECT_EQ(handler->GetHit("b2"), nullptr);  // a helper, not a hit
    EXPECT_EQ(handler->GetHelperObject("b1"), nullptr);
    EXPECT_EQ(handler->GetHelperObject<Currency>("b2"), nullptr);
    EXPECT_EQ(handler->GetHelperObject<Currency>(), nullptr);
    EXPECT_EQ(handler->GetCacheFallbackObject("zzz"), nullptr);
}

// ---- memory cache and fallbacks

TEST_F(ResponseObjectHandlerTest, NewerCachedHelperIsHandedOutAndRefreshesTheFallback) {
    auto handler = Handle(R"({"hits":{}, "order":[], "helper_objects":{"b1":)" + B1 + "}}");
    auto original = handler->GetHelperObject<Bank>("b1");
    // Planted after the reply was handled, with updated_on 2 against 1, so the cache now holds a
    // different record from the one the handler was built with.
    auto newer = Cache<Bank>(BankRecord("b1", 2, 99));

    EXPECT_EQ(handler->GetHelperObject("b1"), newer);
    // Handing out the newer record does not change the fallback by itself. It keeps the record of
    // the reply until UpdateFromCacheFallback copies over what the cache holds.
    EXPECT_EQ(handler->GetCacheFallbackObject("b1"), original);
    handler->UpdateFromCacheFallback();
    EXPECT_EQ(handler->GetCacheFallbackObject("b1"), newer);
}

TEST_F(ResponseObjectHandlerTest, RecordNotNewerLeavesTheCachedOneButBecomesTheFallback) {
    auto cached = Cache<Bank>(BankRecord("b1", 5, 1));
    m_now = 2000;
    // Both records have updated_on 5, and an equal time does not count as newer. The coins tell
    // them apart: the cached record has 1, the one from the reply has 2.
    auto handler = Handle(R"({"hits":{"b1":)" + BankRecord("b1", 5, 2) + R"(}, "order":["b1"]})");
    EXPECT_EQ(handler->GetHit("b1"), cached);
    EXPECT_EQ(m_cache.GetObject("b1")->createdTime, 2000);  // age restarted
    auto fallback = std::dynamic_pointer_cast<Bank>(handler->GetCacheFallbackObject("b1"));
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->balances.at("coins"), 2);
}

TEST_F(ResponseObjectHandlerTest, PinnedCachedDocumentIsNeverReplaced) {
    // The reply's updated_on of 50 against 1 makes its record clearly newer, so only the pinning
    // can explain why the cached one is kept.
    auto pinned = Cache<Pinned>(R"({"object_id":"p1", "updated_on":1})");
    auto handler =
        Handle(R"({"hits":{"p1":{"object_type":"pinned", "updated_on":50}}, "order":["p1"]})");
    EXPECT_EQ(handler->GetHit("p1"), pinned);
}

TEST_F(ResponseObjectHandlerTest, FallbackServesRecordsTheCacheDropped) {
    auto handler = Handle(R"({"hits":{"b1":)" + B1 + R"(}, "order":["b1"]})");
    auto record = handler->GetHit("b1");
    m_cache.RemoveObject("b1");
    // The same record comes back although the cache has let go of it, because the handler holds
    // its own reference in the fallback.
    EXPECT_EQ(handler->GetHit("b1"), record);
    // Searches by class only look at what the cache holds.
    auto helperHandler = Handle(R"({"hits":{}, "order":[], "helper_objects":{"b2":)" + B2 + "}}");
    m_cache.RemoveObject("b2");
    EXPECT_NE(helperHandler->GetHelperObject("b2"), nullptr);
    EXPECT_EQ(helperHandler->GetHelperObject<Bank>(), nullptr);
    EXPECT_TRUE(helperHandler->GetHelperObjects<Bank>().empty());
}

// The helpers are listed as c1, g1, b1. The search for Bank also accepts the derived GoldBank,
// which is why it finds two.
TEST_F(ResponseObjectHandlerTest, ClassSearchesOverHelpers) {
    auto handler = Handle(R"({"hits":{}, "order":[], "helper_objects":{
        "c1":)" + C1 + R"(,
        "g1":{"object_type":"gold_bank", "object_id":"g1", "gold":3},
        "b1":)" + B1 + "}}");
    const auto banks = handler->GetHelperObjects<Bank>();
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<GoldBank>(banks[0]), nullptr);  // id order: g1, b1
    EXPECT_EQ(handler->GetHelperObject<Bank>(), banks[0]);

    // The dictionary compares the exact class, unlike the list above, so g1 is missing when Bank
    // is asked for and appears only under GoldBank.
    const auto exact = handler->GetHelperObjectsDictionary<Bank>();
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact.begin()->first, "b1");
    EXPECT_EQ(handler->GetHelperObjectsDictionary<GoldBank>().size(), 1u);
}

TEST_F(ResponseObjectHandlerTest, GettersPopulateDeferredRecords) {
    auto deferred = std::make_shared<Bank>();
    // Passing false puts off filling the fields. The check of IsPopulated has to come before
    // GetHit, since the getter is what populates the record.
    deferred->ParseResponse(Decode(BankRecord("b9", 1, 7)), false);
    m_cache.SetObject("b9", deferred);
    // The fourth argument sets the creation time directly, so the 42 read back below does not come
    // from the cache clock.
    ResponseObjectHandler handler({deferred}, {}, m_cache, 42);
    EXPECT_FALSE(deferred->IsPopulated());
    EXPECT_EQ(handler.GetHit<Bank>("b9")->balances.at("coins"), 7);
    EXPECT_EQ(handler.GetCreationTime(), 42);
}

// ---- results from the cache, merging and pruning

TEST_F(ResponseObjectHandlerTest, ResultFromCachedRecords) {
    auto bank = Cache<Bank>(B1);
    auto currency = Cache<Currency>(C1);
    // With no creation time given, the handler takes the server time of the cache: clock 1000 plus
    // offset 500 gives 1500. The offset must be set before the handler is built.
    m_cache.SetServerTimeOffset(500);
    ResponseObjectHandler handler({bank}, {currency}, m_cache);
    EXPECT_EQ(handler.GetCreationTime(), 1500);
    EXPECT_EQ(handler.GetOrder(), std::vector<std::string>{"b1"});
    EXPECT_EQ(handler.GetHit("b1"), bank);
    EXPECT_EQ(handler.GetHelperObject<Currency>(), currency);
    EXPECT_EQ(ResponseObjectHandler({}, {}, m_cache).GetNumHits(), 0);
}

// Three gold currencies are cached and c2 is already a hit, so only c1 and c3 are new. They go in
// front of the existing order, the later cached c3 first, giving c3, c1, c2. c2 is not listed
// twice, and the silver c4 does not match.
TEST_F(ResponseObjectHandlerTest, SearchCacheAddsMatchesBeforeTheOrder) {
    Cache<Currency>(R"({"object_id":"c1", "code":"gold"})");
    Cache<Currency>(R"({"object_id":"c2", "code":"gold"})");
    Cache<Currency>(R"({"object_id":"c3", "code":"gold"})");
    Cache<Currency>(R"({"object_id":"c4", "code":"silver"})");
    Cache<Bank>(R"({"object_id":"b7"})");
    auto handler = Handle(R"({"hits":{"c2":{"object_type":"currency", "object_id":"c2",
                              "code":"gold"}}, "order":["c2"]})");

    CacheSearchCriteria hits = CacheSearchCriteria::For<Currency>();
    hits.fieldData["code"] = "gold";
    hits.includeInServerResponse = true;
    // Matches for these criteria become helpers, not hits, so b7 must be found as a helper and
    // leaves the order alone.
    const std::vector<CacheSearchCriteria> helpers = {CacheSearchCriteria::For<Bank>()};
    handler->SearchCache(&hits, helpers);

    EXPECT_EQ(handler->GetOrder(), (std::vector<std::string>{"c3", "c1", "c2"}));
    EXPECT_EQ(handler->GetNumHitIDs(), 3);
    EXPECT_NE(handler->GetHelperObject<Bank>("b7"), nullptr);

    handler->SearchCache(nullptr, helpers);  // no hit criteria: nothing happens
    EXPECT_EQ(handler->GetNumHits(), 3);
}

TEST_F(ResponseObjectHandlerTest, TemporaryDocumentThatLeftTheCacheIsDropped) {
    auto temporary = std::make_shared<Bank>();
    // A record set up through Initialise, not parsed from a reply, is the temporary one here. The
    // cached b1 serves as the contrast.
    temporary->Initialise("tmp");
    m_cache.SetObject("tmp", temporary);
    auto kept = Cache<Bank>(B1);
    ResponseObjectHandler handler({temporary, kept}, {}, m_cache);
    // Both records leave the cache, but dropping an id takes two conditions: the record is
    // temporary and the cache no longer holds it. b1 meets only the second.
    m_cache.RemoveObject("tmp");
    m_cache.RemoveObject("b1");  // not temporary: stays in the order
    handler.CheckForRemovedObjects();
    // Both ids stay in the hit set; the order loses only the temporary one.
    EXPECT_EQ(handler.GetOrder(), std::vector<std::string>{"b1"});
}

// An order position without a built record must not cancel out the removal of a temporary
// document: the order is replaced whenever an id is dropped.
TEST_F(ResponseObjectHandlerTest, UnbuiltPositionDoesNotKeepARemovedTemporaryDocument) {
    auto handler = Handle(R"({"hits":{"t1":)" + BankRecord("t1", 1, 1) +
                          R"(, "u1":{"object_type":"unregistered"}, "b1":)" + B1 +
                          R"(}, "order":["t1", "u1", "b1"]})");
    ASSERT_EQ(handler->GetNumHitIDs(), 2);  // t1 and b1; u1 holds a place only
    // Marked by hand, since records parsed from a reply are not temporary here. The mark sits on
    // the record itself, so it outlives the removal from the cache.
    handler->GetHit("t1")->isTempObject = true;
    m_cache.RemoveObject("t1");
    handler->CheckForRemovedObjects();
    // Three places minus t1 leaves two, which equals the two hit ids counted above. Comparing
    // those two numbers would show no difference, so the drop has to be noticed in another way.
    EXPECT_EQ(handler->GetOrder(), (std::vector<std::string>{"u1", "b1"}));
    EXPECT_EQ(handler->GetHitFromIndex(0), nullptr);
    EXPECT_EQ(handler->GetHitFromIndex(1), handler->GetHit("b1"));
}

TEST_F(ResponseObjectHandlerTest, OrderIdsWithoutAFallbackEntryAreKept) {
    auto temporary = std::make_shared<Bank>();
    temporary->Initialise("tmp");
    // Has to be in the cache before LoadFromHashtable, because the stored table carries only ids
    // and the records are looked up there.
    m_cache.SetObject("tmp", temporary);
    ResponseObjectHandler handler(m_cache);
    // "x" and "y" are in the order but were never hits, so they have no fallback entry.
    handler.LoadFromHashtable(Decode(R"({"creation_time":1, "order":["x", "tmp", "y"],
                                         "hit_ids":["tmp"], "helper_object_ids":[]})"));
    m_cache.RemoveObject("tmp");
    handler.CheckForRemovedObjects();
    EXPECT_EQ(handler.GetOrder(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(ResponseObjectHandlerTest, RemoveDeletedHits) {
    // The records carry no object_id of their own and take it from their key. A deleted_on of 0
    // counts as not deleted, just like a missing one, so only b2 goes, from both the order and the
    // hit set.
    auto handler = Handle(R"({"hits":{
        "b1":{"object_type":"bank", "deleted_on":0},
        "b2":{"object_type":"bank", "deleted_on":1700000000000},
        "b3":{"object_type":"bank"}}, "order":["b1", "b2", "b3"]})");
    handler->RemoveDeletedHits();
    EXPECT_EQ(handler->GetOrder(), (std::vector<std::string>{"b1", "b3"}));
    EXPECT_EQ(handler->GetNumHitIDs(), 2);
    EXPECT_EQ(handler->GetHit("b2"), nullptr);
}

TEST_F(ResponseObjectHandlerTest, RemoveDeletedHitsOverManyHitsAndRepeatedIds) {
    std::string hits;
    std::string order;
    std::vector<std::string> kept;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "b" + std::to_string(i);
        // Two of every three are deleted. Multiples of 3 from 0 to 999 stay, which makes 334 ids,
        // the first b0 and the last b999.
        const bool deleted = i % 3 != 0;
        hits += (i ? ", \"" : "\"") + id + R"(":{"object_type":"bank", "deleted_on":)" +
                (deleted ? "5" : "0") + "}";
        order += (i ? ", \"" : "\"") + id + "\"";
        if (!deleted) kept.push_back(id);
    }
    // Listed twice: both places go, or both stay.
    order += R"(, "b1", "b0")";
    // b1 is deleted and b0 is not, so of the two repeated entries only b0 remains. The order then
    // has 335 places for 334 distinct hit ids.
    kept.push_back("b0");
    auto handler = Handle(R"({"hits":{)" + hits + R"(}, "order":[)" + order + "]}");
    handler->RemoveDeletedHits();
    EXPECT_EQ(handler->GetOrder(), kept);
    EXPECT_EQ(handler->GetNumHitIDs(), 334);
    EXPECT_EQ(handler->GetHitObjectIDs().Ids().front(), "b0");
    EXPECT_EQ(handler->GetHitObjectIDs().Ids().back(), "b999");
}

// A restored answer's order need not follow its hit set: repeats, strangers and a shuffled
// order are each judged by their own record.
TEST_F(ResponseObjectHandlerTest, RemoveDeletedHitsWhenTheOrderStraysFromTheHitSet) {
    for (const auto& [id, deletedOn] :
         std::vector<std::pair<std::string, std::int64_t>>{{"b1", 0}, {"b2", 5}, {"b3", 0}}) {
        auto bank = std::make_shared<Bank>();
        bank->ParseResponse(Decode(R"({"object_type":"bank", "object_id":")" + id +
                                   R"(", "deleted_on":)" + std::to_string(deletedOn) + "}"),
                            true);
        m_cache.SetObject(id, bank);
    }
    ResponseObjectHandler handler(m_cache);
    // From b3, x, b2, b1, b2, b3 both places of b2 are dropped. x has no record to judge it by and
    // stays, b3 stays twice, and the hit set keeps its own sequence b1, b3.
    handler.LoadFromHashtable(Decode(R"({"creation_time":1,
        "order":["b3", "x", "b2", "b1", "b2", "b3"],
        "hit_ids":["b1", "b2", "b3"], "helper_object_ids":[]})"));
    handler.RemoveDeletedHits();
    EXPECT_EQ(handler.GetOrder(), (std::vector<std::string>{"b3", "x", "b1", "b3"}));
    EXPECT_EQ(handler.GetHitObjectIDs().Ids(), (std::vector<std::string>{"b1", "b3"}));
}

TEST_F(ResponseObjectHandlerTest, DiskAndImportanceFlagsReachTheCacheItems) {
    auto handler = Handle(R"({"hits":{"b1":)" + B1 + R"(}, "order":["b1"],
                              "helper_objects":{"c1":)" +
                          C1 + "}}");
    // Asking for the result to be written to disk also marks the cache items of its hits and
    // helpers as important, as the two checks below show. SetImportant(false) takes that mark off
    // again.
    handler->SetWriteToDisk(true);
    EXPECT_TRUE(handler->ShouldWriteToDisk());
    EXPECT_TRUE(m_cache.GetObject("b1")->isImportant);
    EXPECT_TRUE(m_cache.GetObject("c1")->isImportant);
    handler->SetImportant(false);
    EXPECT_FALSE(handler->IsImportant());
    EXPECT_FALSE(m_cache.GetObject("b1")->isImportant);

    m_cache.RemoveObject("b1");
    handler->StuffCache();  // records of the result go back in, marked for disk
    ASSERT_NE(m_cache.GetObject("b1"), nullptr);
    EXPECT_TRUE(m_cache.GetObject("b1")->objectData->ShouldWriteToDisk());
}

// ---- stored forms

TEST_F(ResponseObjectHandlerTest, LegacyTableRoundTrip) {
    // The hit "u" has an unregistered type, so it holds a place in the order without being in the
    // hit set. The round trip has to keep that difference: two places, one hit id.
    auto handler = Handle(R"({"hits":{"b1":)" + B1 + R"(, "u":{"object_type":"x"}},
        "order":["b1", "u"], "helper_objects":{"c1":)" +
                          C1 + R"(}, "creation_key":"ck"})");
    const JsonTable stored = handler->GenerateHashTable();
    // The stored table refers to records by id, so the records themselves must reach the disk too
    // for the result to be restored later.
    EXPECT_TRUE(m_cache.GetObject("b1")->objectData->ShouldWriteToDisk());

    // Uses the same cache, where b1 and c1 still are, so the ids in the table can be turned back
    // into records.
    ResponseObjectHandler restored(m_cache);
    restored.LoadFromHashtable(stored);
    EXPECT_EQ(restored.GetCreationTime(), 1000);
    EXPECT_EQ(restored.GetCreationKey(), "ck");
    EXPECT_EQ(restored.GetOrder(), handler->GetOrder());
    EXPECT_EQ(restored.GetNumHitIDs(), 1);
    EXPECT_NE(restored.GetHit("b1"), nullptr);
    EXPECT_NE(restored.GetHelperObject("c1"), nullptr);
    EXPECT_NE(restored.ToString().find("\tcreation key: ck"), std::string::npos);
}

TEST_F(ResponseObjectHandlerTest, SerializeHooksRebuildTheSetsAgainstANewCache) {
    auto handler = Handle(R"({"hits":{"b1":)" + B1 + R"(}, "order":["b1"],
                              "helper_objects":{"c1":)" +
                          C1 + "}}");
    // Fills the plain id lists that get serialised. They exist only between this call and
    // HandlePostDeserialize, which rebuilds the sets from them and clears them.
    handler->PrepareForSerialize();
    EXPECT_EQ(handler->SerializableHitObjectIDs(), std::vector<std::string>{"b1"});

    ServerCache other{[] { return std::int64_t{0}; }};
    // Only b1 is carried over, so the handler can be seen to resolve ids against the new cache: b1
    // is found and c1 is not.
    other.SetObject("b1", m_cache.GetObject("b1")->objectData);
    handler->HandlePostDeserialize(other);
    EXPECT_FALSE(handler->SerializableHitObjectIDs().has_value());
    EXPECT_NE(handler->GetHit("b1"), nullptr);
    EXPECT_EQ(handler->GetHelperObject("c1"), nullptr);  // the new cache does not hold it
    EXPECT_EQ(handler->GetNumHitIDs(), 1);
}

// ---- search criteria

TEST_F(ResponseObjectHandlerTest, SearchCriteriaMatching) {
    Bank bank;
    bank.ParseResponse(Decode(R"({"object_id":"b1", "object_type":"bank"})"), true);
    // Left unparsed on purpose, so that its object_id stays null for the checks on null values
    // below.
    GoldBank gold;
    Currency currency;
    currency.ParseResponse(Decode(R"({"code":"gold"})"), true);

    // Criteria for a class accept derived classes as well, so GoldBank matches Bank. Criteria made
    // without a class match nothing.
    CacheSearchCriteria banks = CacheSearchCriteria::For<Bank>();
    EXPECT_TRUE(banks.Matches(bank));
    EXPECT_TRUE(banks.Matches(gold));
    EXPECT_FALSE(banks.Matches(currency));
    EXPECT_FALSE(CacheSearchCriteria().Matches(bank));

    banks.fieldData["object_id"] = "b1";
    EXPECT_TRUE(banks.Matches(bank));
    EXPECT_FALSE(banks.Matches(gold));  // its object_id is null
    // An empty optional asks for a field that is null, which turns the two results around: the
    // bank with id b1 fails and the unparsed gold bank passes.
    banks.fieldData["object_id"] = std::nullopt;
    EXPECT_FALSE(banks.Matches(bank));
    EXPECT_TRUE(banks.Matches(gold));
    // Assigning the whole map also drops the object_id condition, so the outcome rests on
    // updated_on alone.
    banks.fieldData = {{"updated_on", "0"}};  // a number never matches a text
    EXPECT_FALSE(banks.Matches(bank));
}

}  // namespace
}  // namespace ServerTest
