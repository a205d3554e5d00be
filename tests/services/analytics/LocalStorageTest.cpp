/*
 * Exercises the SQLite-backed store of analytics records, first directly and then through a
 * running AnalyticsManager. Records wait in the store until they are cut into batches, whose
 * bodies are stored as well, and the answer to an upload decides whether a batch is deleted,
 * retried, set aside or left for the next start. Many tests close and reopen the store, or
 * relaunch the manager, over the same folder to show what survives a restart. The numbered or
 * named records let a test see which ones were kept and in what order.
 */
#include "AnalyticsTestSupport.h"

#include "core/Analytics/AdSchema.h"
#include "core/SaveData/Buckets/BucketAnalytics.h"
#include "core/SaveData/Buckets/BucketAnalyticsProviderLocalStorage.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerCache.h"
#include "services/analytics/AnalyticProviderLocalStorage.h"
#include "services/analytics/AnalyticsExportLog.h"

#include <sqlite3.h>

#include <fstream>
#include <ostream>

namespace AnalyticsTest {
namespace {

using ZBAnalytics::Analytics::AdBannerSchema;
using ZBAnalytics::Analytics::AnalyticProviderLocalStorage;
using ZBAnalytics::Analytics::AnalyticsManager;

// Writes the JSON by hand so its size is predictable: about 40 bytes plus the padding. Record(7,
// 2) gives n 7, a pad of "xx" and a null player id, which is the form FillPlayerId replaces.
std::string Record(int i, std::size_t padding = 0) {
    return R"({"n":)" + std::to_string(i) + R"(, "pad":")" + std::string(padding, 'x') +
           R"(", "game_player_id":null})";
}

class LocalStorageTest : public AnalyticsFixture {
protected:
    // Lies in the test's own temporary folder, so reopening it within a test finds the same data.
    std::filesystem::path File() const { return m_dir.Path() / "store.sqlite"; }
};

// Offline for long: the newest MAX_RECORDS stay, the store stays under its byte bound, and one
// line gives how many went.
TEST_F(LocalStorageTest, BoundKeepsTheNewest) {
    AnalyticProviderLocalStorage store;
    ASSERT_TRUE(store.Initialise(File()));
    // Each record is about 544 bytes, so the 10000 that stay come to some 5.4 MB. That keeps the
    // byte bound out of play and leaves the record bound to decide.
    for (int i = 0; i < 12000; ++i)
        ASSERT_TRUE(store.AddRecord(Record(i, 500)));
    EXPECT_EQ(store.RecordCount(), 10000u);
    EXPECT_LT(store.ByteCount(), AnalyticProviderLocalStorage::MAX_BYTES);
    store.Close();
    EXPECT_EQ(LogLinesWith("dropped the 2000 oldest records"), 1u);
    // The broader search must also find one line only, so a store that logged a line for each
    // dropped record would fail here.
    EXPECT_EQ(LogLinesWith("dropped the"), 1u);

    ASSERT_TRUE(store.Initialise(File()));
    // 10000 records at 1000 a batch make 10 batches. Records 0 to 1999 were dropped, so the first
    // batch begins at 2000 and the last ends at 11999.
    const auto batches = store.CutBatches("p");
    ASSERT_EQ(batches.size(), 10u);
    EXPECT_EQ(Objects(batches.front().body).front()["n"], 2000);
    EXPECT_EQ(Objects(batches.back().body).back()["n"], 11999);
}

TEST_F(LocalStorageTest, ByteBoundDropsTheOldest) {
    AnalyticProviderLocalStorage store;
    ASSERT_TRUE(store.Initialise(File()));
    // 100 KB each: 80 fit in 8 MB... barely not, so 83 of 100 fit.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(store.AddRecord(Record(i, 100 * 1024)));
    EXPECT_LE(store.ByteCount(), AnalyticProviderLocalStorage::MAX_BYTES);
    // The lower limit allows for little more than one record of 100 KB, so dropping far more than
    // the bound requires would fail.
    EXPECT_GT(store.ByteCount(), AnalyticProviderLocalStorage::MAX_BYTES - 101 * 1024);
    const auto batches = store.CutBatches("");
    // Record 99 was added last; finding it at the end shows that the drops came from the old end.
    EXPECT_EQ(Objects(batches.back().body).back()["n"], 99);
}

