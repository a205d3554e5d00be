// The backend cache in memory: records, stored answers, answering requests from the cache,
// clearing.

#include "tests/server/CacheTestSupport.h"

#include "server/CacheSearchCriteria.h"

#include <gtest/gtest.h>

namespace ServerTest {
namespace {

using ZBServer::CacheSearchCriteria;

// A record that needs others in the cache to be handed out.
struct Holder : ServerRecord<Holder, ServerObjectDocument> {
    // The base call declares the shared document keys, such as object_id and updated_on, before
    // the record's own key; the cache tests rely on both for the id and the update time.
    static void AddMappings(KeyMapBuilder<Holder>& map) {
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("needs", &Holder::needs);
    }
    // Populate comes first because a record stored unparsed has not read "needs" yet and would
    // report no dependencies. Without that key in its JSON the result stays empty.
    std::optional<std::vector<std::string>> GetCacheDependecies() override {
        Populate();
        return needs;
    }
    std::optional<std::vector<std::string>> needs;
};

class ServerCacheTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        // Holder lives in this file's unnamed namespace, so the shared fixture cannot register it
        // for these tests.
        ZBServer::ServerObjectFactory::RegisterType<Holder>("holder");
    }

    // Parses the text in full and stores the record under its own object_id, which the text must
    // therefore contain: the optional id is dereferenced unchecked. The returned record is the one
    // just made, not necessarily the one the cache holds afterwards, because a record that is not
    // newer does not replace the stored one.
    template <class T>
    std::shared_ptr<T> Put(const std::string& text) {
        auto record = std::make_shared<T>();
        record->ParseResponse(DecodeTable(text), true);
        m_cache.SetObject(*record->objectID, record);
        return record;
    }
};

TEST_F(ServerCacheTest, RecordStoredAgainNotNewerKeepsTheOldOneButRestartsItsAge) {
    auto first = Put<Bank>(BankJson("b1", 100, 1));
    m_cache.SetCacheItemImportant("b1", true);
    // Moving the clock makes the stored record older than the 1000 allowed, so the lookup with a
    // timeout finds nothing although the record is still there.
    m_now = 5000;
    EXPECT_EQ(m_cache.GetObjectWithinTimeout("b1", 1000), nullptr);
    // The times are equal at 100, so the first object stays, but its age now counts from 5000 and
    // the same timeout check passes. A refresh that brings nothing new thus still counts as a
    // refresh.
    Put<Bank>(BankJson("b1", 100, 2));  // same update time
    EXPECT_EQ(m_cache.GetObject("b1")->objectData, first);
    EXPECT_NE(m_cache.GetObjectWithinTimeout("b1", 1000), nullptr);

    // 101 is later than 100, so this time the stored object itself is exchanged.
    auto newer = Put<Bank>(BankJson("b1", 101, 3));
    EXPECT_EQ(m_cache.GetObject("b1")->objectData, newer);
    EXPECT_TRUE(m_cache.GetObject("b1")->isImportant);  // the replacement takes the importance
}

