#include "platform/device/Prefs.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fmt/chrono.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace Platform {

const char* ToString(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "string";
}

namespace {

constexpr const char* CATEGORY = "prefs";
constexpr int BUSY_TIMEOUT_MS = 2000;

constexpr const char* SQL_SCHEMA =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
constexpr const char* SQL_LOAD = "SELECT key, type, value FROM prefs";
constexpr const char* SQL_UPSERT =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* SQL_DELETE = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* SQL_CLEAR = "DELETE FROM prefs";

using Value = Prefs::Value;
using ValueMap = std::map<std::string, Value, std::less<>>;

enum class OpenResult { Ok, Damaged, Failed };

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

template <class T>
bool Holds(const Value& value) {
    return std::holds_alternative<T>(value);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// The value of a row of SQL_LOAD (columns key, type, value); nothing when unreadable.
std::optional<Value> RowValue(sqlite3_stmt* stmt, const std::string& type) {
    int valueType = sqlite3_column_type(stmt, 2);
    if (type == "int" && valueType == SQLITE_INTEGER) {
        sqlite3_int64 number = sqlite3_column_int64(stmt, 2);
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(number);
        }
    } else if (type == "float" && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
        return static_cast<float>(sqlite3_column_double(stmt, 2));
    } else if (type == "float" && valueType == SQLITE_NULL) {
        return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
    } else if (type == "string" && valueType == SQLITE_TEXT) {
        return ColumnText(stmt, 2);
    }
    return std::nullopt;
}

// A file name as an SQLite URI path: '%', '?' and '#' escaped.
std::string UriPath(const fs::path& file) {
    std::string out;
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

// What the process holds: the values as last loaded or saved, with the
// changes since the last Save applied; and those changes, ready to write.
class Store {
public:
    ~Store() { CloseDb(); }

    std::mutex m_mutex;
    ValueMap m_values;
    std::map<std::string, std::optional<Value>, std::less<>> m_pending;  // nullopt: deleted
    bool m_cleared = false;  // DeleteAll since the last Save

    void EnsureOpen() {
        if (!m_openTried) Open();
    }

    void Set(std::string_view key, Value value) {
        EnsureOpen();
        m_values.insert_or_assign(std::string(key), value);
        m_pending.insert_or_assign(std::string(key), std::move(value));
    }

    void Delete(std::string_view key) {
        EnsureOpen();
        if (auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
        m_pending.insert_or_assign(std::string(key), std::nullopt);
    }

    void DeleteAll() {
        EnsureOpen();
        m_values.clear();
        m_pending.clear();
        m_cleared = true;
    }

    const Value* Find(std::string_view key) {
        EnsureOpen();
        auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it->second;
    }

    bool Save();

    fs::path FilePath() {
        if (m_file.empty()) m_file = Paths::PersistentDataPath() / Prefs::FILE_NAME;
        return m_file;
    }

    void Close() {
        CloseDb();
        m_openTried = false;
        m_file.clear();
    }

    void Reset() {
        Close();
        m_values.clear();
        m_pending.clear();
        m_cleared = false;
    }

private:
    void Open();
    OpenResult TryOpen(ValueMap& rows);
    OpenResult CreateBeside();
    OpenResult Fail(const char* step, int rc);
    OpenResult CheckShape();
    OpenResult LoadRows(ValueMap& rows);
    bool MoveAside(std::string_view reason);
    int WritePending();
    int Step(sqlite3_stmt* stmt);
    int Exec(const char* sql);
    void CloseDb();
    std::string ErrorText(int rc) const {
        return fmt::format("{} (code {})", m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc), rc);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_clear = nullptr;
    bool m_openTried = false;
    fs::path m_file;
    std::string m_problem;  // why the last open or write failed
};

Store& TheStore() {
    static Store s_store;
    return s_store;
}

void Store::Open() {
    m_openTried = true;
    // Also creates the folder again should it have gone since the last try.
    m_file = Paths::PersistentDataPath() / Prefs::FILE_NAME;
    // A store being made when its process was killed is left half-made beside this one.
    AtomicFile::RemoveStaleTemporaries(m_file.parent_path());
    ValueMap rows;
    OpenResult result = TryOpen(rows);
    if (result == OpenResult::Damaged) {
        CloseDb();
        if (!MoveAside(m_problem)) return;
        rows.clear();
        result = TryOpen(rows);
    }
    if (result != OpenResult::Ok) {
        CloseDb();
        Log::Error(CATEGORY, "preferences store {} unavailable; values are kept in memory only",
                   m_file.string());
        return;
    }
    // What is on disk, with this process's unsaved changes on top.
    if (m_cleared) rows.clear();
    for (const auto& [key, value] : m_pending) {
        if (value) {
            rows.insert_or_assign(key, *value);
        } else if (auto it = rows.find(key); it != rows.end()) {
            rows.erase(it);
        }
    }
    m_values = std::move(rows);
}

OpenResult Store::Fail(const char* step, int rc) {
    m_problem = ErrorText(rc);
    Log::Error(CATEGORY, "preferences store {}: {} failed: {}", m_file.string(), step,
               ErrorText(rc));
    return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
}

// A new store is made whole beside its place and then linked into it, so a process killed while
// making it leaves no store without its table (a temporary file, removed at the next start).
OpenResult Store::CreateBeside() {
    m_problem.clear();
    const fs::path temp = AtomicFile::TemporaryPath(m_file);
    // The store holds the player's credentials: owner-only from the start (the
    // journal files SQLite adds take the same permissions).
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_problem = std::strerror(errno);
        Log::Error(CATEGORY, "preferences store {}: creating it failed: {}", m_file.string(),
                   m_problem);
        return OpenResult::Failed;
    }
    ::close(fd);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (const char* sql : {"PRAGMA journal_mode=WAL", SQL_SCHEMA}) {
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        m_problem = fmt::format("{} (code {})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
    }
    // Closing the last connection folds the journal into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_BUSY;
    fd = rc == SQLITE_OK ? ::open(temp.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    // link, unlike rename, never replaces a store another process made meanwhile.
    const bool linked = synced && (::link(temp.c_str(), m_file.c_str()) == 0 || errno == EEXIST);
    const int error = errno;
    ::unlink(temp.c_str());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path journal = temp;
        journal += suffix;
        ::unlink(journal.c_str());
    }
    if (!linked) {
        if (m_problem.empty()) m_problem = std::strerror(error);
        Log::Error(CATEGORY, "preferences store {}: creating it failed: {}", m_file.string(),
                   m_problem);
        return OpenResult::Failed;
    }
    fs::path folder = m_file.parent_path();
    fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
    return OpenResult::Ok;
}

OpenResult Store::TryOpen(ValueMap& rows) {
    std::error_code ec;
    if (!fs::exists(m_file, ec)) {
        if (OpenResult made = CreateBeside(); made != OpenResult::Ok) return made;
    }

    int rc =
        sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail("open", rc);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, BUSY_TIMEOUT_MS);

    // Nothing is written before the file is known to be a sound store of ours,
    // so a damaged or foreign file is moved aside exactly as it was found. The
    // check also finds damaged pages that would otherwise show only when used.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        std::string verdict = ColumnText(stmt, 0);
        sqlite3_finalize(stmt);
        if (verdict != "ok") {
            m_problem = verdict;
            Log::Error(CATEGORY, "preferences store {} failed its check: {}", m_file.string(),
                       verdict);
            return OpenResult::Damaged;
        }
    } else {
        sqlite3_finalize(stmt);
        return Fail("checking", rc);
    }
    if (OpenResult shape = CheckShape(); shape != OpenResult::Ok) return shape;

    // WAL with a full sync at each commit: a Save that returned is on disk, and
    // a killed or interrupted Save leaves the state before it.
    stmt = nullptr;
    rc = sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        std::string mode = ColumnText(stmt, 0);
        rc = SQLITE_OK;
        if (mode != "wal") {
            Log::Warning(CATEGORY, "preferences store {}: journal mode is '{}', not wal",
                         m_file.string(), mode);
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) return Fail("setting the journal mode", rc);
    if ((rc = Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return Fail("setting sync", rc);

    if ((rc = Exec(SQL_SCHEMA)) != SQLITE_OK) return Fail("creating the table", rc);
    for (auto [sql, out] : {std::pair{SQL_UPSERT, &m_upsert}, std::pair{SQL_DELETE, &m_delete},
                            std::pair{SQL_CLEAR, &m_clear}}) {
        rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
        if (rc != SQLITE_OK) return Fail("preparing statements", rc);
    }
    return LoadRows(rows);
}

// A "prefs" table of another shape is not a preferences store: damaged, as far
// as this store is concerned (moved aside, never overwritten). Nor is a file
// without the table (an empty one, say, or one cut short to nothing): a store is
// made whole, table included, before it is put in its place.
OpenResult Store::CheckShape() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(
        m_db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1, &stmt,
        nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) {
        m_problem = "no preferences table: the file is empty or was cut short";
        Log::Error(CATEGORY, "preferences store {}: {}", m_file.string(), m_problem);
        return OpenResult::Damaged;
    }
    if (rc != SQLITE_ROW) return Fail("reading the schema", rc);
    for (const char* sql : {SQL_LOAD, SQL_UPSERT}) {
        stmt = nullptr;
        rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        if ((rc & 0xff) == SQLITE_ERROR) {
            m_problem = fmt::format("not a preferences table: {}", sqlite3_errmsg(m_db));
            Log::Error(CATEGORY, "preferences store {}: {}", m_file.string(), m_problem);
            return OpenResult::Damaged;
        }
        if (rc != SQLITE_OK) return Fail("reading the schema", rc);
    }
    return OpenResult::Ok;
}

OpenResult Store::LoadRows(ValueMap& rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, SQL_LOAD, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Fail("reading", rc);
    }
    size_t skipped = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = ColumnText(stmt, 0);
        std::string type = ColumnText(stmt, 1);
        std::optional<Value> value = RowValue(stmt, type);
        if (!value) {
            ++skipped;
            Log::Warning(CATEGORY, "preferences store {}: skipping unreadable entry '{}' ({})",
                         m_file.string(), key, type);
            continue;
        }
        rows.insert_or_assign(std::move(key), std::move(*value));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return Fail("reading", rc);
    Log::Info(CATEGORY, "opened {} ({} values, {} skipped)", m_file.string(), rows.size(), skipped);
    return OpenResult::Ok;
}

bool Store::MoveAside(std::string_view reason) {
    std::error_code ec;
    std::string stamp = fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(std::time(nullptr)));
    fs::path aside;
    for (int n = 0;; ++n) {
        aside = m_file;
        aside += ".corrupt-" + stamp + (n ? fmt::format("-{}", n) : std::string());
        if (!fs::exists(aside, ec) || n >= 1000) break;
    }
    if (::rename(m_file.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
        Log::Error(CATEGORY,
                   "preferences store {} is damaged ({}) and cannot be moved aside: {}; "
                   "values are kept in memory only",
                   m_file.string(), reason, std::strerror(errno));
        return false;
    }
    // The journal files belong to the damaged file: moved with it (so the pair
    // can still be examined), never left for a fresh store to replay.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = m_file;
        from += suffix;
        fs::path to = aside;
        to += suffix;
        if (!fs::exists(from, ec)) continue;
        if (::rename(from.c_str(), to.c_str()) != 0 && ::unlink(from.c_str()) != 0) {
            Log::Error(CATEGORY, "cannot move aside {}: {}; values are kept in memory only",
                       from.string(), std::strerror(errno));
            return false;
        }
    }
    Log::Error(CATEGORY, "preferences store {} is damaged ({}); moved it to {} and starting empty",
               m_file.string(), reason, aside.string());
    return true;
}