// One run of CutBatches: how many records go in, how much padding each carries, and the record
// count expected in each batch, in order.
struct CutCase {
    const char* name;
    int records;
    std::size_t padding;
    std::vector<std::size_t> batchSizes;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one LocalStorageTest already has.
class CutTest : public LocalStorageTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutTest, Batches) {
    const CutCase& c = GetParam();
    AnalyticProviderLocalStorage store;
    ASSERT_TRUE(store.Initialise(File()));
    for (int i = 0; i < c.records; ++i)
        ASSERT_TRUE(store.AddRecord(Record(i, c.padding)));
    const auto batches = store.CutBatches("p");
    std::vector<std::size_t> sizes;
    // Runs on across batches, so a record lost, doubled or swapped where one batch ends and the
    // next begins shows up as a wrong n.
    int next = 0;
    for (const auto& batch : batches) {
        EXPECT_LE(batch.body.size(), AnalyticProviderLocalStorage::BATCH_MAX_BYTES);
        const auto objects = Objects(batch.body);
        sizes.push_back(objects.size());
        for (const auto& o : objects)
            EXPECT_EQ(o["n"], next++);
    }
    EXPECT_EQ(sizes, c.batchSizes);
    // The last, partly filled batch is cut as well, so nothing is left waiting.
    EXPECT_EQ(store.WaitingRecords(), 0u);
    // As stored: the same bodies after a restart.
    store.Close();
    ASSERT_TRUE(store.Initialise(File()));
    const auto stored = store.StoredBatches();
    // Asserted, not just expected, because the loop below indexes both lists by the same i.
    ASSERT_EQ(stored.size(), batches.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].body, batches[i].body);
}

const CutCase CUTS[] = {
    {"ThousandRecordsABatch", 2500, 0, {1000, 1000, 500}},
    {"TwoMegabytesABatch", 70, 60 * 1024, {34, 34, 2}},
    {"NothingWaitingNoBatch", 0, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Store, CutTest, ::testing::ValuesIn(CUTS),
                         [](const auto& info) { return std::string(info.param.name); });

struct FillCase {
    const char* name;
    std::string json;
    std::string playerId;
    std::string filled;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

// FillPlayerId is static and works on text alone, so these cases need no store and no fixture.
class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, PlayerId) {
    EXPECT_EQ(AnalyticProviderLocalStorage::FillPlayerId(GetParam().json, GetParam().playerId),
              GetParam().filled);
}

// The results are compared as text, so spacing and key order must survive. A null or empty id is
// replaced where it stands and an absent one is added at the end. The last case has the key's text
// inside another string, with escaped quotes, where a plain text search would wrongly match.
const FillCase FILLS[] = {
    {"NullIsFilled", R"({"a":1, "game_player_id":null})", "p1",
     R"({"a":1, "game_player_id":"p1"})"},
    {"EmptyIsFilled", R"({"game_player_id":"", "b":2})", "p1", R"({"game_player_id":"p1", "b":2})"},
    {"AbsentIsAdded", R"({"a":1})", "p1", R"({"a":1, "game_player_id":"p1"})"},
    {"AnIdStays", R"({"game_player_id":"p0"})", "p1", R"({"game_player_id":"p0"})"},
    {"NoIdNoChange", R"({"game_player_id":null})", "", R"({"game_player_id":null})"},
    {"TextThatLooksLikeItStays", R"({"t":"\"game_player_id\":null", "game_player_id":"p0"})", "p1",
     R"({"t":"\"game_player_id\":null", "game_player_id":"p0"})"},
};

INSTANTIATE_TEST_SUITE_P(Store, FillTest, ::testing::ValuesIn(FILLS),
                         [](const auto& info) { return std::string(info.param.name); });