// Lookups go by hash while searches walk the records in id order: every way out of the cache
// has to leave both agreeing, and a record stored again must be found again.
TEST_F(ServerCacheTest, RecordsRemovedThenStoredAgainAreFoundAndSearchedInIdOrder) {
    // One way for a record to leave the cache, with the ids a search must give once b2 has been
    // stored again.
    struct Path {
        const char* name;
        void (*remove)(ZBServer::ServerCache&);
        std::vector<std::string> searched;  // after b2 is stored again
    };
    // The expected ids differ by what each path leaves behind: RemoveObject takes b2 alone, Clear
    // spares b1 and b3 because they are marked important, and NukeLocalCache drops important
    // records too, leaving just the b2 stored afterwards.
    const Path paths[] = {
        {"RemoveObject",
         [](ZBServer::ServerCache& cache) { cache.RemoveObject("b2"); },
         {"b1", "b2", "b3"}},
        {"Clear", [](ZBServer::ServerCache& cache) { cache.Clear(); }, {"b1", "b2", "b3"}},
        {"NukeLocalCache", [](ZBServer::ServerCache& cache) { cache.NukeLocalCache(); }, {"b2"}},
    };
    // Keeps the order in which the search returns the matches, so comparing the result checks the
    // order as well as the content.
    auto ids = [&] {
        std::vector<std::string> found;
        for (const auto& match : m_cache.SearchCache(CacheSearchCriteria::For<Bank>()))
            found.push_back(*match->objectID);
        return found;
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // The three paths share one fixture, so whatever the previous round left has to go first.
        m_cache.NukeLocalCache();
        // Stored out of id order on purpose: a search that returned insertion order would give b3
        // first and fail.
        for (const char* id : {"b3", "b1", "b2"})
            Put<Bank>(BankJson(id, 1, 1));
        // b2 stays unimportant, otherwise Clear would keep it and the checks below would fail for
        // that path.
        m_cache.SetCacheItemImportant("b1", true);
        m_cache.SetCacheItemImportant("b3", true);

        path.remove(m_cache);
        EXPECT_EQ(m_cache.GetObject("b2"), nullptr);
        // A second removal reports false, which shows that the first one left no entry behind for
        // the lookup.
        EXPECT_EQ(m_cache.RemoveObject("b2"), false);

        // The update time is 1, the same as that of the removed b2. If a trace of the old record
        // remained, this one would count as not newer and the old object would be kept, so the
        // comparison with "again" would fail.
        auto again = Put<Bank>(BankJson("b2", 1, 9));
        ASSERT_NE(m_cache.GetObject("b2"), nullptr);
        EXPECT_EQ(m_cache.GetObject("b2")->objectData, again);
        EXPECT_EQ(ids(), path.searched);
        // The size must agree with the search, so no entry may be counted that a search cannot
        // reach.
        EXPECT_EQ(m_cache.Size(), path.searched.size());
    }
}

TEST_F(ServerCacheTest, ObjectFromCacheIsPopulatedAndTyped) {
    auto deferred = std::make_shared<Bank>();
    // Passing false defers the parse: the id is known, but the balances stay unread until
    // something populates the record.
    deferred->ParseResponse(DecodeTable(BankJson("b1", 1, 7)), false);
    m_cache.SetObject("b1", deferred);
    EXPECT_FALSE(deferred->IsPopulated());
    // The typed lookup populates the record it finds, which is why the 7 coins can be read from
    // the original pointer on the next line. Asking for another class gives null instead of a
    // wrongly typed record.
    ASSERT_NE(m_cache.GetObjectFromCache<Bank>("b1"), nullptr);
    EXPECT_EQ(deferred->balances.at("coins"), 7);
    EXPECT_EQ(m_cache.GetObjectFromCache<Currency>("b1"), nullptr);
    EXPECT_EQ(m_cache.GetObjectFromCache("missing"), nullptr);
    // Removal by record goes through the record's own id, so no key is passed.
    EXPECT_TRUE(m_cache.RemoveServerObject(*deferred));
    EXPECT_EQ(m_cache.GetObject("b1"), nullptr);
}

TEST_F(ServerCacheTest, CreateServerObjectStoresATemporaryDocument) {
    m_now = 1234;
    auto bank = m_cache.CreateServerObject<Bank>();
    ASSERT_TRUE(bank->objectID);
    EXPECT_TRUE(bank->isTempObject);
    EXPECT_EQ(bank->objectType, "bank");
    // The temporary id ends with the clock's value.
    EXPECT_TRUE(bank->objectID->ends_with("1234"));
    EXPECT_EQ(m_cache.GetObject(*bank->objectID)->objectData, bank);
    // The clock has not moved since the first call, so the time alone cannot make the id unique;
    // the rest of it has to differ.
    EXPECT_NE(*m_cache.CreateServerObject<Bank>()->objectID, *bank->objectID);
}

// ---- answering a request from the cache

