// The cache files: two generations, fallbacks from a damaged or cut-off newest file, older forms,
// the packaged snapshot, a write killed part-way, and the version change.

#include "tests/server/CacheTestSupport.h"

#include "platform/engine/HeadlessHost.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace ServerTest {
namespace {

class CacheFilesTest : public CacheFixture {
protected:
    // Caches the bank "b1" with `coins` for disk and writes the cache out.
    void WriteBank(int coins, std::int64_t updatedOn) {
        // Uses the same request key and record id on each call, so a later call replaces the bank.
        // Tests that call this repeatedly raise updatedOn together with the coins, so that the new
        // record counts as the newer one.
        Answer(m_cache, "bank-key",
               R"({"hits":{"b1":)" + BankJson("b1", updatedOn, coins) + R"(}, "order":["b1"]})");
        ASSERT_TRUE(m_cache.WriteOutSerializeCache(false));
    }

    // Two writes: gz2 holds coins 1, gz1 coins 2.
    void WriteTwoGenerations() {
        // The first write makes gz1. The second moves that file to gz2 and puts its own snapshot
        // in gz1, so the coins tell which generation was read.
        WriteBank(1, 10);
        WriteBank(2, 20);
        ASSERT_TRUE(fs::exists(Gz(1)));
        ASSERT_TRUE(fs::exists(Gz(2)));
    }

    void PackageSnapshot(const CacheSerializer& snapshot) {
        WriteSnapshot(PackagedSnapshot(), snapshot);
    }