// The older store's records come in once; its keys are cleared.
TEST_F(LocalStorageTest, OlderStoreIsTakenOnceThenCleared) {
    using Bucket = ZBCore::SaveData::BucketAnalyticsProviderLocalStorage;
    // The older layout is a count plus one JSON text for each index, "0" to "2". Entry 1 is not
    // JSON and must be skipped without stopping the import, so 3 entries give 2 records.
    m_facade.save.SetInt(Bucket::ITEM_COUNT, {}, 3);
    m_facade.save.SetString(Bucket::ITEM_JSON, "0", R"({"event_info_type":"old0"})");
    m_facade.save.SetString(Bucket::ITEM_JSON, "1", "not json");
    m_facade.save.SetString(Bucket::ITEM_JSON, "2", R"({"event_info_type":"old2"})");
    {
        // The inner scope destroys this store before the second one opens the same file.
        AnalyticProviderLocalStorage store;
        ASSERT_TRUE(store.Initialise(File()));
        EXPECT_EQ(store.WaitingRecords(), 2u);
    }
    EXPECT_EQ(m_facade.save.GetInt(Bucket::ITEM_COUNT), 0);
    EXPECT_EQ(m_facade.save.GetString(Bucket::ITEM_JSON, "0"), "");
    AnalyticProviderLocalStorage again;
    ASSERT_TRUE(again.Initialise(File()));
    // Still 2 and not 4: the second start finds the older keys cleared and adds nothing.
    EXPECT_EQ(again.WaitingRecords(), 2u);
}

TEST_F(LocalStorageTest, DamagedFileIsSetAsideAndANewOneStarts) {
    {
        // The scope closes the stream, so the bytes are on disk before the store opens the file.
        // They lack the header an SQLite database begins with.
        std::ofstream junk(File(), std::ios::binary);
        junk << std::string(8192, '\x5a');
    }
    AnalyticProviderLocalStorage store;
    ASSERT_TRUE(store.Initialise(File()));
    EXPECT_TRUE(store.AddRecord(Record(1)));
    // The unreadable file is moved to a new name, not deleted, while the fresh store already takes
    // records.
    EXPECT_TRUE(std::filesystem::exists(File().string() + ".damaged"));
    EXPECT_EQ(LogLinesWith("could not be read"), 1u);
}

// Batches refused for good leave the records and the batches in one step; the newest
// MAX_SET_ASIDE stay readable, the older go.
TEST_F(LocalStorageTest, SetAsideBatchesLeaveTheStoreAndOnlyTheNewestStay) {
    constexpr std::size_t KEPT = AnalyticProviderLocalStorage::MAX_SET_ASIDE;
    AnalyticProviderLocalStorage store;
    ASSERT_TRUE(store.Initialise(File()));
    std::vector<std::int64_t> ids;
    // Cutting after each record gives each its own batch and id. Two more than the limit are made,
    // so exactly two must go later.
    for (std::size_t i = 0; i < KEPT + 2; ++i) {
        ASSERT_TRUE(store.AddRecord(Record(static_cast<int>(i))));
        const auto batches = store.CutBatches("p");
        ASSERT_EQ(batches.size(), 1u);
        ids.push_back(batches[0].id);
    }
    ASSERT_TRUE(store.AddRecord(Record(99)));  // waits, in no batch
    // Set aside in the order they were cut, so the first two ids are the oldest when the limit is
    // passed.
    for (std::int64_t id : ids)
        ASSERT_TRUE(store.SetBatchAside(id, 400));
    EXPECT_EQ(store.SetAsideCount(), KEPT);
    // Only record 99 is left: a batch set aside takes its records out of the store with it.
    EXPECT_EQ(store.RecordCount(), 1u);
    EXPECT_EQ(store.WaitingRecords(), 1u);
    store.Close();
    ASSERT_TRUE(store.Initialise(File()));
    EXPECT_TRUE(store.StoredBatches().empty());
    EXPECT_EQ(store.SetAsideCount(), KEPT);
    sqlite3* db = nullptr;
    // The test reads the table through a second, read-only connection to learn which batches
    // remain, not just how many.
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* oldest = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT MIN(id), MIN(code) FROM set_aside", -1, &oldest, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(oldest), SQLITE_ROW);
    // The smallest id left is the third one cut, which shows that ids[0] and ids[1] were the two
    // removed.
    EXPECT_EQ(sqlite3_column_int64(oldest, 0), ids[2]);
    EXPECT_EQ(sqlite3_column_int(oldest, 1), 400);
    // The statement must be finalized first, as sqlite3_close refuses to close a connection that
    // still has one open.
    sqlite3_finalize(oldest);
    sqlite3_close(db);
}