TEST_F(ServerCacheTest, AnswerByRecordIdsNeedsEveryRecordAndDependency) {
    // h1 depends on two currencies, of which just c1 is stored at first.
    Put<Holder>(Record("holder", "h1", R"("updated_on":300, "needs":["c1", "c2"])"));
    Put<Currency>(Record("currency", "c1", R"("updated_on":200)"));
    // The expected creation times below are plain update times such as 200, so this offset must
    // not be added to them.
    m_queue.offset = 50;
    Request request;
    request.cacheObjectIDs = {"h1"};
    EXPECT_EQ(m_cache.GetCachedObjectHandler("k", request), nullptr);  // c2 missing

    // With the requirement lifted, a dependency that is not in the cache is skipped: c1 becomes a
    // helper and c2 is left out.
    request.requireCacheDependencies = false;
    auto answer = m_cache.GetCachedObjectHandler("k", request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetOrder(), std::vector<std::string>{"h1"});
    EXPECT_EQ(answer->GetHelperObjectIDs().Ids(), std::vector<std::string>{"c1"});
    EXPECT_EQ(answer->GetCreationTime(), 200);  // the oldest update among them
    // An answer built from records is also stored under its key.
    EXPECT_EQ(m_cache.GetRequest("k"), answer);

    // c2 is newer than the other two, so the creation time stays at 200, the smallest of 300, 200
    // and 9000.
    Put<Currency>(Record("currency", "c2", R"("updated_on":9000)"));
    request.requireCacheDependencies = true;
    // The key "k" already has a stored answer with c1 as its one helper. Two helpers now show that
    // this answer is not handed out unchanged, while the hit count of 1 shows that dependencies
    // are not counted as hits.
    answer = m_cache.GetCachedObjectHandler("k", request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetNumHitIDs(), 1);
    EXPECT_EQ(answer->GetHelperObjectIDs().Size(), 2u);
    EXPECT_EQ(answer->GetCreationTime(), 200);

    // One requested id without a record makes the whole answer fail, even though h1 is there. The
    // new key rules out the answer stored under "k".
    request.cacheObjectIDs = {"h1", "missing"};
    EXPECT_EQ(m_cache.GetCachedObjectHandler("other", request), nullptr);
}

TEST_F(ServerCacheTest, AnswerByKeyIsRefreshedFromTheCache) {
    auto stored =
        Answer(m_cache, "k", R"({"hits":{"b1":)" + BankJson("b1", 1, 1) + R"(}, "order":["b1"]})");
    // Time 2 beats the 1 in the stored answer, so b1 is replaced; it is then removed and stored
    // again, so that the answer has to find it through a new cache entry.
    auto newer = Put<Bank>(BankJson("b1", 2, 2));
    m_cache.RemoveObject("b1");
    m_cache.SetObject("b1", newer);
    auto answer = m_cache.GetCachedObjectHandler("k", Request());
    // The same answer object comes back, but the record it holds as a fallback has been exchanged
    // for the newer one.
    EXPECT_EQ(answer, stored);
    EXPECT_EQ(answer->GetCacheFallbackObject("b1"), newer);
    // An empty request gives neither ids nor a search, so without a stored answer there is nothing
    // to build from.
    EXPECT_EQ(m_cache.GetCachedObjectHandler("unknown", Request()), nullptr);
}

TEST_F(ServerCacheTest, AnswerByHitSearchWithHelpers) {
    Put<Currency>(Record("currency", "c1", R"("updated_on":700, "code":"gold")"));
    Put<Currency>(Record("currency", "c2", R"("updated_on":800, "code":"gems")"));
    Put<Bank>(BankJson("b1", 600, 1));
    // The clock is later than all three updates, so the 600 expected below must come from a record
    // and not from the time of asking.
    m_now = 1000;
    Request request;
    request.hitCacheSearch = CacheSearchCriteria::For<Currency>();
    request.hitCacheSearch->fieldData["code"] = "gold";
    request.helperCacheSearch = {CacheSearchCriteria::For<Bank>()};
    auto answer = m_cache.GetCachedObjectHandler("k", request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetOrder(), std::vector<std::string>{"c1"});
    EXPECT_EQ(answer->GetHelperObjectIDs().Ids(), std::vector<std::string>{"b1"});
    // Helpers count towards the age: b1 at 600 is older than the hit c1 at 700.
    EXPECT_EQ(answer->GetCreationTime(), 600);
    EXPECT_EQ(m_cache.GetRequest("k"), answer);

    // Without a hit there is no answer, although the helper search would still match b1. The key
    // k2 avoids the answer already stored under "k".
    request.hitCacheSearch->fieldData["code"] = "none";
    EXPECT_EQ(m_cache.GetCachedObjectHandler("k2", request), nullptr);
}

