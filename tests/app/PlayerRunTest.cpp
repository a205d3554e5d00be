// `police` against the embedded stand-in backend, run twice on one data folder: the first run
// creates the player, the second fetches the same one; the store keeps the key to itself.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace AppTest;

namespace fs = std::filesystem;

// Rows of the stand-in's players table, read without touching the file.
int PlayersInBackend(const fs::path& dataDir) {
    const fs::path database = dataDir / "backend" / "police-backend.sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    int rows = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM players", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        rows = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// `police prefs`: key -> value as printed.
std::map<std::string, nlohmann::json> Prefs(const fs::path& dataDir) {
    const ProcessResult dump = RunPolice("prefs --data-dir " + dataDir.string());
    std::map<std::string, nlohmann::json> values;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.contains("key")) values[entry["key"]] = entry["value"];
    }
    return values;
}

TEST(PlayerRunTest, FirstRunCreatesThePlayerAndTheSecondFetchesItWithoutCreatingAnother) {
    TestSupport::TempDir data{"police-player-run"};
    const std::string args = "--frames 300 --log --data-dir " + data.Path().string();

    const ProcessResult first = RunPolice(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::map<std::string, nlohmann::json> prefs = Prefs(data.Path());
    ASSERT_TRUE(prefs["authPlayerId"].is_string()) << first.output;
    const std::string id = prefs["authPlayerId"];
    ASSERT_FALSE(id.empty()) << first.output;
    EXPECT_EQ(Count(first.output, "created player " + id), 2) << first.output;  // stand-in, client
    EXPECT_EQ(PlayersInBackend(data.Path()), 1);

    const ProcessResult second = RunPolice(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("Player: got player " + id), std::string::npos) << second.output;
    EXPECT_EQ(Count(second.output, "created player"), 0) << second.output;
    EXPECT_EQ(PlayersInBackend(data.Path()), 1);
    prefs = Prefs(data.Path());
    EXPECT_EQ(prefs["authPlayerId"], id);

    // The creation key is the client's secret: redacted in the dump, never in a log line, and the
    // store holding it is its owner's alone.
    EXPECT_EQ(prefs["authCreationKey"], "[redacted]");
    const ProcessResult shown =
        RunPolice("prefs --show-secrets --data-dir " + data.Path().string());
    std::string key;
    std::istringstream lines(shown.output);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("key", "") == "authCreationKey") key = entry["value"];
    }
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(first.output.find(key), std::string::npos);
    EXPECT_EQ(second.output.find(key), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat((data.Path() / "prefs.sqlite3").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

// A store damaged between two runs is set aside (logged, whatever the damage), and the second
// run takes the install's identity back from the file beside it: the same player is fetched,
// none is created, and the backend still holds one.
TEST(PlayerRunTest, APlayerSurvivesADamagedPreferencesStore) {
    struct Damage {
        const char* name;
        std::string contents;
    };
    for (const Damage& damage :
         {Damage{"emptied", ""}, Damage{"overwritten", std::string(4096, '\x5a')}}) {
        SCOPED_TRACE(damage.name);
        TestSupport::TempDir data{"police-player-damage"};
        const std::string args = "--frames 300 --log --data-dir " + data.Path().string();
        const ProcessResult first = RunPolice(args);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        const std::string id = Prefs(data.Path())["authPlayerId"].get<std::string>();
        ASSERT_FALSE(id.empty()) << first.output;

        std::ofstream(data.Path() / "prefs.sqlite3", std::ios::binary | std::ios::trunc)
            << damage.contents;
        const ProcessResult second = RunPolice(args);
        ASSERT_EQ(second.exitCode, 0) << second.output;
        EXPECT_THAT(second.output, ::testing::HasSubstr("is damaged")) << second.output;
        EXPECT_THAT(second.output, ::testing::HasSubstr("taken back from")) << second.output;
        EXPECT_THAT(second.output, ::testing::HasSubstr("Player: got player " + id));
        EXPECT_EQ(Count(second.output, "created player"), 0) << second.output;
        EXPECT_EQ(PlayersInBackend(data.Path()), 1);
        EXPECT_EQ(Prefs(data.Path())["authPlayerId"], id);
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(data.Path()))
            aside += entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-");
        EXPECT_EQ(aside, 1);
    }
}

}  // namespace
