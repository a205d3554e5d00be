/*
 * Runs SQL through SQLite with prepared statements that are reused. A Statement takes a ready one
 * from its Database by text, or prepares it, and puts it back when it is destroyed. Transaction
 * issues its own begin and end through such Statements and becomes a savepoint when one is already
 * open. Errors surface as StoreError.
 */
#include "backend/Database.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <mutex>

namespace Backend {

namespace {

// Takes the message from the connection, so it must be called before another SQLite call replaces
// it.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw StoreError(fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : "no database"));
}

}  // namespace

Database::~Database() {
    Close();
}

void Database::Open(const std::string& path) {
    // SQLite's memory statistics take one global lock on every allocation, so readers on many
    // threads queue there. It can only be switched off before SQLite starts; a host that
    // started it already keeps them on.
    static std::once_flag noStatistics;
    std::call_once(noStatistics, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    Close();
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it at the
    // same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The text belongs to the handle, so it is copied before the close. SQLite can hand out a
        // handle even when opening fails, and that one must be closed too.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError(fmt::format("cannot open database {}: {}", path, message));
    }
    m_db = db;
    // Waits up to five seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
}

// Statements must be gone before this runs: each may hold a pointer to a list in m_kept, which is
// cleared here. Closing twice is harmless.
void Database::Close() {
    FinalizeKept();
    if (m_db != nullptr) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError(fmt::format("sql failed: {}", message));
    }
}

int Database::Changes() const {
    return sqlite3_changes(m_db);
}

std::size_t Database::KeptStatements() const {
    std::size_t count = 0;
    for (const auto& [sql, kept] : m_kept)
        count += kept.size();
    return count;
}

void Database::FinalizeKept() {
    for (auto& [sql, kept] : m_kept) {
        for (sqlite3_stmt* stmt : kept)
            sqlite3_finalize(stmt);
    }
    m_kept.clear();
}

// A statement in use is out of its list, so a second use of the same text inside the first
// prepares its own copy. The map never moves its nodes, so the home pointer stays good while other
// texts are added.
sqlite3_stmt* Database::Take(std::string_view sql, Kept** home) const {
    auto at = m_kept.find(sql);
    if (at == m_kept.end() && m_kept.size() < MAX_KEPT_TEXTS) {
        at = m_kept.emplace(std::string(sql), Kept()).first;
    }
    *home = at != m_kept.end() ? &at->second : nullptr;
    if (*home != nullptr && !(*home)->empty()) {
        sqlite3_stmt* stmt = (*home)->back();
        (*home)->pop_back();
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) !=
        SQLITE_OK) {
        Fail(m_db, "prepare");
    }
    return stmt;
}

Statement::Statement(const Database& db, std::string_view sql) : m_db(db.Handle()) {
    if (m_db == nullptr) throw StoreError("database is not open");
    m_stmt = db.Take(sql, &m_home);
}

Statement::~Statement() {
    if (m_stmt == nullptr) return;
    // Reset ends the statement's read of the database, so a kept one holds no snapshot open.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_home != nullptr && m_home->size() < Database::MAX_KEPT_PER_TEXT) {
        m_home->push_back(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view may end right after the call.
Statement& Statement::Bind(int index, std::string_view text) {
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(m_db, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) Fail(m_db, "bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(m_db, "step");
}

// Steps to the end and drops any rows.
void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::string Statement::Text(int column) const {
    // The text is fetched before its size, since fetching may convert the value and change its
    // length. NULL comes back as an empty text, and IsNull tells the two apart.
    const auto* text = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db, Mode mode) : m_db(db) {
    // Inside a transaction already (a request's unit): a write becomes a savepoint, so a
    // rollback still undoes only its own changes; a read sees one moment as it is.
    m_nested = db.IsOpen() && sqlite3_get_autocommit(db.Handle()) == 0;
    if (m_nested) {
        if (mode == WRITE) {
            Statement(m_db, "SAVEPOINT nested").Run();
        } else {
            // Nothing was opened, so marking it done keeps the destructor from rolling back the
            // outer transaction.
            m_done = true;
        }
        return;
    }
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the changes.
    Statement(m_db, mode == WRITE ? "BEGIN IMMEDIATE" : "BEGIN").Run();
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            if (m_nested) {
                // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then
                // removes it. Both act on the innermost savepoint of that name, so deeper nesting
                // can share it.
                Statement(m_db, "ROLLBACK TO nested").Run();
                Statement(m_db, "RELEASE nested").Run();
            } else {
                Statement(m_db, "ROLLBACK").Run();
            }
        } catch (const StoreError&) {
            // the connection already rolled back on its own
        }
    }
}

void Transaction::Commit() {
    Statement(m_db, m_nested ? "RELEASE nested" : "COMMIT").Run();
    // Set after the statement succeeded: if the commit throws, the destructor still rolls back.
    m_done = true;
}

}  // namespace Backend