TEST_F(ServerCacheTest, StoredAnswerMergesMatchesOnlyWhenAsked) {
    Answer(m_cache, "k",
           R"({"hits":{"c1":)" + Record("currency", "c1", R"("code":"gold")") +
               R"(}, "order":["c1"]})");
    Put<Currency>(Record("currency", "c2", R"("code":"gold")"));
    Request request;
    // includeInServerResponse is left at its default here, so c2 matches the search but stays out
    // of the stored answer.
    request.hitCacheSearch = CacheSearchCriteria::For<Currency>();
    auto answer = m_cache.GetCachedObjectHandler("k", request);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetOrder(), std::vector<std::string>{"c1"});

    request.hitCacheSearch->includeInServerResponse = true;
    answer = m_cache.GetCachedObjectHandler("k", request);
    // The added match goes in front of the stored order. c1 matches the search as well, yet it is
    // listed once.
    EXPECT_EQ(answer->GetOrder(), (std::vector<std::string>{"c2", "c1"}));
}

TEST_F(ServerCacheTest, ReplyAnswerForDiskCachingMarksItsRecordsImportant) {
    Request request;
    auto plain = m_cache.CreateObjectHandler(
        DecodeTable(R"({"hits":{"b1":)" + BankJson("b1", 1, 1) + R"(}, "order":["b1"]})"), "k1",
        request, std::string("dep"));
    EXPECT_FALSE(plain->ShouldWriteToDisk());
    EXPECT_FALSE(m_cache.GetObject("b1")->isImportant);
    EXPECT_EQ(plain->DeletedDependantObjectID(), "dep");
    EXPECT_EQ(m_cache.GetRequest("k1"), plain);

    // The same request is used again with this flag on. Importance matters because it is what lets
    // a record outlast Clear.
    request.cacheToDisk = true;
    auto disk = m_cache.CreateObjectHandler(
        DecodeTable(R"({"hits":{"b2":)" + BankJson("b2", 1, 1) + R"(}, "order":["b2"]})"), "k2",
        request);
    EXPECT_TRUE(disk->ShouldWriteToDisk());
    EXPECT_TRUE(m_cache.GetObject("b2")->isImportant);
}

TEST_F(ServerCacheTest, ClearKeepsImportantAndTiedRecordsAndTheirAnswers) {
    Answer(m_cache, "disk", R"({"hits":{"b1":)" + BankJson("b1", 1, 1) + R"(}, "order":["b1"]})");
    // Holding the pointer keeps this answer alive after the cache drops it, which the last check
    // needs.
    auto plain = m_cache.CreateObjectHandler(
        DecodeTable(R"({"hits":{"b2":)" + BankJson("b2", 1, 1) + R"(}, "order":["b2"]})"), "plain",
        Request());
    auto important = m_cache.CreateObjectHandler(
        DecodeTable(R"({"hits":{"b3":)" + BankJson("b3", 1, 1) + R"(}, "order":["b3"]})"),
        "important", Request());
    // Importance is set on the answer after its record was cached, and it must still carry over to
    // b3 when the cache is cleared.
    important->SetImportant(true);
    // This answer has no hits and is neither important nor cached to disk; the queue entry below
    // is what ties it.
    m_cache.CreateObjectHandler(DecodeTable(R"({"hits":{}, "order":[]})"), "tied", Request());
    // b4 belongs to no answer and is not important, so Clear drops it.
    Put<Bank>(BankJson("b4", 1, 1));
    Bank dependant;
    // The entry has the same key as the answer and names a dependant record, and that pair keeps
    // the answer. The queue stores just a pointer, so the dependant has to outlive the Clear call.
    m_queue.entries.push_back({"tied", Request(), QueueStatus::IN_PROGRESS, &dependant});

    m_cache.Clear();
    EXPECT_NE(m_cache.GetObject("b1"), nullptr);
    EXPECT_EQ(m_cache.GetObject("b2"), nullptr);
    EXPECT_NE(m_cache.GetObject("b3"), nullptr);
    EXPECT_EQ(m_cache.GetObject("b4"), nullptr);
    EXPECT_NE(m_cache.GetRequest("disk"), nullptr);
    EXPECT_EQ(m_cache.GetRequest("plain"), nullptr);
    EXPECT_NE(m_cache.GetRequest("important"), nullptr);
    EXPECT_NE(m_cache.GetRequest("tied"), nullptr);
    // The dropped answer still hands out its record through its fallback.
    EXPECT_NE(plain->GetHit("b2"), nullptr);
}

// ---- what a write takes