    // The two flags mark a request that is kept on disk until it is delivered; the version change
    // tests look for them again after the load.
    static Request Upload(const std::string& endpoint) {
        Request request;
        request.method = "PUT";
        request.endpoint = endpoint;
        request.retryRequestFromDisk = true;
        request.ignoreFrozenRequestsFlag = true;
        return request;
    }
};

TEST_F(CacheFilesTest, TwoWritesKeepTheOlderSnapshotInGz2AndTheNewerInGz1) {
    WriteTwoGenerations();
    ServerCache reader;
    // Decodes one named file directly, so the choice between the generations plays no part. -1
    // stands for an unreadable or empty snapshot and cannot be taken for the 1 or 2 expected. The
    // first record is enough, as each file holds a single bank.
    auto coinsIn = [&](const fs::path& file) {
        auto graph = CacheSerializer::Decompress(ReadBytes(file));
        auto snapshot = graph ? CacheSerializer::Deserialize(*graph, reader) : std::nullopt;
        if (!snapshot || snapshot->cacheObjects.empty()) return -1;
        return std::dynamic_pointer_cast<Bank>(snapshot->cacheObjects[0].second)->balances["coins"];
    };
    EXPECT_EQ(coinsIn(Gz(2)), 1);
    EXPECT_EQ(coinsIn(Gz(1)), 2);
    EXPECT_EQ(CoinsAfterRestart(), 2);
}

TEST_F(CacheFilesTest, RestartRestoresRecordsAnswersAndImportance) {
    WriteBank(5, 10);
    Platform::Prefs::Reset();
    FakeQueue queue;
    // The clock is passed in, so the 9000 checked below is the time of this load: a restored
    // record counts as created when it was read back.
    ServerCache fresh{&queue, [] { return std::int64_t{9000}; }};
    fresh.LoadCache();
    auto item = fresh.GetObject("b1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->createdTime, 9000);
    EXPECT_TRUE(item->isImportant);
    EXPECT_TRUE(item->objectData->ShouldWriteToDisk());
    auto answer = fresh.GetRequest("bank-key");
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->ShouldWriteToDisk());
    EXPECT_EQ(answer->GetHit<Bank>("b1")->balances["coins"], 5);
    // Compares pointers: looking up by key and looking up for a request must give the same
    // restored answer, not two copies.
    EXPECT_EQ(fresh.GetCachedObjectHandler("bank-key", Request()), answer);
}

// A newest file cut off anywhere, in its length, gzip header, body or trailer, loads the older one.
class CutOffGz1 : public CacheFilesTest, public ::testing::WithParamInterface<double> {};

TEST_P(CutOffGz1, LoadsGz2) {
    WriteTwoGenerations();
    std::vector<std::uint8_t> bytes = ReadBytes(Gz(1));
    const double at = GetParam();
    // For a file of 400 bytes, -8 keeps 392, 0.25 keeps 100 and 14 keeps 14. 0.0 takes the share
    // branch and keeps nothing, while 1.0 is not below 1 and keeps one byte.
    const std::size_t keep = at < 0 ? bytes.size() - static_cast<std::size_t>(-at)
                                    : static_cast<std::size_t>(at < 1 ? at * bytes.size() : at);
    // Makes sure the cut shortens the file. It also stops a cut longer than the file, whose
    // unsigned subtraction would wrap round to a huge size.
    ASSERT_LT(keep, bytes.size());
    bytes.resize(keep);
    WriteBytes(Gz(1), bytes);

    Platform::Prefs::Reset();
    ServerCache fresh{[] { return std::int64_t{5000}; }};
    fresh.LoadCache();
    auto bank = fresh.GetObjectFromCache<Bank>("b1");
    ASSERT_NE(bank, nullptr) << "cut at " << keep << " of " << ReadBytes(Gz(2)).size();
    // gz2 holds 1 and gz1 held 2, so this value shows that the older file was read and not some
    // part of the cut one.
    EXPECT_EQ(bank->balances["coins"], 1);
    EXPECT_TRUE(fs::exists(Gz(2)));                 // nothing was deleted
    EXPECT_EQ(fresh.GetFileToLoadGeneration(), 2);  // later reads in this run start at gz2
}

// Whole offsets are bytes kept from the start, fractions a share of the file, negatives bytes
// cut from the end.
INSTANTIATE_TEST_SUITE_P(Offsets, CutOffGz1,
                         ::testing::Values(0.0, 1.0, 3.0, 4.0, 5.0, 10.0, 14.0, 0.25, 0.5, 0.9,
                                           -8.0, -5.0, -1.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             const double at = info.param;
                             // Test names may hold neither a minus sign nor a point: -8 becomes
                             // Last8, 0.25 Share25 and 14 First14. The empty file falls in the
                             // share branch and is called Share0Empty.
                             std::string name = at < 0   ? "Last" + std::to_string(int(-at))
                                                : at < 1 ? "Share" + std::to_string(int(at * 100))
                                                         : "First" + std::to_string(int(at));
                             return name + (at == 0 ? "Empty" : "");
                         });

// One false value for the length that stands in the first four bytes of a cache file.
struct LengthPatch {
    const char* name;
    std::int64_t length;  // absolute, or with `relative` added to the true one
    bool relative;
};

void PrintTo(const LengthPatch& c, std::ostream* out) {
    *out << c.name;
}

class HostileLengthInGz1 : public CacheFilesTest,
                           public ::testing::WithParamInterface<LengthPatch> {};

TEST_P(HostileLengthInGz1, LoadsGz2) {
    WriteTwoGenerations();
    std::vector<std::uint8_t> bytes = ReadBytes(Gz(1));
    // Puts the length together from its lowest byte up: the bytes 16, 1, 0, 0 give 16 + 256 = 272.
    // Working by shifts makes this independent of the machine's own byte order.
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    const LengthPatch& c = GetParam();
    // The sum is made in 64 bits, so adding -1 works, and the cast then keeps the low 32 bits. The
    // absolute -1 becomes 0xFFFFFFFF, which is -1 again for a reader that takes the field as
    // signed.
    const auto patched = static_cast<std::uint32_t>(c.relative ? length + c.length : c.length);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(patched >> (8 * i));
    WriteBytes(Gz(1), bytes);
    Platform::LogCapture log;
    EXPECT_EQ(CoinsAfterRestart(), 1);
    // The lie is named, with the file it is in.
    EXPECT_TRUE(log.Contains(Gz(1).string() + " is damaged"));
}

// The first three are far from the truth. The last two are off by a single byte, so a mere limit
// on the size would let them pass; the length has to match what the stream really holds.
INSTANTIATE_TEST_SUITE_P(Lengths, HostileLengthInGz1,
                         ::testing::Values(LengthPatch{"Negative", -1, false},
                                           LengthPatch{"Int32Max", 0x7FFFFFFF, false},
                                           LengthPatch{"Zero", 0, false},
                                           LengthPatch{"OneMore", 1, true},
                                           LengthPatch{"OneShort", -1, true}));

// The damage lies behind the compression: 64 times 'x' unpacks without an error and fails when it
// is read as a snapshot. The fallback therefore has to cover decoding as well as unpacking, and
// both files must still be there afterwards.
TEST_F(CacheFilesTest, DecodedButBrokenGz1FallsBackBeforeAnythingIsDeleted) {
    WriteTwoGenerations();
    // A sound gzip stream whose contents are not a snapshot.
    WriteBytes(Gz(1), *CacheSerializer::Compress(std::vector<std::uint8_t>(64, 'x')));
    EXPECT_EQ(CoinsAfterRestart(), 1);
    EXPECT_TRUE(fs::exists(Gz(1)));
    EXPECT_TRUE(fs::exists(Gz(2)));
}

// One cache reads three times while both files are broken. A counter that just went up on each
// failure would ask for gz3 on the way; the generation has to stay at 1 or 2.
TEST_F(CacheFilesTest, RepeatedFailuresNeverLookForAThirdFile) {
    WriteTwoGenerations();
    WriteText(Gz(1), "broken");
    WriteText(Gz(2), "broken too");
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(m_cache.GetStreamForGZip(ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP));
        const int generation = m_cache.GetFileToLoadGeneration();
        EXPECT_TRUE(generation == 1 || generation == 2) << generation;
    }
    // The unused preference or a stray value never points past gz2 either.
    Platform::Prefs::SetInt(ServerCache::FILE_TO_LOAD, 7);
    // Either ending is right, since it depends on where the failed reads above left the
    // generation. What counts is that the stray 7 is not used, and that the preference reads -1
    // afterwards.
    EXPECT_TRUE(m_cache.GetFileToLoad("f").ends_with("1") ||
                m_cache.GetFileToLoad("f").ends_with("2"));
    EXPECT_EQ(Platform::Prefs::GetInt(ServerCache::FILE_TO_LOAD), -1);
    Platform::Prefs::SetInt(ServerCache::FILE_TO_LOAD, 2);
    // A stored 2 is a valid generation and is followed: the name "f" becomes "f2".
    EXPECT_EQ(m_cache.GetFileToLoad("f"), "f2");
}

