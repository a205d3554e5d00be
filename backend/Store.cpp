/*
 * Keeps players, balances, mutations, consents, receipts and events in one SQLite database, with
 * one connection for writing and a pool for reading. A write takes Lock(), usually with a
 * Transaction around its steps, and leaving before the commit rolls that back. Reads go through a
 * Reader, which borrows a pooled connection or, for an in-memory store or inside a request unit,
 * the writer itself. A RequestUnit joins the calls one thread makes for a request into a single
 * transaction, ended by its Commit. Methods whose names end in Locked expect the caller to hold
 * the lock already, and Open must run before the rest.
 */
#include "backend/Store.h"

#include "backend/JsonText.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace Backend {

namespace {

// Table names spliced into the balance SQL, since SQLite binds values but not names. Both tables
// have the same columns, so one set of functions serves them.
constexpr const char* BANKS = "banks";
constexpr const char* INVENTORIES = "inventories";

// Wall clock in milliseconds, which can stand still or step back. It is stored directly only as a
// time of arrival or application; stamps that must grow go through NextStampLocked.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Text that does not parse gives the fallback instead of an error, so one damaged column does not
// make a whole row unreadable. Valid JSON of an unexpected type passes through, which is why the
// balance readers also check for an object.
nlohmann::json ParseOr(const std::string& text, nlohmann::json fallback) {
    nlohmann::json value = ParseJson(text);
    return value.is_discarded() ? fallback : value;
}

// The sum is made in 64 bits and then clamped to the range of int, so a balance stops at the limit
// instead of wrapping: 2147483647 plus 5 stays 2147483647.
int SaturatedAdd(std::int64_t balance, std::int64_t amount) {
    return static_cast<int>(std::clamp<std::int64_t>(balance + amount, INT_MIN, INT_MAX));
}

// Reads by position, so the order here must match PLAYER_COLUMNS; a column added there has to be
// added here at the same place.
PlayerRow ReadPlayer(const Statement& st) {
    PlayerRow row;
    row.id = st.Text(0);
    row.creationKey = st.Text(1);
    row.installId = st.Text(2);
    row.locale = st.Text(3);
    row.abGroups = ParseOr(st.Text(4), nlohmann::json::object());
    row.record = ParseOr(st.Text(5), nlohmann::json::object());
    return row;
}

// Every row the statement gives, each made by `read`.
template <class Read>
auto Rows(Statement& st, Read read) -> std::vector<decltype(read(st))> {
    // The element type follows from what `read` returns, so the same loop serves rows, strings and
    // plain numbers.
    std::vector<decltype(read(st))> out;
    while (st.Step())
        out.push_back(read(st));
    return out;
}

// Ends in a space because the callers append their own WHERE or ORDER BY directly.
constexpr const char* PLAYER_COLUMNS =
    "SELECT id, creation_key, install_id, locale, ab_groups, record FROM players ";

}  // namespace