struct SavedCase {
    QueueStatus status;
    bool retryFromDisk;
    // Whether the snapshot should hold the request.
    bool saved;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of SavedCase.
void PrintTo(const SavedCase& c, std::ostream* out) {
    *out << "status " << static_cast<int>(c.status) << (c.retryFromDisk ? " retry" : " once");
}

// Each case gets its own fixture, so the queue holds one entry and the snapshot can hold at most
// one request.
class SavedRequests : public CacheFixture, public ::testing::WithParamInterface<SavedCase> {};

// Saved only while undelivered: an answered request must not be sent again after a restart.
TEST_P(SavedRequests, OnlyUndeliveredRequestsMarkedForRetryAreSaved) {
    const SavedCase& c = GetParam();
    Request request;
    request.method = "PUT";
    request.endpoint = "gdpr";
    request.retryRequestFromDisk = c.retryFromDisk;
    m_queue.entries.push_back({"k", request, c.status});
    const CacheSerializer snapshot = m_cache.BuildSnapshot();
    // An assertion, not an expectation, because the lines below index the first element.
    ASSERT_EQ(snapshot.localCache.size(), c.saved ? 1u : 0u);
    if (c.saved) {
        // Saved requests are named by a counter from 0, not by their request key "k".
        EXPECT_EQ(snapshot.localCache[0].first, "saved_request_0");
        EXPECT_EQ(snapshot.localCache[0].second.endpoint, "gdpr");
    }
}

// The four statuses of a request still under way are saved and the four final ones are not. The
// last case repeats NEW_REQUEST without the retry mark, to show that the status alone is not
// enough.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SavedRequests,
    ::testing::Values(
        SavedCase{.status = QueueStatus::NEW_REQUEST, .retryFromDisk = true, .saved = true},
        SavedCase{.status = QueueStatus::IN_PROGRESS, .retryFromDisk = true, .saved = true},
        SavedCase{.status = QueueStatus::REPEAT, .retryFromDisk = true, .saved = true},
        SavedCase{.status = QueueStatus::REFRESH, .retryFromDisk = true, .saved = true},
        SavedCase{.status = QueueStatus::FINISHED, .retryFromDisk = true, .saved = false},
        SavedCase{.status = QueueStatus::ERROR, .retryFromDisk = true, .saved = false},
        SavedCase{.status = QueueStatus::TIMEOUT, .retryFromDisk = true, .saved = false},
        SavedCase{.status = QueueStatus::CANCELED, .retryFromDisk = true, .saved = false},
        SavedCase{.status = QueueStatus::NEW_REQUEST, .retryFromDisk = false, .saved = false}));

TEST_F(ServerCacheTest, SnapshotTakesDiskRecordsOfRegisteredTypesAndDiskAnswers) {
    // A class that is deliberately never registered with the factory.
    struct Unregistered : ServerRecord<Unregistered, ServerObjectDocument> {
        static void AddMappings(KeyMapBuilder<Unregistered>& map) {
            ServerObjectDocument::AddMappings(map);
        }
    };
    auto disk = Answer(m_cache, "disk",
                       R"({"hits":{"b1":)" + BankJson("b1", 1, 1) + R"(}, "order":["b1"]})");
    // Neither this answer nor its record b2 is meant for disk, so both must be absent from the
    // snapshot.
    m_cache.CreateObjectHandler(
        DecodeTable(R"({"hits":{"b2":)" + BankJson("b2", 1, 1) + R"(}, "order":["b2"]})"), "memory",
        Request());
    auto stranger = std::make_shared<Unregistered>();
    // Marked for disk like any record to be saved, so its unregistered type is the one thing that
    // keeps x1 out.
    stranger->SetWriteToDisk();
    m_cache.SetObject("x1", stranger);
    // A disk answer's record that left the memory cache goes back in and is written.
    m_cache.RemoveObject("b1");

    const CacheSerializer snapshot = m_cache.BuildSnapshot();
    ASSERT_EQ(snapshot.cacheRequests.size(), 1u);
    EXPECT_EQ(snapshot.cacheRequests[0].first, "disk");
    // The answer itself lists ids; the records are written separately, among the cache objects.
    EXPECT_EQ(disk->SerializableHitObjectIDs(), std::vector<std::string>{"b1"});
    ASSERT_EQ(snapshot.cacheObjects.size(), 1u);
    EXPECT_EQ(snapshot.cacheObjects[0].first, "b1");
}

}  // namespace
}  // namespace ServerTest