TEST_F(CacheFilesTest, AWriteAfterAFallbackMakesGz1TheFirstToReadAgain) {
    WriteTwoGenerations();
    WriteText(Gz(1), "broken");
    Platform::Prefs::Reset();
    FakeQueue queue;
    ServerCache fresh{&queue, [] { return std::int64_t{5000}; }};
    fresh.LoadCache();
    ASSERT_EQ(fresh.GetFileToLoadGeneration(), 2);
    ASSERT_TRUE(fresh.WriteOutSerializeCache(false));
    // The write has put a good snapshot in gz1. Were the generation left at 2, later reads in this
    // run would pass over the newest file.
    EXPECT_EQ(fresh.GetFileToLoadGeneration(), 1);
    ASSERT_NE(fresh.GetStreamForGZip(ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP),
              std::nullopt);
    EXPECT_EQ(fresh.GetFileToLoadGeneration(), 1);
}

// An ordinary write moves gz1 over gz2. After a fallback that would replace the one good snapshot
// with the broken file, so the first write must leave gz2 alone and replace gz1 directly.
TEST_F(CacheFilesTest, AWriteAfterADamagedGz1KeepsTheGoodGz2ItWasLoadedFrom) {
    WriteTwoGenerations();
    WriteText(Gz(1), "broken");
    const std::vector<std::uint8_t> good = ReadBytes(Gz(2));
    Platform::Prefs::Reset();
    FakeQueue queue;
    ServerCache fresh{&queue, [] { return std::int64_t{5000}; }};
    fresh.LoadCache();
    ASSERT_TRUE(fresh.NewestGenerationUnreadable());
    ASSERT_TRUE(fresh.WriteOutSerializeCache(false));
    EXPECT_EQ(ReadBytes(Gz(2)), good) << "the damaged gz1 was moved over the good gz2";
    EXPECT_EQ(CoinsAfterRestart(), 1);

    // Once gz1 is sound again, writes rotate as before.
    const std::vector<std::uint8_t> written = ReadBytes(Gz(1));
    ASSERT_TRUE(fresh.WriteOutSerializeCache(false));
    // The second write rotates: gz2 now has the very bytes that the first one put in gz1.
    EXPECT_EQ(ReadBytes(Gz(2)), written);
}

TEST_F(CacheFilesTest, CacheFilesAreTheOwnersOnlyWhateverTheUmask) {
    // With a umask of 0 nothing is taken off the mode the writer asks for, so a mode that is too
    // wide shows here. The umask belongs to the whole process and is put back before the checks,
    // which may leave the test early.
    const mode_t umask = ::umask(0);
    WriteTwoGenerations();
    ::umask(umask);
    for (int generation : {1, 2}) {
        struct stat info {};
        ASSERT_EQ(::stat(Gz(generation).c_str(), &info), 0);
        // The wider mask takes in the set-id and sticky bits too, which have to be clear as well.
        EXPECT_EQ(info.st_mode & 07777, 0600u) << Gz(generation);
    }
}

// Follows the fallbacks to their end: each file in the data folder fails, and the snapshot from
// the resources folder is loaded. The broken files are deleted so that the next start need not try
// them again; the legacy text file stays.
TEST_F(CacheFilesTest, EveryFileBrokenDeletesThemAndLoadsThePackagedSnapshot) {
    PackageSnapshot(SnapshotOf({Record("currency", "packaged")}));
    WriteText(Gz(1), "broken");
    WriteText(Gz(2), "broken");
    WriteText(DataFile("rovik_cache.dat.bz"), "broken");
    WriteText(DataFile("rovik_cache.dat"), "broken");
    WriteText(DataFile("rovik_cache.txt"), "{}");
    m_cache.LoadCache();
    EXPECT_NE(m_cache.GetObject("packaged"), nullptr);
    for (const char* name :
         {"rovik_cache.dat.gz1", "rovik_cache.dat.gz2", "rovik_cache.dat.bz", "rovik_cache.dat"}) {
        EXPECT_FALSE(fs::exists(DataFile(name))) << name;
    }
    EXPECT_TRUE(fs::exists(DataFile("rovik_cache.txt")));
}

TEST_F(CacheFilesTest, DamagedPackagedSnapshotLeavesTheCacheEmpty) {
    WriteText(PackagedSnapshot(), "not a snapshot");
    m_cache.LoadCache();
    // The packaged snapshot is the last thing to fall back on. If it is damaged too, the load has
    // to end quietly with nothing in the cache rather than with half-read records.
    EXPECT_EQ(m_cache.Size(), 0u);
    EXPECT_EQ(m_cache.RequestCount(), 0u);
}

TEST_F(CacheFilesTest, OlderFileFormsAreRead) {
    // ".bz": the same compressed form under its old name.
    WriteSnapshot(DataFile("rovik_cache.dat.bz"), SnapshotOf({BankJson("b1", 1, 11)}));
    EXPECT_EQ(CoinsAfterRestart(), 11);
    // Removed so that the ".dat" file written next is the one form left to read.
    fs::remove(DataFile("rovik_cache.dat.bz"));
    // ".dat": the graph alone.
    const auto graph = SnapshotOf({BankJson("b1", 1, 12)}).Serialize();
    // These are the serialized bytes as they are, with neither the length in front nor the gzip
    // stream around them.
    WriteBytes(DataFile("rovik_cache.dat"), graph);
    EXPECT_EQ(CoinsAfterRestart(), 12);
    // The gzip generations come first.
    WriteBank(13, 1);
    // The ".dat" file written above has 12 coins, so reading 13 shows which of the forms is tried
    // first.
    EXPECT_EQ(CoinsAfterRestart(), 13);
}