int Store::Step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Store::Exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int Store::WritePending() {
    int rc = Exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    if (m_cleared) rc = Step(m_clear);
    for (auto it = m_pending.begin(); rc == SQLITE_OK && it != m_pending.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* stmt = it->second ? m_upsert : m_delete;
        rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc == SQLITE_OK && it->second) {
            const Value& value = *it->second;
            const char* type = ToString(static_cast<PrefType>(value.index()));
            rc = sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
            if (rc != SQLITE_OK) {
            } else if (const auto* i = std::get_if<std::int32_t>(&value)) {
                rc = sqlite3_bind_int64(stmt, 3, *i);
            } else if (const auto* f = std::get_if<float>(&value)) {
                rc = sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            } else {
                const auto& s = std::get<std::string>(value);
                rc =
                    sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        }
        if (rc == SQLITE_OK) {
            rc = Step(stmt);
        } else {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
    if (rc == SQLITE_OK) rc = Exec("COMMIT");
    if (rc != SQLITE_OK) {
        Log::Error(CATEGORY, "saving preferences to {} failed: {}", m_file.string(), ErrorText(rc));
        if (!sqlite3_get_autocommit(m_db)) Exec("ROLLBACK");
    }
    return rc;
}

bool Store::Save() {
    if (m_pending.empty() && !m_cleared) return true;
    if (!m_db) Open();  // first use, or another try after a failed open
    if (!m_db) {
        Log::Error(CATEGORY, "preferences not saved: store {} is not open; {} change(s) kept",
                   m_file.string(), m_pending.size() + (m_cleared ? 1 : 0));
        return false;
    }
    int rc = WritePending();
    if (IsDamage(rc)) {
        // Damaged under us: keep the bad file aside and write everything this
        // process knows into a fresh one.
        std::string reason = ErrorText(rc);
        CloseDb();
        if (MoveAside(reason)) {
            ValueMap ignored;
            if (TryOpen(ignored) == OpenResult::Ok) {
                m_cleared = true;
                m_pending.clear();
                for (const auto& [key, value] : m_values)
                    m_pending.emplace(key, value);
                rc = WritePending();
            } else {
                CloseDb();
            }
        }
    }
    if (rc != SQLITE_OK || !m_db) {
        Log::Error(CATEGORY, "preferences not saved; {} change(s) kept for the next save",
                   m_pending.size() + (m_cleared ? 1 : 0));
        return false;
    }
    m_pending.clear();
    m_cleared = false;
    return true;
}

void Store::CloseDb() {
    for (sqlite3_stmt** stmt : {&m_upsert, &m_delete, &m_clear}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

}  // namespace

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    const Value* value = store.Find(key);
    return value && Holds<std::int32_t>(*value) ? std::get<std::int32_t>(*value) : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    const Value* value = store.Find(key);
    return value && Holds<float>(*value) ? std::get<float>(*value) : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    const Value* value = store.Find(key);
    return value && Holds<std::string>(*value) ? std::get<std::string>(*value)
                                               : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, std::int32_t value) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.Set(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.Set(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.Set(key, std::string(value));
}

bool Prefs::HasKey(std::string_view key) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    return store.Find(key) != nullptr;
}

void Prefs::DeleteKey(std::string_view key) {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.Delete(key);
}

void Prefs::DeleteAll() {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.DeleteAll();
}

bool Prefs::Save() {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    return store.Save();
}

std::vector<Prefs::Entry> Prefs::Entries() {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.EnsureOpen();
    std::vector<Entry> entries;
    entries.reserve(store.m_values.size());
    for (const auto& [key, value] : store.m_values) {
        entries.push_back({key, static_cast<PrefType>(value.index()), value});
    }
    return entries;
}

Prefs::Snapshot Prefs::ReadFile(const std::filesystem::path& file) {
    Snapshot out;
    std::error_code ec;
    if (!fs::exists(file, ec)) return out;  // Missing
    out.status = Snapshot::Status::Unreadable;
    // A store whose last connection closed cleanly has no journal left: read it
    // as immutable, so SQLite makes no -wal or -shm beside it. One with a
    // journal (in use, or left by a crash) holds saves only the journal has:
    // read through it.
    fs::path wal = file;
    wal += "-wal";
    const bool journal = fs::exists(wal, ec);
    const std::string uri =
        "file:" + UriPath(file) + (journal ? "?mode=ro" : "?mode=ro&immutable=1");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        // A file without the table (an empty one, or a store an older version was making when
        // it was killed) holds no preferences yet: not made, rather than damaged.
        rc = sqlite3_prepare_v2(
            db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1, &stmt,
            nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (rc == SQLITE_DONE) {
            sqlite3_close_v2(db);
            out.status = Snapshot::Status::Missing;
            out.problem = "the file has no preferences table yet";
            return out;
        }
        if (rc == SQLITE_ROW) rc = sqlite3_prepare_v2(db, SQL_LOAD, -1, &stmt, nullptr);
    }
    std::vector<Entry> entries;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        std::string key = ColumnText(stmt, 0);
        std::string type = ColumnText(stmt, 1);
        if (std::optional<Value> value = RowValue(stmt, type)) {
            const auto kind = static_cast<PrefType>(value->index());
            entries.push_back({std::move(key), kind, std::move(*value)});
        }
    }
    if (rc != SQLITE_DONE) {
        out.problem = db ? fmt::format("{} (code {})", sqlite3_errmsg(db), rc) : sqlite3_errstr(rc);
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    if (rc != SQLITE_DONE) return out;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    out.status = Snapshot::Status::Read;
    out.entries = std::move(entries);
    return out;
}

std::filesystem::path Prefs::FilePath() {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    return store.FilePath();
}

void Prefs::Close() {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.Close();
}

void Prefs::Reset() {
    Store& store = TheStore();
    std::lock_guard lock(store.m_mutex);
    store.Reset();
}

}  // namespace Platform
