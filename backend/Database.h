#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Backend {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One SQLite connection. Every value reaches SQL through a bound parameter of a prepared
// statement; Exec is only for fixed schema text. Prepared statements are kept for reuse,
// by their text: preparing one costs more than most of the service's statements take to run.
// Like the connection, the kept statements belong to one thread at a time.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // An empty path opens a private in-memory database. Throws StoreError.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    void Exec(const char* sql);
    // Rows changed by the last statement.
    int Changes() const;
    sqlite3* Handle() const { return m_db; }
    // Statements prepared for this connection and kept for the next use.
    std::size_t KeptStatements() const;

    // Texts kept at most; past it a new text is prepared for each use.
    static constexpr std::size_t MAX_KEPT_TEXTS = 256;
    // Copies of one text kept (a statement run inside another of the same text needs two).
    static constexpr std::size_t MAX_KEPT_PER_TEXT = 4;

private:
    friend class Statement;
    using Kept = std::vector<sqlite3_stmt*>;
    // A ready statement for `sql` and the list it goes back to (null: not kept).
    sqlite3_stmt* Take(std::string_view sql, Kept** home) const;
    void FinalizeKept();

    sqlite3* m_db = nullptr;
    mutable std::map<std::string, Kept, std::less<>> m_kept;
};

class Statement {
public:
    Statement(const Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQLite.
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    // True while a row is available; false when done. Throws StoreError.
    bool Step();
    void Run();
    // Ready to run again with new parameters (also done when it goes back for reuse).
    void Reset();

    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    Database::Kept* m_home = nullptr;  // where it goes back after use; null: finalized
};

// BEGIN IMMEDIATE .. COMMIT; rolls back when left without Commit (an exception on the way).
// A READ transaction (plain BEGIN) only makes several reads see one moment; it is left
// without Commit. Begun inside another transaction, it is a savepoint of that one.
class Transaction {
public:
    enum Mode { WRITE, READ };
    explicit Transaction(Database& db, Mode mode = WRITE);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& m_db;
    bool m_done = false;
    bool m_nested = false;
};

}  // namespace Backend