// One file with the three parts of the old form: records, queued requests and answers. Things the
// old form does not say, such as the UTC offset and the flags for disk, have to be filled in by
// the load.
TEST_F(CacheFilesTest, LegacyJsonCacheIsRead) {
    WriteText(DataFile("rovik_cache.txt"), R"({
        "cached_objects":{
            "b1":)" + BankJson("b1", 3, 21) + R"(,
            "c1":{"object_type":"currency", "object_id":"c1", "code":"gold"},
            "x1":{"object_type":"unknown", "object_id":"x1"},
            "n1":{"object_id":"n1"}},
        "cached_queue":{"q":{"method":"PUT", "endpoint":"gdpr", "uri_object":null,
            "action":"consent", "request_hash":"h",
            "request_data":{"args":{"a":1}, "time":1700000000000, "uri":"https://b/gdpr"}}},
        "cached_requests":{"key":{"creation_time":5, "creation_key":"ck", "order":["b1"],
            "hit_ids":["b1"], "helper_object_ids":["c1"]}}})");
    // The queued request in the file has no offset of its own; it is expected to take this one
    // from the queue.
    m_queue.offset = 77;
    m_cache.LoadCache();
    EXPECT_EQ(m_cache.GetObjectFromCache<Bank>("b1")->balances["coins"], 21);
    // Restored records must be marked for disk, or the next write would leave them out and they
    // would be lost with the old file.
    EXPECT_TRUE(m_cache.GetObject("c1")->objectData->ShouldWriteToDisk());
    // x1 has a type that is not known here and n1 has no type at all. Both are dropped, and the
    // records and parts around them still load.
    EXPECT_EQ(m_cache.GetObject("x1"), nullptr);
    EXPECT_EQ(m_cache.GetObject("n1"), nullptr);
    // An ASSERT, because the first entry is used right after it.
    ASSERT_EQ(m_queue.entries.size(), 1u);
    const Request& request = m_queue.entries[0].request;
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.action, "consent");
    EXPECT_EQ(request.requestData.time, 1700000000000);
    EXPECT_EQ(request.requestData.uri, "https://b/gdpr");
    EXPECT_TRUE(request.retryRequestFromDisk);
    EXPECT_EQ(request.utcOffset, 77);
    auto answer = m_cache.GetRequest("key");
    ASSERT_NE(answer, nullptr);
    // The file does not call the answer important; the load sets that, and passes it on to the
    // record b1, which the answer lists as a hit.
    EXPECT_TRUE(answer->IsImportant());
    EXPECT_TRUE(answer->ShouldWriteToDisk());
    EXPECT_EQ(answer->GetCreationKey(), "ck");
    EXPECT_TRUE(m_cache.GetObject("b1")->isImportant);
}

// Neither the data folder nor the resources hold a snapshot here, so the load has to go on to the
// packaged JSON.
TEST_F(CacheFilesTest, PackagedLegacyJsonWhenNothingElseExists) {
    WriteText(m_resources.Path() / "Configs" / "rovik_cache.json",
              R"({"cached_objects":{"c1":{"object_type":"currency", "object_id":"c1"}}})");
    m_cache.LoadCache();
    EXPECT_NE(m_cache.GetObject("c1"), nullptr);
}

TEST_F(CacheFilesTest, NukeDeletesTheCacheFilesButNotTheLegacyText) {
    WriteTwoGenerations();
    WriteText(DataFile("rovik_cache.txt"), "{}");
    // Its contents do not matter, since the file is deleted without being read.
    WriteText(DataFile("rovik_cache.dat.bz"), "x");
    m_cache.NukeLocalCache();
    EXPECT_EQ(m_cache.Size(), 0u);
    EXPECT_EQ(m_cache.RequestCount(), 0u);
    EXPECT_FALSE(fs::exists(Gz(1)));
    EXPECT_FALSE(fs::exists(Gz(2)));
    EXPECT_FALSE(fs::exists(DataFile("rovik_cache.dat.bz")));
    EXPECT_TRUE(fs::exists(DataFile("rovik_cache.txt")));
}

TEST_F(CacheFilesTest, FailedWriteKeepsBothGenerationsAndIsReported) {
    WriteBank(1, 10);
    const std::vector<std::uint8_t> before = ReadBytes(Gz(1));
    // gz1 cannot be moved over gz2 (a folder that is not empty stands there).
    fs::create_directories(Gz(2) / "blocker");
    Answer(m_cache, "bank-key",
           R"({"hits":{"b1":)" + BankJson("b1", 20, 2) + R"(}, "order":["b1"]})");
    Platform::LogCapture log;
    EXPECT_FALSE(m_cache.WriteOutSerializeCache(false));
    // Moving gz1 away failed, so the new snapshot must not take its place: the older file stays
    // byte for byte.
    EXPECT_EQ(ReadBytes(Gz(1)), before);
    // One failure makes one report, with a text and the name of the method, handed to the queue.
    ASSERT_EQ(m_queue.reports.size(), 1u);
    EXPECT_EQ(m_queue.reports[0].first,
              "WriteOutSerializeCache failed, vendorID: vendor-1, playerID: player-1");
    EXPECT_EQ(m_queue.reports[0].second, "WriteOutSerializeCache");
    EXPECT_TRUE(log.Contains("Failed to serialize. Reason: "));
    // The folder goes before the restart, so that nothing but gz1 is there to be read. The coins
    // are then 1: the failed write lost the newer value, but not the one before it.
    fs::remove_all(Gz(2));
    EXPECT_EQ(CoinsAfterRestart(), 1);
}