// A connection to read on, for as long as it lives: an idle reader (or a new one) for a
// database file, the writer under its lock for an in-memory one.
class Store::Reader {
public:
    // Blocks while ReaderCount() readers are out. A caller should therefore not hold one Reader
    // while asking for another: if each thread held one and waited for a second, none would be
    // given back.
    explicit Reader(Store& store) : m_store(store) {
        // A request unit reads on the writer, so it sees what it changed itself.
        if (store.m_path.empty() || store.Unit() != nullptr) {
            // Lock() also begins the unit's transaction if it has not begun, so even a read inside
            // a unit holds the writer until the unit ends or commits.
            m_lock = store.Lock();
            return;
        }
        {
            std::unique_lock lock(store.m_readersMutex);
            store.m_readerFree.wait(lock, [&] { return store.m_readersOut < ReaderCount(); });
            // Counted before the connection exists, so readers still being opened count against
            // the limit. A new one is opened only when none is idle, which keeps open and idle
            // connections together within ReaderCount().
            ++store.m_readersOut;
            if (!store.m_readers.empty()) {
                m_own = std::move(store.m_readers.back());
                store.m_readers.pop_back();
                return;
            }
        }
        // Opened outside m_readersMutex, so that a slow open does not hold up threads returning or
        // taking other readers.
        try {
            m_own = std::make_unique<Database>();
            m_own->Open(store.m_path);
            // Makes SQLite refuse writes on this connection; changes have to go through the writer
            // and its lock.
            m_own->Exec("PRAGMA query_only=ON");
        } catch (...) {
            // The destructor does not run for an object whose constructor threw, so the place in
            // the count is given back here. Without it each failed open would shrink the pool for
            // good, until waiting readers never woke.
            Release(nullptr);
            throw;
        }
    }
    ~Reader() {
        // With no connection of its own the reader was on the writer, took no place in the count
        // and has only its lock to drop.
        if (m_own) Release(std::move(m_own));
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    Database& Db() const { return m_own ? *m_own : m_store.m_db; }

private:
    // Gives the place back and, if there is a connection, keeps it for the next reader. After
    // Close the path is empty, so a connection that was still out is closed instead of pooled.
    void Release(std::unique_ptr<Database> db) {
        {
            std::lock_guard lock(m_store.m_readersMutex);
            --m_store.m_readersOut;
            if (db && !m_store.m_path.empty()) m_store.m_readers.push_back(std::move(db));
        }
        // Notified after the mutex is released, so the woken thread can take it at once. One place
        // came free, so one waiter is enough.
        m_store.m_readerFree.notify_one();
    }

    Store& m_store;
    std::unique_lock<std::recursive_mutex> m_lock;
    std::unique_ptr<Database> m_own;
};

namespace {

// The request unit under way on this thread, if any.
thread_local Store::RequestUnit* t_unit = nullptr;

}  // namespace

// Only registers the unit for this thread; neither lock nor transaction is taken until the first
// store call needs them. The unit must be destroyed on the same thread, and nested units in
// reverse order, because each puts back the one it found.
Store::RequestUnit::RequestUnit(Store& store) : m_store(store), m_outer(t_unit) {
    t_unit = this;
}

Store::RequestUnit::~RequestUnit() {
    m_tx.reset();  // rolls back unless committed
    // Released after the rollback: the transaction runs on the shared writer, and another thread
    // must not get that connection while it is still open.
    m_lock = {};
    t_unit = m_outer;
}

// May be called any number of times; only the first call since construction or the last Commit
// does something. The lock comes before the transaction and is held on, so other threads' writes
// wait for the whole unit.
void Store::RequestUnit::Begin() {
    if (m_tx) return;
    m_lock = std::unique_lock(m_store.m_mutex);
    m_tx.emplace(m_store.m_db);
}

// Stores the request's answer, if given, in the same transaction as the request's changes, so
// after a crash either both are there or neither is. If the commit throws, the transaction stays
// in place for the destructor to roll back.
void Store::RequestUnit::Commit(const AppliedRequest* applied) {
    if (applied != nullptr) {
        // A request that has not touched the store yet has no transaction, but its answer still
        // needs one.
        Begin();
        m_store.AddAppliedRequestLocked(*applied);
    }
    if (m_tx) m_tx->Commit();
    // Cleared so that a later store call in the same unit begins a new transaction, which needs
    // its own Commit to last.
    m_tx.reset();
    m_lock = {};
}

// A unit counts only for the store it was made for, so a call to a second store on the same thread
// does not join its transaction. Only the innermost unit is looked at.
Store::RequestUnit* Store::Unit() {
    RequestUnit* unit = t_unit;
    return unit != nullptr && &unit->m_store == this ? unit : nullptr;
}

// Begins the unit's transaction first, so that whatever the caller writes belongs to it. The mutex
// is recursive: the returned lock ends with the calling method while the unit keeps its own hold
// until it commits or ends.
std::unique_lock<std::recursive_mutex> Store::Lock() {
    if (RequestUnit* unit = Unit()) unit->Begin();
    return std::unique_lock(m_mutex);
}

// Connects the writer, brings the tables up to date and loads the last stamp. Pooled readers are
// dropped first, since they may point at an earlier file.
void Store::Open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard readers(m_readersMutex);
        m_readers.clear();
    }
    // Stays empty until everything below has succeeded, so a throw on the way leaves no path from
    // which a Reader could open a half-prepared file.
    m_path.clear();
    if (!path.empty()) {
        // Create it owner-only before SQLite does; the WAL and shm files inherit the mode.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Closed before SQLite opens the file, because on POSIX closing any descriptor of a file
        // drops all the locks the process holds on it. If creating it failed, the error is left
        // for SQLite's own open to meet.
        if (fd >= 0) ::close(fd);
    }
    m_db.Open(path);
    // In WAL mode pooled readers keep reading the last committed state while the writer writes. An
    // in-memory database does not take this mode, but there all reads use the writer anyway.
    m_db.Exec("PRAGMA journal_mode=WAL");
    // An answered journal upload must survive a power cut: NORMAL may lose the last commits.
    m_db.Exec("PRAGMA synchronous=FULL");
    // SQLite has this off by default, keeps it per connection and ignores a change inside a
    // transaction, so it is set here, before CreateSchema opens one.
    m_db.Exec("PRAGMA foreign_keys=ON");
    CreateSchema();
    Migrate();
    Statement st(m_db, "SELECT value FROM meta WHERE key = 'last_stamp'");
    // Continuing from the stored value keeps stamps growing over a restart, even if the clock was
    // set back meanwhile. A new database has no such row and starts from 0.
    m_lastStamp = st.Step() ? st.Int(0) : 0;
    m_path = path;
}

// Clears the path before closing the writer, so readers still out are closed on return and not
// pooled.
void Store::Close() {
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard readers(m_readersMutex);
        m_readers.clear();
    }
    m_path.clear();
    m_db.Close();
}

// Asks the writer and not a pooled reader, because the setting belongs to each connection. SQLite
// answers 1 for NORMAL and 2 for FULL; -1 means no row came back.
int Store::SyncMode() {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, "PRAGMA synchronous");
    return st.Step() ? static_cast<int>(st.Int(0)) : -1;
}

