/*
 * Keeps exported records in SQLite until their upload is settled. A record enters through
 * AddRecord with a NULL batch, CutBatches joins the waiting ones into stored bodies, and a batch
 * later leaves through DeleteBatch or SetBatchAside. Record, waiting and byte totals are cached in
 * members: adding, trimming and cutting adjust them, and Recount rereads them from the table
 * elsewhere. Initialise has to come first, since without an open database the calls do nothing or
 * return empty results. Changes that span tables run inside one transaction, so that records and
 * batches agree.
 */
#include "services/analytics/AnalyticProviderLocalStorage.h"

#include "core/SaveData/Buckets/BucketAnalyticsProviderLocalStorage.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/json/JsonSerializer.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace ZBAnalytics::Analytics {

namespace {

constexpr const char* LOG = "Analytics";

// A batch's records keep their order by id; a record in no batch yet has batch NULL.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "json TEXT NOT NULL, bytes INTEGER NOT NULL, batch INTEGER);"
    "CREATE INDEX IF NOT EXISTS records_batch ON records(batch);"
    "CREATE TABLE IF NOT EXISTS batches (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "body TEXT NOT NULL, records INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS set_aside (id INTEGER PRIMARY KEY, "
    "body TEXT NOT NULL, records INTEGER NOT NULL, code INTEGER NOT NULL);";

// One prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string may
        // change or die before Step.
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(m_stmt); }
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::string Text(int col) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        // The size is asked for after sqlite3_column_text, because that call may convert the value
        // and change its length. A NULL column gives an empty string.
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col)))
                    : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace

AnalyticProviderLocalStorage::~AnalyticProviderLocalStorage() {
    Close();
}

// Closes a store already open, then tries the path twice at most: as it is, and again as a new
// file once the unreadable one has been renamed. Recount must precede TakeLegacyRecords, because
// AddRecord builds on the totals and checks the bound against them.
bool AnalyticProviderLocalStorage::Initialise(const std::filesystem::path& file) {
    Close();
    const std::filesystem::path path =
        file.empty() ? Platform::Paths::PersistentDataPath() / FILE_NAME : file;
    if (!Open(path)) {
        // A damaged store is set aside, not deleted: its records may still be read by hand.
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) {
            std::filesystem::path aside = path;
            aside += ".damaged";
            std::filesystem::rename(path, aside, ec);
            Platform::Log::Warning(LOG, "analytics store {} could not be read; moved to {}",
                                   path.string(), aside.string());
            if (!Open(path)) return false;
        } else {
            return false;
        }
    }
    Recount();
    TakeLegacyRecords();
    return true;
}

bool AnalyticProviderLocalStorage::Open(const std::filesystem::path& path) {
    // Owner-only from the first byte (SQLite gives its journal files the same bits): the records
    // are the player's, not another local user's to read or change.
    Platform::Paths::CreateFolders(path.parent_path());
    // The mode given to open counts only for a new file and is cut by the umask; fchmod sets 0600
    // on an existing file too. If the open fails, SQLite still gets its own try.
    if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
        (void)::fchmod(fd, 0600);
        ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Fail("opening");
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    // WAL with NORMAL sync: a killed process loses nothing that was committed.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") || !Exec(SCHEMA)) {
        Close();
        return false;
    }
    Statement check(m_db, "PRAGMA quick_check");
    if (!check || check.Step() != SQLITE_ROW || check.Text(0) != "ok") {
        Platform::Log::Warning(LOG, "analytics store {} failed its check", path.string());
        // The check statement is still alive here. sqlite3_close_v2 allows that and frees the
        // connection once the statement is finalised on return.
        Close();
        return false;
    }
    return true;
}

void AnalyticProviderLocalStorage::Close() {
    if (!m_db) return;
    ReportDropped();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_records = m_waiting = m_bytes = 0;
}

bool AnalyticProviderLocalStorage::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    Platform::Log::Warning(LOG, "analytics store: {} ({})", error ? error : "failed", sql);
    sqlite3_free(error);
    return false;
}

