/*
 * Runs one statement on a SQLite file, each step nested in the success of the last, so a failure
 * falls through to the clean-up.
 */
#include "app/SqliteQuery.h"

#include <sqlite3.h>

namespace AppTest {

std::vector<std::string> QueryTexts(const std::filesystem::path& file, const char* sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Read-only: the test never changes what the run left.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                // Copied at once, because SQLite's text pointer lasts only until the next step.
                rows.emplace_back(text ? text : "");
            }
        }
        sqlite3_finalize(stmt);
    }
    // Needed even after a failed open, which can still leave a handle.
    sqlite3_close(db);
    return rows;
}

}  // namespace AppTest
