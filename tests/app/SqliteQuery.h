#pragma once

// Reading a SQLite file that a `police` or `police-backend` run left behind, the way a test
// checks what was stored.

#include <filesystem>
#include <string>
#include <vector>

namespace AppTest {

// The first column of every row `sql` selects from `file`, as text (NULL as ""), in the order
// SQLite returns them. A file that will not open, or a statement that will not prepare, gives
// no rows.
std::vector<std::string> QueryTexts(const std::filesystem::path& file, const char* sql);

}  // namespace AppTest