TEST_F(CacheFilesTest, ThreadedWriteWritesOnAWorkerAndRotates) {
    WriteBank(1, 10);
    Answer(m_cache, "bank-key",
           R"({"hits":{"b1":)" + BankJson("b1", 20, 2) + R"(}, "order":["b1"]})");
    const std::vector<std::uint8_t> first = ReadBytes(Gz(1));
    // True means here that the write was handed to a worker, not that the file is done. The loop
    // below has to wait for the disk.
    ASSERT_TRUE(m_cache.WriteOutSerializeCache(true));
    Engine::HeadlessHost host;
    // The sign of the finished rotation is that gz2 has the bytes gz1 had before. The wait ends
    // after 5000 frames of at least a millisecond each, so a write that never comes fails the test
    // and does not hang it.
    for (int frame = 0; frame < 5000 && ReadBytes(Gz(2)) != first; ++frame) {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int frame = 0; frame < 3; ++frame)
        host.Step();
    EXPECT_EQ(ReadBytes(Gz(2)), first);
    EXPECT_EQ(CoinsAfterRestart(), 2);
}

// Threaded writes reach the disk in whatever order their threads run: the newest wins.
TEST_F(CacheFilesTest, AnOlderSnapshotArrivingLastDoesNotReplaceTheNewer) {
    WriteBank(1, 10);
    // Taken while the bank has 1 coin and written last of all below, like a thread that was
    // started first and ran late.
    const std::vector<std::uint8_t> older = m_cache.BuildSnapshot().Serialize();
    WriteBank(2, 20);
    const std::vector<std::uint8_t> gz2 = ReadBytes(Gz(2));
    // Both writes have to share this object, as it is what tells the second call that a newer
    // snapshot has been written already. Number 2 goes first here and number 1 after it.
    ServerCache::WriteOrder order;
    const fs::path folder = Gz(1).parent_path();
    Answer(m_cache, "bank-key",
           R"({"hits":{"b1":)" + BankJson("b1", 30, 3) + R"(}, "order":["b1"]})");
    ASSERT_TRUE(ServerCache::WriteSnapshotFile(folder, m_cache.BuildSnapshot().Serialize(), order,
                                               2, true));
    const std::vector<std::uint8_t> newest = ReadBytes(Gz(1));
    // Being overtaken is not a failure: the call returns true and leaves the files as they are.
    EXPECT_TRUE(ServerCache::WriteSnapshotFile(folder, older, order, 1, true));
    EXPECT_EQ(ReadBytes(Gz(1)), newest);
    EXPECT_NE(ReadBytes(Gz(2)), gz2) << "the newer write rotated once";
    EXPECT_EQ(CoinsAfterRestart(), 3);
}

// A threaded write still in flight as a direct one (quitting) is made: the direct one is newer.
TEST_F(CacheFilesTest, AThreadedWriteOvertakenByADirectOneLeavesTheDirectOne) {
    Engine::HeadlessHost host;
    // Which of the two writes reaches the disk first differs from run to run, so twenty rounds
    // give both orders a chance to occur.
    for (int round = 0; round < 20; ++round) {
        // The threaded write gets the even numbers and the direct one the odd: 100 and 101 in
        // round 0, 102 and 103 in round 1. A wrong winner thus shows in the coins, and updatedOn
        // keeps rising across the rounds.
        Answer(m_cache, "bank-key",
               R"({"hits":{"b1":)" + BankJson("b1", 10 + round * 2, 100 + round * 2) +
                   R"(}, "order":["b1"]})");
        ASSERT_TRUE(m_cache.WriteOutSerializeCache(true));
        WriteBank(101 + round * 2, 11 + round * 2);
        // Gives the late worker time to reach the disk before the check; without the wait, a wrong
        // overwrite would come after it and go unseen.
        for (int frame = 0; frame < 20; ++frame) {
            host.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(CoinsAfterRestart(), 101 + round * 2) << "round " << round;
    }
}

// ---- a write killed part-way

// Child side: loads the cache, then writes one snapshot after another, each with the bank's coins
// one higher, reporting each finished write on `fd`.
[[noreturn]] void WriteGenerationsForever(int fd) {
    Platform::Prefs::Reset();
    ServerCache cache;
    cache.LoadCache();
    auto held = cache.GetObjectFromCache<Bank>("b1");
    // Goes on from what the last round left on disk, so the coins keep rising over all the rounds.
    // In the first round there is no bank yet and the count starts at 0.
    int coins = held ? held->balances["coins"] : 0;
    // Enough records that a write takes a while.
    for (int i = 0; i < 300; ++i) {
        auto filler = std::make_shared<Currency>();
        filler->objectID = "c" + std::to_string(i);
        // Each text is 200 equal letters and the record's number, so the 300 records add more than
        // 60,000 characters to every snapshot before compression.
        filler->code = std::string(200, static_cast<char>('a' + i % 26)) + std::to_string(i);
        filler->SetWriteToDisk();
        cache.SetObject(*filler->objectID, filler);
    }
    for (;;) {
        ++coins;
        auto bank = std::make_shared<Bank>();
        bank->objectID = "b1";
        // Rises with the coins, so each new bank counts as newer than the one already in the
        // cache.
        bank->updatedOn = coins;
        bank->balances["coins"] = coins;
        bank->SetWriteToDisk();
        cache.SetObject("b1", bank);
        // The child is a copy of the test program. _exit ends it without running the exit handlers
        // and static destructors it shares with the parent, and the codes 3 and 4 tell the parent
        // which step failed.
        if (!cache.WriteOutSerializeCache(false)) ::_exit(3);
        // A write this small reaches a pipe in one piece, so a kill cannot leave half a number in
        // it.
        if (::write(fd, &coins, sizeof coins) != sizeof coins) ::_exit(4);
    }
}

// Waits up to `timeoutMs` for a report, then takes every report already waiting.
bool ReadReports(int fd, int& last, int timeoutMs) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Nothing waiting is no error: the result stays true, meaning the pipe may still bring
        // more, and `last` keeps its value.
        if (::poll(&p, 1, timeoutMs) <= 0) return true;
        int value = 0;
        const ssize_t n = ::read(fd, &value, sizeof value);
        // Zero means that the writing end is closed, here because the child has ended; a negative
        // result is a failed read. Either way there is nothing more to wait for.
        if (n <= 0) return false;
        if (n == sizeof value) last = value;
        // After the first report the loop takes just what is there already. With 5, 6 and 7
        // waiting, it ends with `last` at 7 and does not wait again.
        timeoutMs = 0;
    }
}