// How an upload's answer decides a batch's fate: gone only on a receipt for its records; sent
// again in the run after what a retry can mend; set aside, never sent again, when the body
// itself is refused; otherwise kept for the next start.
enum class Fate { DELETED, SENT_AGAIN, NEXT_RUN, SET_ASIDE };

// One answer to an upload of a single record. The body is used only when there is no code; a code
// of -2 stands for an error that carries no code at all.
struct AnswerCase {
    const char* name;
    std::optional<int> code;  // none: a success status with `body`
    const char* body;
    Fate fate;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class AnswerTest : public AnalyticsFixture, public ::testing::WithParamInterface<AnswerCase> {
protected:
    // Answers the last request sent.
    void Answer(const AnswerCase& c) {
        if (!c.code) {
            // The cache and the response are locals, so they last only for the duration of the
            // finished callback.
            ZBServer::ServerCache cache;
            ZBServer::ResponseObjectHandler response(cache);
            response.SetRawText(c.body);
            Requests().back().finished(response);
        } else {
            JsonTable error;
            // For -2 the table stays empty. The test still expects "statusCode: -2" in the report,
            // which is what the callback gives for a missing code.
            if (*c.code != -2) error.Set("code", JsonValue(*c.code));
            Requests().back().error(error);
        }
    }
};

TEST_P(AnswerTest, Batch) {
    const AnswerCase& c = GetParam();
    // Marks the install event as already sent, so the banner event is the only record and the
    // counts below can be exact.
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    // With a count of 1 the first event goes up at once, without a flush.
    Firehose(m_settings, 1);
    AnalyticsManager& manager = Launch();
    manager.AddInstantEvent(std::make_shared<AdBannerSchema>("max"));
    ASSERT_EQ(Requests().size(), 1u);
    const std::string body = Requests()[0].request->requestData.argsString;
    // This reference belongs to the current manager and must not be used after Relaunch, which
    // destroys it.
    auto& firehose = *manager.Firehose();
    Answer(c);
    if (c.code) {
        EXPECT_EQ(LogLinesWith("EventErrorCallback"), 3u);  // the error and the reporter's two
        ASSERT_FALSE(Platform::CrashReporter::Entries().empty());
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix.
        EXPECT_EQ(Platform::CrashReporter::Entries().front().text.rfind(
                      "EventErrorCallback statusCode: " + std::to_string(*c.code), 0),
                  0u);
        EXPECT_TRUE(Platform::CrashReporter::Entries().back().exception);
    }
    // Not before the first back-off; then once, the same body.
    m_nowMs += 999;
    firehose.Tick();
    EXPECT_EQ(Requests().size(), 1u);
    // 999 + 1 makes exactly 1000 ms since the answer. A batch that can be retried goes up on this
    // tick; for the other fates the same tick must send nothing.
    m_nowMs += 1;
    firehose.Tick();
    switch (c.fate) {
        case Fate::SENT_AGAIN: {
            ASSERT_EQ(Requests().size(), 2u);
            EXPECT_EQ(Requests()[1].request->requestData.argsString, body);
            // The record stays stored while its batch is being retried, so a crash in between
            // would not lose it.
            EXPECT_EQ(firehose.LocalStorage().RecordCount(), 1u);
            // The second failure waits twice as long.
            Answer(c);
            // The second wait is 2000 ms, counted from the second answer: nothing at 1999, the
            // third request at 2000.
            m_nowMs += 1999;
            firehose.Tick();
            EXPECT_EQ(Requests().size(), 2u);
            m_nowMs += 1;
            firehose.Tick();
            EXPECT_EQ(Requests().size(), 3u);
            break;
        }
        case Fate::DELETED:
            EXPECT_EQ(Requests().size(), 1u);
            EXPECT_EQ(firehose.LocalStorage().RecordCount(), 0u);
            EXPECT_EQ(firehose.UnansweredBatches(), 0u);
            // A new start sends whatever batches are stored, so no further request means the batch
            // is really gone from disk.
            Relaunch();
            EXPECT_EQ(Requests().size(), 1u);
            break;
        case Fate::SET_ASIDE: {
            // An hour is far beyond the waits of one and two seconds seen for retries, so a retry
            // still pending would show.
            m_nowMs += 3600 * 1000;
            firehose.Tick();
            EXPECT_EQ(Requests().size(), 1u) << "sent again in the run";
            EXPECT_EQ(firehose.UnansweredBatches(), 0u);
            EXPECT_EQ(firehose.LocalStorage().RecordCount(), 0u);
            // The batch has moved, not vanished: its records have left the store but it is still
            // counted among those set aside.
            EXPECT_EQ(firehose.LocalStorage().SetAsideCount(), 1u);
            EXPECT_EQ(LogLinesWith("refused for good with " + std::to_string(*c.code)), 1u);
            // Not at the next start either, and what comes later is not held behind it.
            AnalyticsManager& again = Relaunch();
            EXPECT_EQ(Requests().size(), 1u);
            again.AddInstantEvent(std::make_shared<AdBannerSchema>("later"));
            // The count is 1, so the new event goes up at once, with a body of its own.
            ASSERT_EQ(Requests().size(), 2u);
            EXPECT_NE(Requests()[1].request->requestData.argsString, body);
            break;
        }
        case Fate::NEXT_RUN:
            m_nowMs += 3600 * 1000;
            firehose.Tick();
            EXPECT_EQ(Requests().size(), 1u) << "sent again in the run";
            // Unlike a batch set aside, this one keeps its record in the store, and that is what
            // lets the next start send it.
            EXPECT_EQ(firehose.LocalStorage().RecordCount(), 1u);
            EXPECT_EQ(LogLinesWith("kept for a later run"), 1u);
            Relaunch();
            // No event is added after the relaunch: the start itself sends the stored batch, byte
            // for byte the same.
            ASSERT_EQ(Requests().size(), 2u);
            EXPECT_EQ(Requests()[1].request->requestData.argsString, body);
            break;
    }
}

// One record was sent, so only the number 1 is a valid receipt; 2, or "1" as text, keeps the
// batch. Among the codes, no answer, timeouts, 429 and 503 are retried, and 400, 413 and 422 set
// the batch aside. The rest wait for the next run, even 202, which arrives here through the error
// callback.
const AnswerCase ANSWERS[] = {
    {"ReceiptDeletes", std::nullopt, R"({"received": 1})", Fate::DELETED},
    {"EmptySuccessIsKept", std::nullopt, "", Fate::NEXT_RUN},
    {"MalformedSuccessIsKept", std::nullopt, "<html>ok</html>", Fate::NEXT_RUN},
    {"SuccessWithoutReceiptIsKept", std::nullopt, "{}", Fate::NEXT_RUN},
    {"ReceiptForOtherRecordsIsKept", std::nullopt, R"({"received": 2})", Fate::NEXT_RUN},
    {"ReceiptAsTextIsKept", std::nullopt, R"({"received": "1"})", Fate::NEXT_RUN},
    {"NoAnswerIsSentAgain", 0, "", Fate::SENT_AGAIN},
    {"RequestTimeoutIsSentAgain", 408, "", Fate::SENT_AGAIN},
    {"TooManyRequestsIsSentAgain", 429, "", Fate::SENT_AGAIN},
    {"ServerErrorIsSentAgain", 503, "", Fate::SENT_AGAIN},
    {"DeadlineIsSentAgain", ZBServer::Server::REQUEST_TIMEOUT, "", Fate::SENT_AGAIN},
    {"RedirectIsKept", 302, "", Fate::NEXT_RUN},
    {"AcceptedIsKept", 202, "", Fate::NEXT_RUN},
    {"BadRequestIsSetAside", 400, "", Fate::SET_ASIDE},
    {"TooLargeIsSetAside", 413, "", Fate::SET_ASIDE},
    {"UnprocessableIsSetAside", 422, "", Fate::SET_ASIDE},
    {"ForbiddenIsKept", 403, "", Fate::NEXT_RUN},
    {"NotFoundIsKept", 404, "", Fate::NEXT_RUN},
    {"WrongEnvironmentIsKept", 421, "", Fate::NEXT_RUN},
    {"LockedIsKept", 423, "", Fate::NEXT_RUN},
    {"UpgradeRequiredIsKept", 426, "", Fate::NEXT_RUN},
    {"NoCodeIsKept", -2, "", Fate::NEXT_RUN},
};

INSTANTIATE_TEST_SUITE_P(Upload, AnswerTest, ::testing::ValuesIn(ANSWERS),
                         [](const auto& info) { return std::string(info.param.name); });

// Records made in the live environment still go after the client has left it; records made
// outside it are not kept, and the export log lists only what was kept.
TEST_F(LocalStorageTest, RecordsBelongToTheEnvironmentTheyWereMadeIn) {
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    const std::filesystem::path exported = m_dir.Path() / "exported.jsonl";
    // Opened before the launch, so it covers each record the manager keeps.
    ASSERT_TRUE(ZBAnalytics::Analytics::AnalyticsExportLog::Open(exported));
    Firehose(m_settings, 10);
    AnalyticsManager& manager = Launch();
    manager.AddInstantEvent(std::make_shared<AdBannerSchema>("live-1"));
    manager.AddInstantEvent(std::make_shared<AdBannerSchema>("live-2"));
    m_facade.server.live = false;  // a redirect moved the client to a test environment
    manager.AddInstantEvent(std::make_shared<AdBannerSchema>("test-1"));
    // Two kept records are below the count of 10, so only a flush sends them. The client has left
    // the live environment by now, yet they must still go.
    manager.FlushSession();
    // Closed before reading, so that the last lines are in the file.
    ZBAnalytics::Analytics::AnalyticsExportLog::Close();
    ASSERT_EQ(Requests().size(), 1u);
    std::vector<std::string> sent;
    for (const auto& o : Objects(Requests()[0].request->requestData.argsString))
        sent.push_back(o.value("app_ad_context", ""));
    EXPECT_EQ(sent, (std::vector<std::string>{"live-1", "live-2"}));
    std::vector<std::string> logged;
    // The export holds one JSON object a line, unlike the upload body, so it is parsed line by
    // line.
    std::ifstream in(exported);
    for (std::string line; std::getline(in, line);)
        logged.push_back(nlohmann::json::parse(line).value("app_ad_context", ""));
    EXPECT_EQ(logged, sent);
}

// Batches a run left go first at the next start, as stored.
TEST_F(LocalStorageTest, LeftBatchesGoFirstAtStart) {
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    // With a count of 2, "a" and "b" fill a batch and go up, while "c" stays behind as a waiting
    // record.
    Firehose(m_settings, 2);
    AnalyticsManager& first = Launch();
    first.AddInstantEvent(std::make_shared<AdBannerSchema>("a"));
    first.AddInstantEvent(std::make_shared<AdBannerSchema>("b"));
    first.AddInstantEvent(std::make_shared<AdBannerSchema>("c"));  // waits, in the store
    ASSERT_EQ(Requests().size(), 1u);
    const std::string sent = Requests()[0].request->requestData.argsString;
    // Clearing the queue without answering imitates a run that ended before any answer came; the
    // body was copied above because it goes too.
    Requests().clear();
    AnalyticsManager& second = Relaunch();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].request->requestData.argsString, sent);
    // "c" was not added to the old batch, whose body must stay as stored; it is counted as waiting
    // again.
    EXPECT_EQ(second.Firehose()->CachedCount(), 1u);
    // "d" brings the waiting records to 2, which sends the second batch with "c" ahead of "d".
    second.AddInstantEvent(std::make_shared<AdBannerSchema>("d"));
    ASSERT_EQ(Requests().size(), 2u);
    const auto objects = Objects(Requests()[1].request->requestData.argsString);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["app_ad_context"], "c");
    EXPECT_EQ(objects[1]["app_ad_context"], "d");
}

// A record an upload would refuse is dropped when logged, with a line.
TEST_F(LocalStorageTest, OversizedRecordIsDroppedWhenLogged) {
    m_facade.save.SetBool(ZBCore::SaveData::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, {}, true);
    Firehose(m_settings, 1);
    AnalyticsManager& manager = Launch();
    // The context alone fills the limit, so the JSON around it takes the record over.
    manager.AddInstantEvent(std::make_shared<AdBannerSchema>(
        std::string(ZBAnalytics::Analytics::FirehoseProvider::MAX_RECORD_BYTES, 'm')));
    // With a count of 1 a kept record would have gone up immediately, so an empty queue already
    // shows the drop.
    EXPECT_EQ(Requests().size(), 0u);
    EXPECT_EQ(manager.Firehose()->LocalStorage().RecordCount(), 0u);
    EXPECT_EQ(LogLinesWith("dropped"), 1u);
}

}  // namespace
}  // namespace AnalyticsTest