void Store::CreateSchema() {
    // One commit for all the tables: each statement on its own would sync the disk once more.
    Transaction tx(m_db);
    // Runs on each Open and leaves existing tables untouched, so a column changed here does not
    // reach an existing file; that takes a step in Migrate. The receipt, event and storage tables
    // have no foreign key and accept a player id without a players row, while balances, mutations
    // and consents need one.
    m_db.Exec(R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY,
  creation_key TEXT NOT NULL,
  install_id TEXT NOT NULL,
  creation_fingerprint TEXT NOT NULL,
  locale TEXT NOT NULL,
  ab_groups TEXT NOT NULL,
  record TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS banks (
  player_id TEXT PRIMARY KEY REFERENCES players (id),
  balances TEXT NOT NULL, created_on INTEGER NOT NULL, updated_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS inventories (
  player_id TEXT PRIMARY KEY REFERENCES players (id),
  balances TEXT NOT NULL, created_on INTEGER NOT NULL, updated_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS mutation_states (
  player_id TEXT PRIMARY KEY REFERENCES players (id),
  current_index INTEGER NOT NULL, created_on INTEGER NOT NULL, updated_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS applied_mutations (
  player_id TEXT NOT NULL REFERENCES players (id),
  mutation_index INTEGER NOT NULL,
  object_type TEXT NOT NULL, type TEXT NOT NULL, code TEXT NOT NULL,
  amount INTEGER NOT NULL, description TEXT NOT NULL, applied_on INTEGER NOT NULL,
  PRIMARY KEY (player_id, mutation_index));
CREATE TABLE IF NOT EXISTS consent_records (
  player_id TEXT PRIMARY KEY REFERENCES players (id),
  created_on INTEGER NOT NULL, updated_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS consents (
  player_id TEXT NOT NULL REFERENCES players (id),
  consent_id TEXT NOT NULL, status TEXT NOT NULL, device_time INTEGER NOT NULL,
  PRIMARY KEY (player_id, consent_id));
CREATE TABLE IF NOT EXISTS request_receipts (
  player_id TEXT NOT NULL, endpoint TEXT NOT NULL, request_hash TEXT NOT NULL,
  received_on INTEGER NOT NULL,
  PRIMARY KEY (player_id, endpoint, request_hash));
CREATE TABLE IF NOT EXISTS applied_requests (
  player_id TEXT NOT NULL, request_id TEXT NOT NULL, method TEXT NOT NULL, path TEXT NOT NULL,
  http_status INTEGER NOT NULL, code INTEGER NOT NULL, message TEXT NOT NULL,
  resources TEXT NOT NULL, applied_on INTEGER NOT NULL,
  PRIMARY KEY (player_id, request_id));
CREATE TABLE IF NOT EXISTS analytics_events (
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL, event_type TEXT NOT NULL, event TEXT NOT NULL,
  force_record INTEGER NOT NULL, received_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ad_impressions (
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL, vendor_id TEXT NOT NULL, ildr_response TEXT NOT NULL,
  device_time_ms INTEGER NOT NULL, client_unique_id TEXT NOT NULL, received_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS typed_events (
  id INTEGER PRIMARY KEY, record TEXT NOT NULL, received_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS player_storage (
  player_id TEXT PRIMARY KEY, bytes INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS player_origins (
  player_id TEXT PRIMARY KEY, address TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS address_storage (
  address TEXT PRIMARY KEY, bytes INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS typed_event_receipts (
  body_sha256 TEXT PRIMARY KEY, received_on INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS content_versions (
  family TEXT PRIMARY KEY, hash TEXT NOT NULL, stamp INTEGER NOT NULL);
)sql");
    tx.Commit();
}

namespace {

std::int64_t PragmaValue(const Database& db, const char* pragma) {
    Statement st(db, pragma);
    return st.Step() ? st.Int(0) : 0;
}

}  // namespace

// Pages times page size, for example 1000 pages of 4096 bytes are 4096000. Free pages inside the
// file count too, so deleting rows does not lower the figure by itself.
std::int64_t Store::DatabaseBytes() {
    Reader reader(*this);
    return PragmaValue(reader.Db(), "PRAGMA page_count") *
           PragmaValue(reader.Db(), "PRAGMA page_size");
}

// Tells whether `bytes` more would fit, checking player, then address, then the whole database,
// and names the first limit exceeded. It reserves nothing; AddStorage does the counting. Filling a
// quota exactly is allowed: with 60 of 100 used, 40 fits and 41 does not.
Store::Room Store::StorageRoom(const std::string& playerId, std::int64_t bytes) {
    {
        // The block gives this reader back before DatabaseBytes asks for its own. Holding both
        // could leave threads waiting for each other once all readers are out.
        Reader reader(*this);
        Statement player(reader.Db(), "SELECT bytes FROM player_storage WHERE player_id = ?1");
        player.Bind(1, playerId);
        if ((player.Step() ? player.Int(0) : 0) + bytes > m_storageQuota.load()) {
            return Room::PLAYER_FULL;
        }
        Statement origin(reader.Db(),
                         "SELECT a.bytes FROM player_origins o JOIN address_storage a "
                         "ON a.address = o.address WHERE o.player_id = ?1");
        origin.Bind(1, playerId);
        // A player with no recorded origin matches no row, so its use counts as 0 and only `bytes`
        // itself is measured against the address quota.
        if ((origin.Step() ? origin.Int(0) : 0) + bytes > m_addressQuota.load()) {
            return Room::ADDRESS_FULL;
        }
    }
    return DatabaseBytes() + bytes > m_databaseBudget.load() ? Room::DATABASE_FULL : Room::ENOUGH;
}

// The check for a player who does not exist yet: there is no player total to look at, so only the
// address and the database count.
Store::Room Store::CreationRoom(const std::string& origin, std::int64_t bytes) {
    {
        Reader reader(*this);
        Statement st(reader.Db(), "SELECT bytes FROM address_storage WHERE address = ?1");
        st.Bind(1, origin);
        if ((st.Step() ? st.Int(0) : 0) + bytes > m_addressQuota.load()) {
            return Room::ADDRESS_FULL;
        }
    }
    return DatabaseBytes() + bytes > m_databaseBudget.load() ? Room::DATABASE_FULL : Room::ENOUGH;
}

// Adds to the player's total and, if an origin is recorded, to that address's total, in one
// transaction so the two cannot drift apart. A first call makes the row; a later one adds, so 100
// and then 50 give 150.
void Store::AddStorage(const std::string& playerId, std::int64_t bytes) {
    const auto lock = Lock();
    Transaction tx(m_db);
    {
        Statement st(m_db,
                     "INSERT INTO player_storage (player_id, bytes) VALUES (?1, ?2) "
                     "ON CONFLICT (player_id) DO UPDATE SET bytes = bytes + excluded.bytes");
        st.Bind(1, playerId).Bind(2, bytes).Run();
    }
    // The SELECT yields no row for a player without an origin, and then nothing is inserted. Its
    // WHERE also matters to the parser: without one SQLite could take the ON of ON CONFLICT for a
    // join condition.
    Statement st(m_db,
                 "INSERT INTO address_storage (address, bytes) "
                 "SELECT address, ?2 FROM player_origins WHERE player_id = ?1 "
                 "ON CONFLICT (address) DO UPDATE SET bytes = bytes + excluded.bytes");
    st.Bind(1, playerId).Bind(2, bytes).Run();
    tx.Commit();
}

std::size_t Store::ReaderCount() {
    // hardware_concurrency() may return 0 when the number is unknown; the minimum of 4 covers that
    // as well as small machines.
    static const std::size_t COUNT = std::max(4u, std::thread::hardware_concurrency());
    return COUNT;
}

// Brings a file up to SCHEMA_VERSION, with its version kept in SQLite's user_version. A new file
// starts at 0 and passes through here too, which is where it gets its unique index. A file at this
// version or a higher one is left alone.
void Store::Migrate() {
    Statement version(m_db, "PRAGMA user_version");
    const std::int64_t found = version.Step() ? version.Int(0) : 0;
    // Ends the read before the changes begin, since SQLite can refuse to drop an index while a
    // statement on the same connection is still reading.
    version.Reset();
    if (found >= SCHEMA_VERSION) return;
    // If rows 3, 7 and 9 share an install id and fingerprint, 3 keeps its fingerprint and the
    // others get ''. This must precede the unique index, which could not be built over duplicates.
    // The index skips '', so one install may have many players without a fingerprint.
    Transaction tx(m_db);
    // Files from before the creation was looked up in its own write may hold several players
    // for one creation: the first keeps the fingerprint, so a retry still finds it, and the
    // others keep their data but are no longer found by it.
    m_db.Exec(R"sql(
DROP INDEX IF EXISTS players_by_creation;
UPDATE players SET creation_fingerprint = ''
  WHERE creation_fingerprint != '' AND rowid NOT IN (
    SELECT MIN(rowid) FROM players WHERE creation_fingerprint != ''
    GROUP BY install_id, creation_fingerprint);
CREATE UNIQUE INDEX IF NOT EXISTS players_by_creation_once
  ON players (install_id, creation_fingerprint) WHERE creation_fingerprint != '';
)sql");
    m_db.Exec(("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str());
    tx.Commit();
}

// Gives a stamp larger than all before it, even when the clock stands still or goes back: after
// 1000, a clock at 1000 or 900 gives 1001, and a clock at 5000 gives 5000. If the caller's
// transaction rolls back, the value in memory stays ahead, so a number may be skipped but is not
// handed out twice.
std::int64_t Store::NextStampLocked() {
    m_lastStamp = std::max(NowMs(), m_lastStamp + 1);
    Statement st(m_db,
                 "INSERT INTO meta (key, value) VALUES ('last_stamp', ?1) "
                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    st.Bind(1, m_lastStamp).Run();
    return m_lastStamp;
}

std::int64_t Store::NextStamp() {
    const auto lock = Lock();
    return NextStampLocked();
}

// Gives the same stamp for as long as a family's hash stays the same, and a new one when it
// changes. Only the latest hash is kept, so going from A to B and back to A gives a third, larger
// stamp.
std::int64_t Store::ContentStamp(const std::string& family, const std::string& hash) {
    {
        // The common case, an unchanged hash, is answered here without a write and, with a pooled
        // reader, without waiting for the writer.
        Reader reader(*this);
        Statement st(reader.Db(), "SELECT hash, stamp FROM content_versions WHERE family = ?1");
        st.Bind(1, family);
        if (st.Step() && st.Text(0) == hash) return st.Int(1);
    }
    // Inside a request's unit the write is already open, and SQLite refuses a change of
    // safety level in a transaction: the stamp then commits with the request.
    const bool ownCommit = Unit() == nullptr;
    const auto lock = Lock();
    // A stamp lost in a power cut is only handed out anew, later and so larger: this commit
    // need not wait for the disk (the next full commit syncs it with its own).
    if (ownCommit) m_db.Exec("PRAGMA synchronous=NORMAL");
    // Restores full syncing on each way out, including an early return or a throw; otherwise later
    // commits of player data would run with the weaker setting. It is declared before the
    // transaction so that it is destroyed after it, when SQLite accepts the change again.
    struct FullSyncAgain {
        Database& db;
        bool active;
        ~FullSyncAgain() {
            if (!active) return;
            try {
                db.Exec("PRAGMA synchronous=FULL");
            } catch (const StoreError&) {
                // the connection is gone with whatever failed
            }
        }
    } fullSyncAgain{m_db, ownCommit};
    Transaction tx(m_db);
    {
        // Looked up again under the lock: another thread may have stored this hash since the first
        // look, and a second stamp for it would make unchanged content seem new.
        Statement st(m_db, "SELECT hash, stamp FROM content_versions WHERE family = ?1");
        st.Bind(1, family);
        if (st.Step() && st.Text(0) == hash) return st.Int(1);
    }
    const std::int64_t stamp = NextStampLocked();
    Statement st(m_db,
                 "INSERT INTO content_versions (family, hash, stamp) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (family) DO UPDATE SET hash = excluded.hash, stamp = excluded.stamp");
    st.Bind(1, family).Bind(2, hash).Bind(3, stamp).Run();
    tx.Commit();
    return stamp;
}

std::optional<PlayerRow> Store::FindPlayer(const std::string& id) {
    Reader reader(*this);
    Statement st(reader.Db(), std::string(PLAYER_COLUMNS) + "WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    return ReadPlayer(st);
}

std::optional<std::string> Store::CreationKey(const std::string& id) {
    Reader reader(*this);
    Statement st(reader.Db(), "SELECT creation_key FROM players WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    return st.Text(0);
}

// The lookup that the index from Migrate serves. InsertPlayer repeats it within its own write, so
// a miss here does not yet mean that the creation is new.
std::optional<PlayerRow> Store::FindPlayerByCreation(const std::string& installId,
                                                     const std::string& fingerprint) {
    Reader reader(*this);
    Statement st(reader.Db(), std::string(PLAYER_COLUMNS) +
                                  "WHERE install_id = ?1 AND creation_fingerprint = ?2 LIMIT 1");
    st.Bind(1, installId).Bind(2, fingerprint);
    if (!st.Step()) return std::nullopt;
    return ReadPlayer(st);
}

// Returns true when `row` holds a stored player, either new or, with *existed set, the one an
// earlier try of the same creation made. Returns false when the id belongs to another player; then
// nothing is stored and `row` is unchanged, so the caller can try another id.
bool Store::InsertPlayer(PlayerRow& row, const std::string& fingerprint,
                         const nlohmann::json& bankBalances, bool* existed,
                         const std::string& origin) {
    if (existed != nullptr) *existed = false;
    const auto lock = Lock();
    Transaction tx(m_db);
    // Done under the writer's lock, so of two simultaneous tries for one creation the second finds
    // the first's player. An empty fingerprint identifies nothing and skips the lookup.
    if (!fingerprint.empty()) {
        Statement st(m_db, std::string(PLAYER_COLUMNS) +
                               "WHERE install_id = ?1 AND creation_fingerprint = ?2 LIMIT 1");
        st.Bind(1, row.installId).Bind(2, fingerprint);
        if (st.Step()) {
            row = ReadPlayer(st);
            if (existed != nullptr) *existed = true;
            return true;
        }
    }
    {
        Statement st(m_db, "SELECT 1 FROM players WHERE id = ?1");
        st.Bind(1, row.id);
        if (st.Step()) return false;
    }
    // One stamp serves the player, both balances and the mutation state, so all of them show the
    // same creation time.
    const std::int64_t stamp = NextStampLocked();
    row.record["created_on"] = stamp;
    row.record["updated_on"] = stamp;
    {
        // The players row goes in first because the rows below refer to it by foreign key.
        Statement st(m_db,
                     "INSERT INTO players (id, creation_key, install_id, creation_fingerprint, "
                     "locale, ab_groups, record) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        st.Bind(1, row.id)
            .Bind(2, row.creationKey)
            .Bind(3, row.installId)
            .Bind(4, fingerprint)
            .Bind(5, row.locale)
            .Bind(6, DumpJson(row.abGroups))
            .Bind(7, DumpJson(row.record))
            .Run();
    }
    SaveBalancesLocked(BANKS, row.id, DocumentRow{bankBalances, stamp, stamp});
    SaveBalancesLocked(INVENTORIES, row.id, DocumentRow{nlohmann::json::object(), stamp, stamp});
    {
        // Index 0 means nothing applied yet; ApplyMutations takes only larger indexes, so the
        // first entry that counts has index 1 or more.
        Statement st(m_db,
                     "INSERT INTO mutation_states (player_id, current_index, created_on, "
                     "updated_on) VALUES (?1, 0, ?2, ?2)");
        st.Bind(1, row.id).Bind(2, stamp).Run();
    }
    if (!origin.empty()) {
        // The size of the stored texts, taken after the stamps are in the record. It is charged to
        // the address only; the player's own total in player_storage starts with the first
        // AddStorage.
        const auto bytes = static_cast<std::int64_t>(
            row.id.size() + row.creationKey.size() + row.installId.size() + fingerprint.size() +
            row.locale.size() + DumpJson(row.abGroups).size() + DumpJson(row.record).size() +
            DumpJson(bankBalances).size());
        {
            Statement st(m_db, "INSERT INTO player_origins (player_id, address) VALUES (?1, ?2)");
            st.Bind(1, row.id).Bind(2, origin).Run();
        }
        Statement st(m_db,
                     "INSERT INTO address_storage (address, bytes) VALUES (?1, ?2) "
                     "ON CONFLICT (address) DO UPDATE SET bytes = bytes + excluded.bytes");
        st.Bind(1, origin).Bind(2, bytes).Run();
    }
    tx.Commit();
    return true;
}

// Reads, changes and writes the record under one lock, so no other update can slip in between and
// be lost. An unknown id gives none.
std::optional<nlohmann::json> Store::UpdatePlayer(
    const std::string& id, const std::function<bool(nlohmann::json&)>& change) {
    const auto lock = Lock();
    Transaction tx(m_db);
    nlohmann::json record;
    {
        Statement st(m_db, "SELECT record FROM players WHERE id = ?1");
        st.Bind(1, id);
        if (!st.Step()) return std::nullopt;
        record = ParseOr(st.Text(0), nlohmann::json::object());
    }
    // `change` returning false means nothing to store: no new stamp, no write. The record is
    // handed back as `change` left it, so it should not edit before refusing.
    if (!change(record)) return record;
    record["updated_on"] = NextStampLocked();
    Statement st(m_db, "UPDATE players SET record = ?2 WHERE id = ?1");
    st.Bind(1, id).Bind(2, DumpJson(record)).Run();
    tx.Commit();
    return record;
}

// The version for use inside a write: it sees changes of the running transaction and creates a
// missing row. The players foreign key still applies, so SQLite refuses that row for an id without
// a player.
DocumentRow Store::BalancesLocked(const char* table, const std::string& playerId) {
    Statement st(m_db, std::string("SELECT balances, created_on, updated_on FROM ") + table +
                           " WHERE player_id = ?1");
    st.Bind(1, playerId);
    if (!st.Step()) {
        // Every player gets both at creation; this only covers a database edited by hand.
        const std::int64_t stamp = NextStampLocked();
        DocumentRow row{nlohmann::json::object(), stamp, stamp};
        SaveBalancesLocked(table, playerId, row);
        return row;
    }
    nlohmann::json balances = ParseOr(st.Text(0), nlohmann::json::object());
    // Valid JSON that is not an object is treated as empty, because callers look up and set codes
    // as keys.
    if (!balances.is_object()) balances = nlohmann::json::object();
    return DocumentRow{std::move(balances), st.Int(1), st.Int(2)};
}

// Replaces the whole balance document. On an existing row created_on is left as stored, whatever
// the passed row says.
void Store::SaveBalancesLocked(const char* table, const std::string& playerId,
                               const DocumentRow& row) {
    Statement st(m_db, std::string("INSERT INTO ") + table +
                           " (player_id, balances, created_on, updated_on) VALUES (?1, ?2, ?3, "
                           "?4) ON CONFLICT (player_id) DO UPDATE SET balances = "
                           "excluded.balances, updated_on = excluded.updated_on");
    st.Bind(1, playerId)
        .Bind(2, DumpJson(row.body))
        .Bind(3, row.createdOn)
        .Bind(4, row.updatedOn)
        .Run();
}

// The version for reading alone: a missing row gives none instead of being created, so no write
// lock is needed.
std::optional<DocumentRow> Store::ReadBalances(const char* table, const std::string& playerId) {
    Reader reader(*this);
    Statement st(reader.Db(), std::string("SELECT balances, created_on, updated_on FROM ") + table +
                                  " WHERE player_id = ?1");
    st.Bind(1, playerId);
    if (!st.Step()) return std::nullopt;
    nlohmann::json balances = ParseOr(st.Text(0), nlohmann::json::object());
    if (!balances.is_object()) balances = nlohmann::json::object();
    return DocumentRow{std::move(balances), st.Int(1), st.Int(2)};
}

DocumentRow Store::Bank(const std::string& playerId) {
    // Tries without the write lock first. Only a missing row goes on to BalancesLocked, which
    // looks again under the lock and creates the row if it is still absent.
    if (auto row = ReadBalances(BANKS, playerId)) return std::move(*row);
    const auto lock = Lock();
    return BalancesLocked(BANKS, playerId);
}

DocumentRow Store::Inventory(const std::string& playerId) {
    if (auto row = ReadBalances(INVENTORIES, playerId)) return std::move(*row);
    const auto lock = Lock();
    return BalancesLocked(INVENTORIES, playerId);
}

// The body is the bare index number, not an object. A player without a row gives index 0 and both
// times 0.
DocumentRow Store::MutationState(const std::string& playerId) {
    Reader reader(*this);
    Statement st(reader.Db(),
                 "SELECT current_index, created_on, updated_on FROM mutation_states WHERE "
                 "player_id = ?1");
    st.Bind(1, playerId);
    if (!st.Step()) return DocumentRow{0, 0, 0};
    return DocumentRow{st.Int(0), st.Int(1), st.Int(2)};
}

// Applies a batch in one transaction: balances, the log of entries and the index move together or
// not at all. With index 5 stored and entries 7, 4, 6, 6 sent, the order becomes 4, 6, 6, 7; 4 and
// the second 6 are skipped, and the index ends at 7 with 2 applied.
MutationResult Store::ApplyMutations(const std::string& playerId,
                                     std::vector<MutationEntry> entries, std::size_t maxApplied,
                                     std::size_t maxInventoryCodes) {
    const auto lock = Lock();
    Transaction tx(m_db);
    MutationResult result;
    {
        Statement st(m_db,
                     "SELECT current_index, created_on, updated_on FROM mutation_states WHERE "
                     "player_id = ?1");
        st.Bind(1, playerId);
        if (st.Step()) {
            result.currentIndex = static_cast<int>(st.Int(0));
            result.state.createdOn = st.Int(1);
            result.state.updatedOn = st.Int(2);
        }
    }
    // Kept to tell at the end whether the index moved, and so whether the state row needs writing.
    const int startIndex = result.currentIndex;
    result.bank = BalancesLocked(BANKS, playerId);
    result.inventory = BalancesLocked(INVENTORIES, playerId);

    // Entries are re-sent until acknowledged: only those past the last applied index count,
    // each index once, in index order.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const MutationEntry& a, const MutationEntry& b) { return a.index < b.index; });
    const std::int64_t now = NowMs();
    Statement insert(
        m_db,
        "INSERT INTO applied_mutations (player_id, mutation_index, object_type, type, "
        "code, amount, description, applied_on) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const MutationEntry& entry : entries) {
        // Stopping is harmless to the rest because the entries are sorted: the remaining ones with
        // higher indexes can be sent again. With a limit of 1 in the example above, the index
        // stops at 6 and 7 still counts next time.
        if (static_cast<std::size_t>(result.applied) >= maxApplied) break;
        // Gaps are accepted: the index moves to whichever entry comes next, so after 8 has been
        // applied a late 7 is skipped.
        if (entry.index <= result.currentIndex) continue;
        DocumentRow& doc = entry.bank ? result.bank : result.inventory;
        // An entry that does not apply leaves the balances alone but is still logged and still
        // moves the index, so it is not taken up again on the next send.
        bool applies = entry.applies && entry.type == "transaction";
        // The limit is on distinct inventory codes: at the limit, codes already held still change
        // and only new ones are turned down. Bank entries are not limited.
        if (applies && !entry.bank && !doc.body.contains(entry.code) &&
            doc.body.size() >= maxInventoryCodes) {
            ++result.overInventoryCodes;
            applies = false;
        }
        if (applies) {
            // A code not held yet counts from 0.
            const std::int64_t old = doc.body.value(entry.code, 0);
            doc.body[entry.code] = SaturatedAdd(old, entry.amount);
            (entry.bank ? result.bankChanged : result.inventoryChanged) = true;
        }
        // SQLite does not accept new bindings on a statement that has been run until it is reset.
        insert.Reset();
        insert.Bind(1, playerId)
            .Bind(2, entry.index)
            .Bind(3, entry.bank ? "bank" : "base_inventory")
            .Bind(4, entry.type)
            .Bind(5, entry.code)
            .Bind(6, entry.amount)
            .Bind(7, entry.description)
            .Bind(8, now)
            .Run();
        result.currentIndex = entry.index;
        ++result.applied;
    }
    // Stamps are drawn only for what changed, each larger than the one before, so a batch touching
    // all three documents may give bank 1001, inventory 1002 and state 1003.
    if (result.bankChanged) {
        result.bank.updatedOn = NextStampLocked();
        SaveBalancesLocked(BANKS, playerId, result.bank);
    }
    if (result.inventoryChanged) {
        result.inventory.updatedOn = NextStampLocked();
        SaveBalancesLocked(INVENTORIES, playerId, result.inventory);
    }
    if (result.currentIndex != startIndex) {
        const std::int64_t stamp = NextStampLocked();
        // 0 means that no state row was found at the start, so this stamp is also its creation
        // time.
        if (result.state.createdOn == 0) result.state.createdOn = stamp;
        result.state.updatedOn = stamp;
        Statement st(m_db,
                     "INSERT INTO mutation_states (player_id, current_index, created_on, "
                     "updated_on) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (player_id) DO UPDATE SET "
                     "current_index = excluded.current_index, updated_on = excluded.updated_on");
        st.Bind(1, playerId)
            .Bind(2, result.currentIndex)
            .Bind(3, result.state.createdOn)
            .Bind(4, result.state.updatedOn)
            .Run();
    }
    tx.Commit();
    return result;
}

std::vector<int> Store::AppliedMutationIndexes(const std::string& playerId) {
    Reader reader(*this);
    Statement st(reader.Db(),
                 "SELECT mutation_index FROM applied_mutations WHERE player_id = ?1 ORDER BY "
                 "mutation_index");
    st.Bind(1, playerId);
    return Rows(st, [](const Statement& row) { return static_cast<int>(row.Int(0)); });
}

// Stores each answer that is newer than the one held and returns whether any was stored. Elements
// are handled in list order and see the writes before them, so a repeated consent id is judged
// against the earlier element.
bool Store::UpsertConsents(const std::string& playerId,
                           const std::vector<ConsentElement>& elements) {
    const auto lock = Lock();
    Transaction tx(m_db);
    bool changed = false;
    for (const ConsentElement& element : elements) {
        Statement find(m_db,
                       "SELECT status, device_time FROM consents WHERE player_id = ?1 AND "
                       "consent_id = ?2");
        find.Bind(1, playerId).Bind(2, element.consentId);
        if (find.Step()) {
            const std::int64_t storedTime = find.Int(1);
            // With "yes" stored at time 100, another "yes" at 100 is a repeat and is skipped,
            // while "no" at 100 replaces it. An answer at 101 is stored even with the same status,
            // and one at 90 is not.
            const bool later = element.deviceTime > storedTime ||
                               (element.deviceTime == storedTime && element.status != find.Text(0));
            // An older answer arriving late (a retry from disk) must not undo a newer one.
            if (!later) continue;
        }
        Statement st(m_db,
                     "INSERT INTO consents (player_id, consent_id, status, device_time) VALUES "
                     "(?1, ?2, ?3, ?4) ON CONFLICT (player_id, consent_id) DO UPDATE SET status = "
                     "excluded.status, device_time = excluded.device_time");
        st.Bind(1, playerId).Bind(2, element.consentId).Bind(3, element.status);
        st.Bind(4, element.deviceTime).Run();
        changed = true;
    }
    // One stamp covers the whole list, and a pure repeat leaves updated_on as it was, so the
    // record does not look changed.
    if (changed) {
        const std::int64_t stamp = NextStampLocked();
        Statement st(m_db,
                     "INSERT INTO consent_records (player_id, created_on, updated_on) VALUES (?1, "
                     "?2, ?2) ON CONFLICT (player_id) DO UPDATE SET updated_on = "
                     "excluded.updated_on");
        st.Bind(1, playerId).Bind(2, stamp).Run();
    }
    tx.Commit();
    return changed;
}

// Gives the consent list as a JSON array with the record's times, or none if no consent was ever
// stored for the player.
std::optional<DocumentRow> Store::ConsentRecord(const std::string& playerId) {
    // One read transaction for both: the stamps and the list belong to one moment.
    Reader reader(*this);
    Transaction tx(reader.Db(), Transaction::READ);
    DocumentRow row;
    {
        Statement st(reader.Db(),
                     "SELECT created_on, updated_on FROM consent_records WHERE player_id = ?1");
        st.Bind(1, playerId);
        if (!st.Step()) return std::nullopt;
        row.createdOn = st.Int(0);
        row.updatedOn = st.Int(1);
    }
    // Set to an array first, so that an empty list comes out as [] and not as null.
    row.body = nlohmann::json::array();
    // Uses the connection already held: Consents() would take a second reader, outside this read
    // transaction.
    for (const ConsentElement& element : ConsentsOn(reader.Db(), playerId)) {
        row.body.push_back({{"consent_id", element.consentId},
                            {"status", element.status},
                            {"device_time", element.deviceTime}});
    }
    return row;
}

std::vector<ConsentElement> Store::Consents(const std::string& playerId) {
    Reader reader(*this);
    return ConsentsOn(reader.Db(), playerId);
}

// Takes the connection from the caller so it can run inside a transaction already open there. The
// order by id makes the result the same from call to call.
std::vector<ConsentElement> Store::ConsentsOn(const Database& db, const std::string& playerId) {
    Statement st(db,
                 "SELECT consent_id, status, device_time FROM consents WHERE player_id = ?1 "
                 "ORDER BY consent_id");
    st.Bind(1, playerId);
    return Rows(st, [](const Statement& row) {
        return ConsentElement{row.Text(0), row.Text(1), row.Int(2)};
    });
}

// Returns true the first time a player sends this hash to this endpoint and false for a repeat.
// The key holds all three, so the same hash at another endpoint or from another player is new.
bool Store::InsertReceiptLocked(const std::string& playerId, const std::string& endpoint,
                                const std::string& requestHash) {
    Statement st(m_db,
                 "INSERT INTO request_receipts (player_id, endpoint, request_hash, received_on) "
                 "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
    st.Bind(1, playerId).Bind(2, endpoint).Bind(3, requestHash).Bind(4, NowMs()).Run();
    // An insert skipped by DO NOTHING changes no row. The count belongs to the connection's latest
    // write, so it must be read before any other.
    return m_db.Changes() > 0;
}

bool Store::AddReceipt(const std::string& playerId, const std::string& endpoint,
                       const std::string& requestHash) {
    const auto lock = Lock();
    return InsertReceiptLocked(playerId, endpoint, requestHash);
}

namespace {

constexpr const char* APPLIED_COLUMNS =
    "SELECT player_id, request_id, method, path, http_status, code, message, resources "
    "FROM applied_requests ";

// Reads by position in the order of APPLIED_COLUMNS; the two have to change together.
AppliedRequest ReadApplied(const Statement& st) {
    AppliedRequest row;
    row.playerId = st.Text(0);
    row.requestId = st.Text(1);
    row.method = st.Text(2);
    row.path = st.Text(3);
    row.httpStatus = static_cast<int>(st.Int(4));
    row.code = static_cast<int>(st.Int(5));
    row.message = st.Text(6);
    row.resources = ParseOr(st.Text(7), nlohmann::json::object());
    return row;
}

}  // namespace

std::optional<AppliedRequest> Store::FindAppliedRequest(const std::string& playerId,
                                                        const std::string& requestId) {
    Reader reader(*this);
    Statement st(reader.Db(),
                 std::string(APPLIED_COLUMNS) + "WHERE player_id = ?1 AND request_id = ?2");
    st.Bind(1, playerId).Bind(2, requestId);
    if (!st.Step()) return std::nullopt;
    return ReadApplied(st);
}

bool Store::AddAppliedRequest(const AppliedRequest& applied) {
    const auto lock = Lock();
    return AddAppliedRequestLocked(applied);
}

// The first answer stored for a player's request id stays: a second one is ignored and gives
// false, so a repeated request keeps finding the original answer.
bool Store::AddAppliedRequestLocked(const AppliedRequest& applied) {
    Statement st(m_db,
                 "INSERT INTO applied_requests (player_id, request_id, method, path, http_status, "
                 "code, message, resources, applied_on) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                 "?9) ON CONFLICT DO NOTHING");
    st.Bind(1, applied.playerId)
        .Bind(2, applied.requestId)
        .Bind(3, applied.method)
        .Bind(4, applied.path)
        .Bind(5, applied.httpStatus)
        .Bind(6, applied.code)
        .Bind(7, applied.message)
        .Bind(8, DumpJson(applied.resources))
        .Bind(9, NowMs())
        .Run();
    return m_db.Changes() > 0;
}

std::vector<AppliedRequest> Store::AppliedRequests() {
    Reader reader(*this);
    Statement st(reader.Db(), std::string(APPLIED_COLUMNS) + "ORDER BY rowid");
    return Rows(st, ReadApplied);
}

// Stores a batch once. The receipt and the events share one transaction, so a failure midway
// leaves no receipt, and a retry is stored in full instead of being taken for a repeat. False
// means that the batch was already there.
bool Store::AddAnalyticsBatch(const std::string& playerId, const std::string& requestHash,
                              const nlohmann::json& events, bool forceRecord) {
    const auto lock = Lock();
    Transaction tx(m_db);
    if (!InsertReceiptLocked(playerId, "analytics_events", requestHash)) return false;
    const std::int64_t now = NowMs();
    Statement st(m_db,
                 "INSERT INTO analytics_events (player_id, event_type, event, force_record, "
                 "received_on) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const nlohmann::json& event : events) {
        // A missing or non-string type is stored as an empty string; the event itself is kept in
        // full either way.
        const auto type = event.find("event_type");
        st.Reset();
        st.Bind(1, playerId)
            .Bind(2, type != event.end() && type->is_string() ? type->get<std::string>() : "")
            .Bind(3, DumpJson(event))
            .Bind(4, forceRecord ? 1 : 0)
            .Bind(5, now)
            .Run();
    }
    tx.Commit();
    return true;
}

// Works like AddAnalyticsBatch, with the receipt under an endpoint name of its own, so the same
// hash received as analytics does not block it.
bool Store::AddImpression(const std::string& requestHash, const ImpressionRow& row) {
    const auto lock = Lock();
    Transaction tx(m_db);
    if (!InsertReceiptLocked(row.playerId, "mopub-impressions", requestHash)) return false;
    Statement st(m_db,
                 "INSERT INTO ad_impressions (player_id, vendor_id, ildr_response, "
                 "device_time_ms, client_unique_id, received_on) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    st.Bind(1, row.playerId)
        .Bind(2, row.vendorId)
        .Bind(3, row.ildrResponse)
        .Bind(4, row.deviceTimeMs)
        .Bind(5, row.clientUniqueId)
        .Bind(6, NowMs())
        .Run();
    tx.Commit();
    return true;
}

// These receipts are keyed by the body's hash alone, with no player, so an identical body is
// stored once whoever sends it. Receipt and records are again committed together.
bool Store::AddTypedEvents(const std::string& bodySha256, const std::vector<std::string>& records) {
    const auto lock = Lock();
    Transaction tx(m_db);
    const std::int64_t now = NowMs();
    Statement receipt(m_db,
                      "INSERT INTO typed_event_receipts (body_sha256, received_on) VALUES (?1, ?2) "
                      "ON CONFLICT DO NOTHING");
    receipt.Bind(1, bodySha256).Bind(2, now).Run();
    if (m_db.Changes() == 0) return false;
    Statement st(m_db, "INSERT INTO typed_events (record, received_on) VALUES (?1, ?2)");
    for (const std::string& record : records) {
        st.Reset();
        st.Bind(1, record).Bind(2, now).Run();
    }
    tx.Commit();
    return true;
}

// The rowid follows the order of insertion, so players come out in the order they were created.
std::vector<PlayerRow> Store::Players() {
    Reader reader(*this);
    Statement st(reader.Db(), std::string(PLAYER_COLUMNS) + "ORDER BY rowid");
    return Rows(st, ReadPlayer);
}

std::vector<AnalyticsEventRow> Store::AnalyticsEvents() {
    Reader reader(*this);
    Statement st(reader.Db(),
                 "SELECT player_id, event_type, event, force_record FROM analytics_events ORDER BY "
                 "id");
    return Rows(st, [](const Statement& row) {
        // An event whose stored text does not parse comes back as null and keeps its place in the
        // list.
        return AnalyticsEventRow{row.Text(0), row.Text(1), ParseOr(row.Text(2), nullptr),
                                 row.Int(3) != 0};
    });
}

std::vector<ImpressionRow> Store::Impressions() {
    Reader reader(*this);
    Statement st(reader.Db(),
                 "SELECT player_id, vendor_id, ildr_response, device_time_ms, client_unique_id "
                 "FROM ad_impressions ORDER BY id");
    return Rows(st, [](const Statement& row) {
        return ImpressionRow{row.Text(0), row.Text(1), row.Text(2), row.Int(3), row.Text(4)};
    });
}

std::vector<std::string> Store::TypedEvents() {
    Reader reader(*this);
    Statement st(reader.Db(), "SELECT record FROM typed_events ORDER BY id");
    return Rows(st, [](const Statement& row) { return row.Text(0); });
}

}  // namespace Backend
