#pragma once

#include "backend/Database.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Backend {

struct PlayerRow {
    std::string id;
    std::string creationKey;
    std::string installId;
    std::string locale;
    nlohmann::json abGroups = nlohmann::json::object();
    nlohmann::json record = nlohmann::json::object();  // the "player" record as served
};

// A per-player document kept by the service (bank, inventory, journal state, consents).
struct DocumentRow {
    nlohmann::json body;  // balances object, consent list, ...
    std::int64_t createdOn = 0;
    std::int64_t updatedOn = 0;
};

struct MutationEntry {
    int index = 0;
    bool bank = true;  // false: an inventory item
    std::string type;
    int amount = 0;
    std::string description;
    std::string code;
    bool applies = true;  // false: acknowledged and kept, but no balance changes
};

// What one journal upload left behind, all read in the upload's own transaction, so the
// index, the stamps and the balances of one answer belong together.
struct MutationResult {
    int currentIndex = 0;
    int applied = 0;
    int overInventoryCodes = 0;  // entries for a new item in a full inventory
    bool bankChanged = false;
    bool inventoryChanged = false;
    DocumentRow state;  // the journal state's stamps (body unused)
    DocumentRow bank;
    DocumentRow inventory;
};

struct ConsentElement {
    std::string consentId;
    std::string status;
    std::int64_t deviceTime = 0;
};

struct AnalyticsEventRow {
    std::string playerId;
    std::string eventType;
    nlohmann::json event;
    bool forceRecord = false;
};

// The first answer to a POST or PUT that carried a request id: a request sent again with the
// same id gets this answer and is not applied again.
struct AppliedRequest {
    std::string playerId;
    std::string requestId;
    std::string method;
    std::string path;
    int httpStatus = 200;
    int code = 200;
    std::string message;
    nlohmann::json resources = nlohmann::json::object();
};

struct ImpressionRow {
    std::string playerId;
    std::string vendorId;
    std::string ildrResponse;
    std::int64_t deviceTimeMs = 0;
    std::string clientUniqueId;
};