// The error text is read before the handle is closed. Only the opening case closes it: SQLite can
// hand back a handle even when sqlite3_open_v2 fails, and that handle has to be released.
void AnalyticProviderLocalStorage::Fail(const char* what) {
    Platform::Log::Warning(LOG, "analytics store: {} failed: {}", what,
                           m_db ? sqlite3_errmsg(m_db) : "no database");
    if (m_db && std::string_view(what) == "opening") {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void AnalyticProviderLocalStorage::Recount() {
    m_records = m_waiting = m_bytes = 0;
    // SUM over no rows is NULL, hence COALESCE. If the query fails, the totals stay at 0.
    Statement count(m_db,
                    "SELECT COUNT(*), COALESCE(SUM(bytes), 0), "
                    "COALESCE(SUM(CASE WHEN batch IS NULL THEN 1 ELSE 0 END), 0) FROM records");
    if (count && count.Step() == SQLITE_ROW) {
        m_records = static_cast<std::size_t>(count.Int(0));
        m_bytes = static_cast<std::size_t>(count.Int(1));
        m_waiting = static_cast<std::size_t>(count.Int(2));
    }
}

void AnalyticProviderLocalStorage::TakeLegacyRecords() {
    using Bucket = ZBCore::SaveData::BucketAnalyticsProviderLocalStorage;
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    if (!core) return;
    const int count = core->GetInt(Bucket::ITEM_COUNT, 0);
    if (count <= 0) return;
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        const std::string sub = std::to_string(i);
        const std::string text = core->GetString(Bucket::ITEM_JSON, "", sub);
        // Decoding and encoding again gives the text the writer's own layout, which FillPlayerId
        // searches by pattern. Entries that are not a table, or are empty, are not taken.
        const JsonValue value = ZBCore::Utils::JsonSerializer::JsonDecode(text);
        const JsonTable* table = value.AsTable();
        if (table && !table->Empty()) {
            if (auto json = ZBCore::Utils::JsonSerializer::JsonEncode(*table)) {
                if (AddRecord(*json)) ++taken;
            }
        }
        core->SetString(Bucket::ITEM_JSON, "", sub);
    }
    core->SetInt(Bucket::ITEM_COUNT, 0);
    Platform::Log::Info(LOG, "analytics store: took {} of {} records from the older store", taken,
                        count);
}

// The insert commits by itself, so the record is on disk before the bound is checked. Trimming
// goes by lowest id, which makes the record just added the last to be dropped.
bool AnalyticProviderLocalStorage::AddRecord(const std::string& json) {
    if (!m_db) return false;
    Statement insert(m_db, "INSERT INTO records (json, bytes, batch) VALUES (?, ?, NULL)");
    if (!insert) return Fail("preparing a record"), false;
    insert.Bind(1, json);
    insert.Bind(2, static_cast<std::int64_t>(json.size()));
    if (insert.Step() != SQLITE_DONE) return Fail("writing a record"), false;
    ++m_records;
    ++m_waiting;
    m_bytes += json.size();
    EnforceBound();
    return true;
}

// Deletes the lowest ids until both limits hold, then rebuilds the batches that lost records, all
// in one transaction. With 10001 records one goes; a large record may push out many small ones,
// since 8388608 bytes is a limit of its own.
void AnalyticProviderLocalStorage::EnforceBound() {
    if (m_records <= MAX_RECORDS && m_bytes <= MAX_BYTES) return;
    if (!Exec("BEGIN IMMEDIATE")) return;
    std::vector<std::int64_t> touched;
    {
        struct Row {
            std::int64_t id, bytes, batch;
            bool waiting;
        };
        Statement remove(m_db, "DELETE FROM records WHERE id = ?");
        while (m_records > MAX_RECORDS || m_bytes > MAX_BYTES) {
            // Read a run of the oldest first, then delete: never while a read is open on them.
            std::vector<Row> rows;
            {
                Statement oldest(m_db,
                                 "SELECT id, bytes, batch FROM records ORDER BY id LIMIT 256");
                while (oldest && oldest.Step() == SQLITE_ROW) {
                    // A NULL batch reads as 0 through Int, so the column type tells a waiting
                    // record from a batched one.
                    rows.push_back({oldest.Int(0), oldest.Int(1), oldest.Int(2),
                                    sqlite3_column_type(oldest.get(), 2) == SQLITE_NULL});
                }
            }
            if (rows.empty()) break;
            for (const Row& row : rows) {
                if (m_records <= MAX_RECORDS && m_bytes <= MAX_BYTES) break;
                remove.Bind(1, row.id);
                if (remove.Step() != SQLITE_DONE) break;
                remove.Reset();
                --m_records;
                // Clamped so that a total out of step with the table cannot wrap below zero.
                m_bytes -= std::min(m_bytes, static_cast<std::size_t>(row.bytes));
                if (row.waiting) {
                    if (m_waiting > 0) --m_waiting;
                } else if (touched.empty() || touched.back() != row.batch) {
                    // Batches are cut in id order, so a batch's records lie next to each other and
                    // comparing with the last id is enough to list it once.
                    touched.push_back(row.batch);
                }
                ++m_dropped;
            }
        }
    }
    // A batch that lost records is sent as what is left of it.
    for (std::int64_t batch : touched) {
        Statement rest(m_db, "SELECT json FROM records WHERE batch = ? ORDER BY id");
        rest.Bind(1, batch);
        std::string body;
        std::int64_t count = 0;
        while (rest.Step() == SQLITE_ROW) {
            body += rest.Text(0);
            ++count;
        }
        // A batch that lost 1 of its 1000 records gets a body of the other 999; one that lost them
        // all is deleted rather than stored empty.
        if (count == 0) {
            Statement drop(m_db, "DELETE FROM batches WHERE id = ?");
            drop.Bind(1, batch);
            drop.Step();
        } else {
            Statement update(m_db, "UPDATE batches SET body = ?, records = ? WHERE id = ?");
            update.Bind(1, body);
            update.Bind(2, count);
            update.Bind(3, batch);
            update.Step();
        }
    }
    Exec("COMMIT");
}

void AnalyticProviderLocalStorage::ReportDropped() {
    if (m_dropped == 0) return;
    Platform::Log::Warning(LOG,
                           "analytics store full: dropped the {} oldest records to keep at most "
                           "{} records and {} bytes",
                           m_dropped, MAX_RECORDS, MAX_BYTES);
    m_dropped = 0;
}

// Works on the text without parsing it. In {"a":1, "game_player_id":null} the key and colon take
// 17 characters, so the 4 of null are replaced by the quoted id. An id that is already set stays,
// so a second call changes nothing.
std::string AnalyticProviderLocalStorage::FillPlayerId(std::string json,
                                                       const std::string& playerId) {
    if (playerId.empty()) return json;
    // The writer puts keys only after "{" or ", "; inside texts every quote is escaped, so
    // these patterns can only be the member itself.
    std::string quoted;
    ZBCore::Utils::JsonSerializer::SerializeString(quoted, playerId);
    for (const char* pattern : {"\"game_player_id\":null", "\"game_player_id\":\"\""}) {
        const std::size_t at = json.find(pattern);
        if (at == std::string::npos) continue;
        if (at > 0 && json[at - 1] != '{' && json[at - 1] != ' ') continue;
        const std::size_t valueAt = at + std::string_view("\"game_player_id\":").size();
        json.replace(valueAt, std::string_view(pattern).size() - (valueAt - at), quoted);
        return json;
    }
    // No such key at all: it is added before the closing brace, and {} gets no leading comma.
    if (json.find("\"game_player_id\":") == std::string::npos && json.size() >= 2 &&
        json.back() == '}') {
        json.insert(json.size() - 1,
                    std::string(json.size() > 2 ? ", " : "") + "\"game_player_id\":" + quoted);
    }
    return json;
}

// Joins waiting records in id order, by plain concatenation with no separator, and starts a new
// batch when a limit would be passed: 2500 small records give batches of 1000, 1000 and 500.
std::vector<AnalyticProviderLocalStorage::Batch> AnalyticProviderLocalStorage::CutBatches(
    const std::string& playerId) {
    std::vector<Batch> batches;
    if (!m_db || m_waiting == 0) return batches;
    if (!Exec("BEGIN IMMEDIATE")) return batches;
    bool ok = true;
    {
        Statement waiting(m_db, "SELECT id, json FROM records WHERE batch IS NULL ORDER BY id");
        Statement fill(m_db, "UPDATE records SET json = ?, bytes = ? WHERE id = ?");
        Statement mark(m_db, "UPDATE records SET batch = ? WHERE id = ?");
        Statement insert(m_db, "INSERT INTO batches (body, records) VALUES ('', 0)");
        Statement finish(m_db, "UPDATE batches SET body = ?, records = ? WHERE id = ?");
        Batch current;
        // Writes the finished body into the batch row and starts afresh. With no records it does
        // nothing, so the call after the loop cannot store an empty batch.
        auto close = [&] {
            if (current.records == 0) return;
            finish.Bind(1, current.body);
            finish.Bind(2, static_cast<std::int64_t>(current.records));
            finish.Bind(3, current.id);
            ok = ok && finish.Step() == SQLITE_DONE;
            finish.Reset();
            batches.push_back(std::move(current));
            current = Batch{};
        };
        while (ok && waiting.Step() == SQLITE_ROW) {
            const std::int64_t id = waiting.Int(0);
            const std::string original = waiting.Text(1);
            std::string json = FillPlayerId(original, playerId);
            if (json != original) {
                fill.Bind(1, json);
                fill.Bind(2, static_cast<std::int64_t>(json.size()));
                fill.Bind(3, id);
                ok = fill.Step() == SQLITE_DONE;
                fill.Reset();
                // Only growth is counted: null becoming "p123" adds 6 - 4 = 2 bytes. The min stops
                // the unsigned difference from wrapping when the id is shorter than what it
                // replaced.
                m_bytes += json.size() - std::min(json.size(), original.size());
            }
            // A body of 2097000 bytes and a record of 200 make 2097200, over 2097152, so that
            // record starts the next batch. The records > 0 test lets a record that is over the
            // limit by itself become a batch of its own.
            if (current.records > 0 && (current.records >= BATCH_MAX_RECORDS ||
                                        current.body.size() + json.size() > BATCH_MAX_BYTES)) {
                close();
            }
            if (current.records == 0) {
                // The row goes in blank because the records need its id before the body is
                // complete; close fills it in.
                ok = ok && insert.Step() == SQLITE_DONE;
                insert.Reset();
                current.id = sqlite3_last_insert_rowid(m_db);
            }
            mark.Bind(1, current.id);
            mark.Bind(2, id);
            ok = ok && mark.Step() == SQLITE_DONE;
            mark.Reset();
            current.body += json;
            ++current.records;
        }
        close();
    }
    // The block above has ended, so its statements are finalised before the transaction is. After
    // a rollback the new ids no longer exist and m_bytes may have moved, hence the empty result
    // and the Recount.
    if (!ok || !Exec("COMMIT")) {
        Fail("cutting batches");
        Exec("ROLLBACK");
        Recount();
        return {};
    }
    m_waiting = 0;
    return batches;
}

std::vector<AnalyticProviderLocalStorage::Batch> AnalyticProviderLocalStorage::StoredBatches()
    const {
    std::vector<Batch> batches;
    if (!m_db) return batches;
    Statement all(m_db, "SELECT id, body, records FROM batches WHERE records > 0 ORDER BY id");
    while (all && all.Step() == SQLITE_ROW) {
        batches.push_back({all.Int(0), all.Text(1), static_cast<std::size_t>(all.Int(2))});
    }
    return batches;
}

// Records and batch row go together: a record left with the id of a deleted batch would be neither
// waiting nor part of a stored body, yet still count against the bound.
void AnalyticProviderLocalStorage::DeleteBatch(std::int64_t id) {
    if (!m_db || !Exec("BEGIN IMMEDIATE")) return;
    {
        Statement drop(m_db, "DELETE FROM records WHERE batch = ?");
        drop.Bind(1, id);
        drop.Step();
        Statement batch(m_db, "DELETE FROM batches WHERE id = ?");
        batch.Bind(1, id);
        batch.Step();
    }
    Exec("COMMIT");
    Recount();
}

// Copies first and deletes after. A failed step rolls back the whole change, so the batch stays
// among those StoredBatches returns.
bool AnalyticProviderLocalStorage::SetBatchAside(std::int64_t id, int code) {
    if (!m_db || !Exec("BEGIN IMMEDIATE")) return false;
    bool ok = true;
    {
        Statement keep(m_db,
                       "INSERT OR REPLACE INTO set_aside (id, body, records, code) "
                       "SELECT id, body, records, ? FROM batches WHERE id = ?");
        keep.Bind(1, static_cast<std::int64_t>(code));
        keep.Bind(2, id);
        ok = keep && keep.Step() == SQLITE_DONE;
        // Batch ids only grow, since AUTOINCREMENT does not reuse them, so the highest ids are the
        // newest: a 17th entry pushes out the lowest.
        Statement trim(m_db,
                       "DELETE FROM set_aside WHERE id NOT IN "
                       "(SELECT id FROM set_aside ORDER BY id DESC LIMIT ?)");
        trim.Bind(1, static_cast<std::int64_t>(MAX_SET_ASIDE));
        ok = ok && trim && trim.Step() == SQLITE_DONE;
        Statement drop(m_db, "DELETE FROM records WHERE batch = ?");
        drop.Bind(1, id);
        ok = ok && drop && drop.Step() == SQLITE_DONE;
        Statement batch(m_db, "DELETE FROM batches WHERE id = ?");
        batch.Bind(1, id);
        ok = ok && batch && batch.Step() == SQLITE_DONE;
    }
    if (!ok || !Exec("COMMIT")) {
        Fail("setting a batch aside");
        Exec("ROLLBACK");
        Recount();
        return false;
    }
    Recount();
    return true;
}

std::size_t AnalyticProviderLocalStorage::SetAsideCount() const {
    if (!m_db) return 0;
    Statement count(m_db, "SELECT COUNT(*) FROM set_aside");
    return count && count.Step() == SQLITE_ROW ? static_cast<std::size_t>(count.Int(0)) : 0;
}

void AnalyticProviderLocalStorage::DiscardWaitingRecords() {
    if (!m_db) return;
    // Records already in a batch keep their place and can still be sent.
    Exec("DELETE FROM records WHERE batch IS NULL");
    Recount();
}

}  // namespace ZBAnalytics::Analytics
