/*
 * Gives cache tests a working cache with its surroundings replaced: a request queue held in a
 * vector, a clock read from a member, and temporary folders for saved files and packaged
 * resources. Helpers build record JSON, which either enters a cache as a decoded reply or fills a
 * CacheSerializer snapshot that is compressed and written to disk. Reading back goes through a
 * second cache or straight from the snapshot file. The platform and engine state is global, so the
 * fixture resets it before and after a test.
 */
#pragma once

// A backend cache with a stand-in request queue, a private data folder and packaged resources of
// its own, for the cache and cache-file tests.

#include "tests/server/TestRecords.h"

#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "server/CacheSerializer.h"
#include "server/IServerCacheOwner.h"
#include "server/JSON.h"
#include "server/ServerCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ServerTest {

namespace fs = std::filesystem;

using ZBServer::CacheSerializer;
using ZBServer::IServerCacheOwner;
using ZBServer::QueueStatus;
using ZBServer::Request;
using ZBServer::ServerCache;

// The base inventory: kept across a version change with the bank.
struct Inventory : ServerRecord<Inventory, ServerObjectDocument> {
    static void AddMappings(KeyMapBuilder<Inventory>& map) {
        // This function hides the inherited one, so the base document's mappings have to be added
        // by hand; without the call the builder would get the items field alone.
        ServerObjectDocument::AddMappings(map);
        map.AddMapping("items", &Inventory::items);
    }
    std::map<std::string, std::int32_t> items;
};

// The request queue as the cache sees it.
class FakeQueue : public IServerCacheOwner {
public:
    // Holds its own key and request, so a test can add an entry or change its status directly. The
    // defaults describe a new request that no record depends on.
    struct Entry {
        std::string key;
        Request request;
        QueueStatus status = QueueStatus::NEW_REQUEST;
        const ServerObjectBase* dependant = nullptr;
    };

    // Visits in insertion order, handing over a temporary QueueEntry. The visitor must not call
    // QueueSavedRequest, because growing the vector would invalidate the loop over it.
    void ForEachQueueItem(const std::function<void(const QueueEntry&)>& visit) const override {
        for (const Entry& entry : entries)
            visit(QueueEntry{entry.key, entry.request, entry.status, entry.dependant});
    }
    void QueueSavedRequest(Request request) override {
        // The key is built before the request is moved from. Endpoint "bank" with an empty action
        // gives "bank/", and a second request with the same pair is appended under the same key,
        // not merged.
        std::string key = request.endpoint + "/" + request.action;
        entries.push_back(Entry{std::move(key), std::move(request)});
    }
    std::int64_t GetUTCOffset() const override { return offset; }
    void ReportCacheWriteFailure(std::string_view logLine,
                                 std::string_view exceptionMessage) override {
        // The views are copied into strings because a test reads the reports after the call, when
        // the viewed text may be gone.
        reports.emplace_back(std::string(logLine), std::string(exceptionMessage));
    }
    std::string GetVendorId() const override { return "vendor-1"; }
    std::string GetPlayerId() const override { return "player-1"; }

    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::string>> reports;
    std::int64_t offset = 0;
};

inline JsonTable DecodeTable(const std::string& text) {
    bool success = false;
    JsonValue value = JSON::JsonDecode(text, success);
    // EXPECT, as gtest's fatal checks need a function that returns void. If the top level of the
    // JSON is no table, the caller gets an empty one and carries on.
    EXPECT_TRUE(success) << text;
    return value.IsTable() ? *value.AsTable() : JsonTable();
}

// BankJson("b1", 10, 5) gives {"object_type":"bank", "object_id":"b1", "updated_on":10,
// "balances":{"coins":5}}. The id is pasted in unescaped, so it must not contain quotes or
// backslashes.
inline std::string BankJson(const std::string& id, std::int64_t updatedOn, int coins) {
    return R"({"object_type":"bank", "object_id":")" + id + R"(", "updated_on":)" +
           std::to_string(updatedOn) + R"(, "balances":{"coins":)" + std::to_string(coins) + "}}";
}

// The last argument is raw JSON members without a leading comma, such as "items":{"key":2}; when
// it is empty the comma is left out too, so the object stays valid.
inline std::string Record(const std::string& type, const std::string& id,
                          const std::string& more = "") {
    return R"({"object_type":")" + type + R"(", "object_id":")" + id + R"(", "updated_on":10)" +
           (more.empty() ? "" : ", " + more) + "}";
}