// Everything the service keeps, in one SQLite database (WAL). Changes are serialised by one
// lock on one connection, and every change of several rows runs in one transaction; reads of
// a database file run on connections of their own, so they never wait for a change (they see
// the last one committed). An in-memory database has the one connection for both. Errors
// throw StoreError.
class Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Makes every store call one request makes on this thread a single write transaction, so
    // its effect and the record of its id are kept together or not at all: a kill at any
    // instant leaves both or neither. The write begins with the first store call made while
    // it lives (what the request reads elsewhere before that, such as the content files,
    // waits for no store lock; nothing it reads elsewhere after that may wait for a store
    // call of another thread), and the unit's own reads see its changes. Left without
    // Commit, everything it wrote is rolled back.
    class RequestUnit {
    public:
        explicit RequestUnit(Store& store);
        ~RequestUnit();
        RequestUnit(const RequestUnit&) = delete;
        RequestUnit& operator=(const RequestUnit&) = delete;

        // Keeps what the request changed, with `applied` recorded under its id when given.
        void Commit(const AppliedRequest* applied);

    private:
        friend class Store;
        void Begin();

        Store& m_store;
        RequestUnit* m_outer;
        std::unique_lock<std::recursive_mutex> m_lock;
        std::optional<Transaction> m_tx;
    };

    // Empty path: in-memory. Creates the file owner-only, since it holds creation keys.
    void Open(const std::string& path);
    void Close();

    // Server clock for "created_on"/"updated_on": epoch ms, strictly increasing, also across
    // restarts.
    std::int64_t NextStamp();
    // Stamp of a content family: kept while its text (hash) stays the same, new on a change.
    std::int64_t ContentStamp(const std::string& family, const std::string& hash);

    // Whether reads have connections of their own (a database file), so they never wait
    // for a write; an in-memory store reads on the writer, under its lock.
    bool ReadsBesideWrites() const { return !m_path.empty(); }

    std::optional<PlayerRow> FindPlayer(const std::string& id);
    // The player's creation key alone, for checking a signature (nothing else is read).
    std::optional<std::string> CreationKey(const std::string& id);
    std::optional<PlayerRow> FindPlayerByCreation(const std::string& installId,
                                                  const std::string& fingerprint);
    // Stamps the record and creates the player's bank (with `bankBalances`), inventory and
    // journal state. False when the id is taken. With a fingerprint, a player made before
    // from the same install id and fingerprint is looked up in the same write: `row` becomes
    // that one, `existed` is set and nothing is added, so identical creations at one instant
    // make one player. A player made for `origin` (the address that asked, as
    // RateLimiter::AddressKey gives it) is charged to it, with all it stores later.
    bool InsertPlayer(PlayerRow& row, const std::string& fingerprint,
                      const nlohmann::json& bankBalances, bool* existed = nullptr,
                      const std::string& origin = {});
    // `change` edits the record and says whether it changed; a change is stamped and saved.
    // Nullopt for an unknown player.
    std::optional<nlohmann::json> UpdatePlayer(const std::string& id,
                                               const std::function<bool(nlohmann::json&)>& change);

    DocumentRow Bank(const std::string& playerId);
    DocumentRow Inventory(const std::string& playerId);
    DocumentRow MutationState(const std::string& playerId);  // body: current index (int)
    // Applies, in index order, at most `maxApplied` of the entries past the last applied
    // index; later ones wait for the next upload. An inventory takes at most
    // `maxInventoryCodes` different items.
    MutationResult ApplyMutations(const std::string& playerId, std::vector<MutationEntry> entries,
                                  std::size_t maxApplied, std::size_t maxInventoryCodes = SIZE_MAX);
    std::vector<int> AppliedMutationIndexes(const std::string& playerId);

    // True when something changed (a new consent id, or a later answer for a known one).
    bool UpsertConsents(const std::string& playerId, const std::vector<ConsentElement>& elements);
    std::optional<DocumentRow> ConsentRecord(const std::string& playerId);  // body: list
    std::vector<ConsentElement> Consents(const std::string& playerId);

    std::optional<AppliedRequest> FindAppliedRequest(const std::string& playerId,
                                                     const std::string& requestId);
    // False when the id was recorded before (the first answer stays).
    bool AddAppliedRequest(const AppliedRequest& applied);
    // In the order they were applied.
    std::vector<AppliedRequest> AppliedRequests();

    // Records one delivery of a request; false when the same one was received before.
    bool AddReceipt(const std::string& playerId, const std::string& endpoint,
                    const std::string& requestHash);
    // The receipt and the events in one transaction; false (nothing stored) for a repeat.
    bool AddAnalyticsBatch(const std::string& playerId, const std::string& requestHash,
                           const nlohmann::json& events, bool forceRecord);
    bool AddImpression(const std::string& requestHash, const ImpressionRow& row);
    // The body's receipt and its records in one transaction; false (nothing stored) when that
    // body was received before: an uploader re-sends a batch whose answer it never saw.
    bool AddTypedEvents(const std::string& bodySha256, const std::vector<std::string>& records);

    // What a player's signed calls may store in all (event texts, impressions, journal
    // descriptions); what all players made for one address may (creations included), since
    // a player costs one unsigned call; and how large the database may grow.
    void SetStorageQuota(std::int64_t bytes) { m_storageQuota = bytes; }
    void SetAddressQuota(std::int64_t bytes) { m_addressQuota = bytes; }
    void SetDatabaseBudget(std::int64_t bytes) { m_databaseBudget = bytes; }
    static constexpr std::int64_t DEFAULT_STORAGE_QUOTA = 32 * 1024 * 1024;
    static constexpr std::int64_t DEFAULT_ADDRESS_QUOTA = 128 * 1024 * 1024;
    static constexpr std::int64_t DEFAULT_DATABASE_BUDGET = 2LL * 1024 * 1024 * 1024;
    enum class Room { ENOUGH, PLAYER_FULL, ADDRESS_FULL, DATABASE_FULL };
    // Whether `bytes` more may be stored for the player, or what is full.
    Room StorageRoom(const std::string& playerId, std::int64_t bytes);
    // Whether a player of about `bytes` may be made for `origin`.
    Room CreationRoom(const std::string& origin, std::int64_t bytes);
    bool HasStorageRoom(const std::string& playerId, std::int64_t bytes) {
        return StorageRoom(playerId, bytes) == Room::ENOUGH;
    }
    void AddStorage(const std::string& playerId, std::int64_t bytes);
    // The database's size (pages in use and free).
    std::int64_t DatabaseBytes();

    std::vector<PlayerRow> Players();
    std::vector<AnalyticsEventRow> AnalyticsEvents();
    std::vector<ImpressionRow> Impressions();
    std::vector<std::string> TypedEvents();

    // The writer connection's "PRAGMA synchronous" (2: FULL, every commit reaches the disk).
    int SyncMode();

    // Read connections open at once, kept for reuse: one a core, since more only wait on
    // each other.
    static std::size_t ReaderCount();
    // The schema this build writes (PRAGMA user_version); older files are brought up to it.
    static constexpr int SCHEMA_VERSION = 2;

private:
    class Reader;

    // The writer's lock; a request unit of this thread begins its write first.
    std::unique_lock<std::recursive_mutex> Lock();
    // The request unit of this thread on this store, begun or not; null when none.
    RequestUnit* Unit();
    bool AddAppliedRequestLocked(const AppliedRequest& applied);
    std::int64_t NextStampLocked();
    static std::vector<ConsentElement> ConsentsOn(const Database& db, const std::string& playerId);
    void CreateSchema();
    void Migrate();
    DocumentRow BalancesLocked(const char* table, const std::string& playerId);
    void SaveBalancesLocked(const char* table, const std::string& playerId, const DocumentRow& row);
    bool InsertReceiptLocked(const std::string& playerId, const std::string& endpoint,
                             const std::string& requestHash);

    // Reads a row of `table` on a reader; nullopt when it is missing.
    std::optional<DocumentRow> ReadBalances(const char* table, const std::string& playerId);

    Database m_db;  // the writer
    // Recursive: the calls a request unit makes take it again on the thread that holds it.
    std::recursive_mutex m_mutex;
    std::int64_t m_lastStamp = 0;
    std::atomic<std::int64_t> m_storageQuota{DEFAULT_STORAGE_QUOTA};
    std::atomic<std::int64_t> m_addressQuota{DEFAULT_ADDRESS_QUOTA};
    std::atomic<std::int64_t> m_databaseBudget{DEFAULT_DATABASE_BUDGET};
    std::string m_path;  // empty: in memory, the writer also reads

    std::mutex m_readersMutex;
    std::condition_variable m_readerFree;
    std::vector<std::unique_ptr<Database>> m_readers;
    std::size_t m_readersOut = 0;
};

}  // namespace Backend
