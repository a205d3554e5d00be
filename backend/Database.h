#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Backend {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One SQLite connection. Every value reaches SQL through a bound parameter of a prepared
// statement; Exec is only for fixed schema text.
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

private:
    sqlite3* m_db = nullptr;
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
    // Ready to run again with new parameters.
    void Reset();

    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// BEGIN IMMEDIATE .. COMMIT; rolls back when left without Commit (an exception on the way).
// A READ transaction (plain BEGIN) only makes several reads see one moment; it is left
// without Commit.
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
};

}  // namespace Backend