// A file that cannot be opened reads as an empty vector, since an iterator on a failed stream
// equals the end iterator.
inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const fs::path& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every test starts from a process-like state: fresh registries, a private data folder and
// resource root, an unopened preferences store and a fresh engine; "bank", "currency",
// "base_inventory", "rich" and "scalars" are registered.
class CacheFixture : public ServerObjectTest {
protected:
    // The cache and queue members already exist here, as gtest builds the fixture before calling
    // SetUp. Types are registered last, after the base class has prepared the registries.
    void SetUp() override {
        ServerObjectTest::SetUp();
        Platform::Log::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_data.Path());
        Platform::Resources::SetRoot(m_resources.Path());
        Engine::HeadlessHost::Reset();
        RegisterTypes();
    }
    // Undoes SetUp in reverse. The temporary folders are members and outlive this call, so the
    // paths are reset while the folders still exist.
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::Reset();
        ServerObjectTest::TearDown();
    }

    static void RegisterTypes() {
        ZBServer::ServerObjectFactory::RegisterType<Bank>("bank");
        ZBServer::ServerObjectFactory::RegisterType<Currency>("currency");
        ZBServer::ServerObjectFactory::RegisterType<Inventory>("base_inventory");
        ZBServer::ServerObjectFactory::RegisterType<Rich>("rich");
        ZBServer::ServerObjectFactory::RegisterType<Scalars>("scalars");
    }

    fs::path DataFile(const std::string& name) const { return m_data.Path() / name; }
    fs::path Gz(int generation) const {
        return DataFile("rovik_cache.dat.gz" + std::to_string(generation));
    }
    fs::path PackagedSnapshot() const {
        return m_resources.Path() / "Configs" / "rovik_cache_serialized.bytes";
    }

    // A reply's records cached for disk as the answer to `key`.
    ZBServer::ServerCache::HandlerPtr Answer(ServerCache& cache, const std::string& key,
                                             const std::string& reply) {
        Request request;
        request.cacheToDisk = true;
        return cache.CreateObjectHandler(DecodeTable(reply), key, request);
    }

    // The bank's coins as a freshly started cache reads them from the files.
    int CoinsAfterRestart(const std::string& id = "b1") {
        // Drops the preferences held in memory, so the new cache has to work from what was
        // written. Its clock stands at 5000, later than the fixture's starting 1000, and a result
        // of -1 means the bank was not found.
        Platform::Prefs::Reset();
        ServerCache fresh{[] { return std::int64_t{5000}; }};
        fresh.LoadCache();
        auto bank = fresh.GetObjectFromCache<Bank>(id);
        return bank ? bank->balances["coins"] : -1;
    }

    // The records of a snapshot file, by id.
    std::vector<std::string> IdsIn(const fs::path& file) {
        // Deserialize needs a cache to work with; a throwaway one keeps m_cache untouched. A file
        // that cannot be decompressed or deserialized gives an empty list, just as a snapshot
        // without records does.
        ServerCache scratch;
        const std::vector<std::uint8_t> bytes = ReadBytes(file);
        std::optional<std::vector<std::uint8_t>> graph = CacheSerializer::Decompress(bytes);
        if (!graph) return {};
        std::optional<CacheSerializer> snapshot = CacheSerializer::Deserialize(*graph, scratch);
        std::vector<std::string> ids;
        if (snapshot) {
            for (const auto& [id, record] : snapshot->cacheObjects)
                ids.push_back(id);
        }
        return ids;
    }

    // Writes `snapshot` in the file form.
    static void WriteSnapshot(const fs::path& path, const CacheSerializer& snapshot) {
        std::optional<std::vector<std::uint8_t>> file =
            CacheSerializer::Compress(snapshot.Serialize());
        // A failure here leaves this helper only; the calling test goes on, without the file.
        ASSERT_TRUE(file);
        WriteBytes(path, *file);
    }

    // A snapshot holding the given records (one per reply entry, typed by its "object_type").
    static CacheSerializer SnapshotOf(const std::vector<std::string>& records) {
        CacheSerializer snapshot;
        for (const std::string& text : records) {
            JsonTable table = DecodeTable(text);
            auto record = ZBServer::ServerObjectFactory::CreateInstance(
                std::string(table.GetString("object_type")));
            EXPECT_NE(record, nullptr) << text;
            // An unknown type has already failed the test, so the record is skipped to avoid using
            // a null pointer.
            if (!record) continue;
            record->ParseResponse(table, true);
            // The id is copied out before the record is moved into the shared pointer. A record
            // without an id is stored under the empty string.
            std::string id = record->objectID.value_or("");
            snapshot.cacheObjects.emplace_back(
                std::move(id), std::shared_ptr<ServerObjectDocument>(std::move(record)));
        }
        return snapshot;
    }

    TestSupport::TempDir m_data{"police-cache-data"};
    TestSupport::TempDir m_resources{"police-cache-resources"};
    std::int64_t m_now = 1000;
    FakeQueue m_queue;
    // Declared after the queue and the clock value because it points at both: members are
    // destroyed in reverse, so the cache goes first. The clock reads m_now at the time of the
    // call, so a test moves time by assigning to it.
    ServerCache m_cache{&m_queue, [this] { return m_now; }};
};

}  // namespace ServerTest