// Each round forks a writer, waits for its first finished write, kills it at a random moment and
// loads what is on the disk. The value loaded is where the next round's writer starts, so the
// files have to survive twelve kills in a row.
TEST_F(CacheFilesTest, ProcessKilledDuringAWriteLeavesALoadableCache) {
    // The fixed seed gives the same delays on each run, though the point in the write that a kill
    // hits still depends on the scheduling.
    std::mt19937 random(20241219);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int committed = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Platform::Prefs::Reset();  // no open store may cross the fork
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Does not return, so the child cannot run on into the rest of the test. Each side
            // closes the end of the pipe it does not use; otherwise the parent would hold a
            // writing end itself and would not see the pipe close.
            WriteGenerationsForever(fds[1]);
        }
        ::close(fds[1]);
        // Starts at the value already on disk, so a round without any report fails the check below
        // and does not pass with an old number.
        int reported = committed;
        // Waits up to 30 seconds, so that the kill meets a child that is past loading and has
        // finished at least one write.
        const bool open = ReadReports(fds[0], reported, 30000);  // its first write
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        if (open) ReadReports(fds[0], reported, 0);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child is gone by now, but its last reports can still be in the pipe. They must be
        // read before the loaded value is compared with them.
        ReadReports(fds[0], reported, 1000);
        ::close(fds[0]);
        // A child that left by _exit was not ended by the signal; its code 3 or 4 is in the status
        // printed here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
        ASSERT_GT(reported, committed) << "the child never finished a write";

        const int loaded = CoinsAfterRestart();
        // The last write it reported, or the one after it (done, killed before reporting).
        EXPECT_TRUE(loaded == reported || loaded == reported + 1)
            << "loaded " << loaded << ", last reported " << reported;
        // The check above is an EXPECT and lets the test go on. Later rounds would count from a
        // wrong value, so the test stops at the first bad one.
        if (HasFailure()) return;
        // Takes the loaded value and not the reported one, as it may be one higher, and the next
        // child counts on from the disk.
        committed = loaded;
    }
    // What the killed writers left half-written goes at the next start (one such file at least).
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    WriteText(DataFile(".rovik_cache.dat.gz1.tmp-" + std::to_string(ended) + "-0"), "half");
    FakeQueue queue;
    ServerCache restarted{&queue, [] { return std::int64_t{5000}; }};
    // Both versions are the same, so this is a plain start without a version change; the leftovers
    // must go on such a start too.
    restarted.InitialiseCache("1.1.4.1240", false, {"bank"}, "1.1.4.1240");
    for (const auto& entry : fs::directory_iterator(m_data.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
}

// ---- start-up and the version change

constexpr const char* APP_VERSION = "1.1.4.1240";

TEST_F(CacheFilesTest, FirstStartWithoutFilesLoadsThePackagedSnapshot) {
    CacheSerializer packaged = SnapshotOf(
        {Record("currency", "c-packaged", R"("code":"gold")"), BankJson("b-packaged", 1, 100)});
    packaged.localCache.emplace_back("saved_request_0", Upload("analytics_events"));
    PackageSnapshot(packaged);

    // An empty installed version means a new install. The result is true when the start did more
    // than load the existing files.
    EXPECT_TRUE(m_cache.InitialiseCache("", false, {"base_inventory", "bank"}, APP_VERSION));
    EXPECT_NE(m_cache.GetObject("c-packaged"), nullptr);
    EXPECT_EQ(m_cache.GetObjectFromCache<Bank>("b-packaged")->balances["coins"], 100);
    ASSERT_EQ(m_queue.entries.size(), 1u);
    EXPECT_EQ(m_queue.entries[0].request.endpoint, "analytics_events");
    // On a first start this is the current version. After a version change it is the earlier one
    // passed in, and a start with the same version does not write it at all.
    EXPECT_EQ(Platform::Prefs::GetString(ServerCache::INSTALLED_ON_VERSION_KEY), APP_VERSION);
    // Written at once, so the next start reads its own file.
    EXPECT_EQ(IdsIn(Gz(1)), (std::vector<std::string>{"b-packaged", "c-packaged"}));
}

TEST_F(CacheFilesTest, SameVersionOnlyLoads) {
    WriteBank(4, 1);
    const auto written = fs::last_write_time(Gz(1));
    FakeQueue queue;
    ServerCache fresh{&queue, [] { return std::int64_t{5000}; }};
    EXPECT_FALSE(fresh.InitialiseCache(APP_VERSION, false, {"bank"}, APP_VERSION));
    EXPECT_EQ(fresh.GetObjectFromCache<Bank>("b1")->balances["coins"], 4);
    // The unchanged file time and the missing gz2 show together that loading did not write the
    // cache again.
    EXPECT_EQ(fs::last_write_time(Gz(1)), written);
    EXPECT_FALSE(fs::exists(Gz(2)));
    EXPECT_FALSE(Platform::Prefs::HasKey(ServerCache::INSTALLED_ON_VERSION_KEY));
}

TEST_F(CacheFilesTest, VersionChangeKeepsOnlyBaseInventoryAndBank) {
    // The packaged b1 has other coins and an older updated_on than the one kept below, so 999
    // after the change would mean that the player's balance was overwritten.
    PackageSnapshot(SnapshotOf({Record("currency", "c-new"), BankJson("b1", 1, 999)}));
    // The old version's cache.
    Answer(m_cache, "old-answer",
           R"({"hits":{"b1":)" + BankJson("b1", 50, 7) + R"(, "i1":)" +
               Record("base_inventory", "i1", R"("items":{"cuffs":2})") + R"(, "c-old":)" +
               Record("currency", "c-old") + R"(}, "order":["b1", "i1", "c-old"]})");
    ASSERT_TRUE(m_cache.WriteOutSerializeCache(false));
    Platform::Prefs::Reset();

    FakeQueue queue;
    ServerCache fresh{&queue, [] { return std::int64_t{5000}; }};
    EXPECT_TRUE(
        fresh.InitialiseCache("1.1.3.1000", false, {"base_inventory", "bank"}, APP_VERSION));
    EXPECT_EQ(fresh.GetObjectFromCache<Bank>("b1")->balances["coins"], 7);  // the kept one wins
    EXPECT_EQ(fresh.GetObjectFromCache<Inventory>("i1")->items["cuffs"], 2);
    EXPECT_NE(fresh.GetObject("c-new"), nullptr);
    EXPECT_EQ(fresh.GetObject("c-old"), nullptr);
    // The old answer refers to c-old, which is dropped, so the answer must go as well.
    EXPECT_EQ(fresh.GetRequest("old-answer"), nullptr);
    // A record carried over needs its mark for disk again, or it would be missing from the file
    // after the next write.
    EXPECT_TRUE(fresh.GetObject("b1")->objectData->ShouldWriteToDisk());
    EXPECT_EQ(Platform::Prefs::GetString(ServerCache::INSTALLED_ON_VERSION_KEY), "1.1.3.1000");
    EXPECT_EQ(IdsIn(Gz(1)), (std::vector<std::string>{"b1", "c-new", "i1"}));
    // The old version's snapshot must not be moved to gz2, where a later fallback would bring its
    // dropped records back.
    EXPECT_FALSE(fs::exists(Gz(2)));
}

TEST_F(CacheFilesTest, VersionChangeKeepsRecordsFromGz2WhenGz1IsBroken) {
    Answer(m_cache, "a", R"({"hits":{"b1":)" + BankJson("b1", 50, 7) + R"(}, "order":["b1"]})");
    ASSERT_TRUE(m_cache.WriteOutSerializeCache(false));
    // The second write changes nothing in the records. It is there to put the same bank in gz2
    // before gz1 is broken.
    ASSERT_TRUE(m_cache.WriteOutSerializeCache(false));
    WriteText(Gz(1), "broken");
    Platform::Prefs::Reset();
    ServerCache fresh{[] { return std::int64_t{5000}; }};
    fresh.InitialiseCache("1.0.0.0", false, {"bank"}, APP_VERSION);
    ASSERT_NE(fresh.GetObjectFromCache<Bank>("b1"), nullptr);
    EXPECT_EQ(fresh.GetObjectFromCache<Bank>("b1")->balances["coins"], 7);
}

TEST_F(CacheFilesTest, VersionChangeCarriesUndeliveredUploadsOver) {
    m_queue.entries.push_back({"consent", Upload("gdpr"), QueueStatus::REPEAT});
    m_queue.entries.push_back({"events", Upload("analytics_events"), QueueStatus::NEW_REQUEST});
    // An upload already delivered: sending it again would count it twice, so two of the three
    // entries are expected after the change, in their old order.
    m_queue.entries.push_back({"sent", Upload("analytics_events"), QueueStatus::FINISHED});
    ASSERT_TRUE(m_cache.WriteOutSerializeCache(false));
    Platform::Prefs::Reset();

    FakeQueue queue;
    ServerCache fresh{&queue, [] { return std::int64_t{5000}; }};
    fresh.InitialiseCache("1.1.3.1000", false, {"base_inventory", "bank"}, APP_VERSION);
    ASSERT_EQ(queue.entries.size(), 2u);
    EXPECT_EQ(queue.entries[0].request.endpoint, "gdpr");
    EXPECT_EQ(queue.entries[1].request.endpoint, "analytics_events");
    EXPECT_TRUE(queue.entries[0].request.retryRequestFromDisk);
    EXPECT_TRUE(queue.entries[0].request.ignoreFrozenRequestsFlag);

    // And the clean's own write keeps them for the start after.
    Platform::Prefs::Reset();
    // A third start with a queue of its own, which can get the uploads from nowhere but the file
    // written during the version change.
    FakeQueue later;
    ServerCache third{&later, [] { return std::int64_t{6000}; }};
    third.LoadCache();
    EXPECT_EQ(later.entries.size(), 2u);
}

// A frozen start keeps the whole old cache and lays the packaged diffs newer than the installed
// version over it. The diffs are made so that a wrong choice, a wrong order or a wrong test of age
// each changes a value checked below.
TEST_F(CacheFilesTest, FrozenVersionChangeLoadsTheOldCacheAndAppliesNewerDiffsInOrder) {
    WriteText(m_resources.Path() / "Configs" / "Diffs" / "DiffVersions.txt",
              "1.0.0.0\n1.1.0.0\n1.1.3.2\r\n\n1.1.4.0\n");
    // Older than the installed version; coins of -1 would show that it was applied all the same.
    WriteText(m_resources.Path() / "Configs" / "Diffs" / "1.0.0.0.json",
              R"({"cached_objects":{"b1":{"balances":{"coins":-1}}}})");
    // b1 has an updated_on of 1 against the 50 in the cache and still has to be applied. The entry
    // with an empty id and the one without a type are passed over.
    WriteText(m_resources.Path() / "Configs" / "Diffs" / "1.1.3.2.json",
              R"({"cached_objects":{"b1":{"balances":{"coins":30}, "updated_on":1},
                  "c-diff":{"object_type":"currency", "object_id":"c-diff", "code":"a"},
                  "":{"object_type":"currency"},
                  "x":{"object_id":"x"}}})");
    // Gives neither a type nor an id, so it can change c-diff only after the diff before it has
    // made that record. The code ends as "b" when the order is right.
    WriteText(m_resources.Path() / "Configs" / "Diffs" / "1.1.4.0.json",
              R"({"cached_objects":{"c-diff":{"code":"b"}}})");
    PackageSnapshot(SnapshotOf({Record("currency", "c-packaged")}));
    Answer(m_cache, "old",
           R"({"hits":{"b1":)" + BankJson("b1", 50, 7) + R"(, "c-old":)" +
               Record("currency", "c-old") + R"(}, "order":["b1", "c-old"]})");
    ASSERT_TRUE(m_cache.WriteOutSerializeCache(false));
    Platform::Prefs::Reset();

    EXPECT_EQ(ServerCache::ReadDiffVersions("1.1.0.0"),
              (std::vector<std::string>{"1.1.3.2", "1.1.4.0"}));
    FakeQueue queue;
    ServerCache fresh{&queue, [] { return std::int64_t{5000}; }};
    EXPECT_TRUE(fresh.InitialiseCache("1.1.0.0", true, {"bank"}, APP_VERSION));
    EXPECT_NE(fresh.GetObject("c-old"), nullptr);       // the old cache whole
    EXPECT_EQ(fresh.GetObject("c-packaged"), nullptr);  // not the packaged one
    EXPECT_NE(fresh.GetRequest("old"), nullptr);
    EXPECT_EQ(fresh.GetObjectFromCache<Bank>("b1")->balances["coins"], 30);  // no newer-than test
    EXPECT_EQ(fresh.GetObjectFromCache<Currency>("c-diff")->code, "b");
    EXPECT_EQ(fresh.GetObject("x"), nullptr);
    EXPECT_EQ(CoinsAfterRestart(), 30);  // written back
}

TEST_F(CacheFilesTest, NewInstallWhileFrozenAppliesNoDiffs) {
    // This version is higher than the current one, so the diff would be picked if a new install
    // looked for diffs at all. It takes the packaged snapshot alone.
    WriteText(m_resources.Path() / "Configs" / "Diffs" / "DiffVersions.txt", "9.0.0.0\n");
    WriteText(m_resources.Path() / "Configs" / "Diffs" / "9.0.0.0.json",
              R"({"cached_objects":{"c9":{"object_type":"currency", "object_id":"c9"}}})");
    PackageSnapshot(SnapshotOf({Record("currency", "c-packaged")}));
    EXPECT_TRUE(m_cache.InitialiseCache("", true, {"bank"}, APP_VERSION));
    EXPECT_NE(m_cache.GetObject("c-packaged"), nullptr);
    EXPECT_EQ(m_cache.GetObject("c9"), nullptr);
}

}  // namespace
}  // namespace ServerTest
