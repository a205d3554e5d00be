// `police --force-ab-groups` as a tester uses it: the selection screen comes up on the first run,
// taps pick two groups and press Done, and the stand-in keeps the picked letters on the new
// player. Without the setting no screen holds the creation back.

#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace AppTest;

namespace fs = std::filesystem;

// The stand-in's client_ab_groups of its only player; null without exactly one.
nlohmann::json BackendGroups(const fs::path& dataDir) {
    const fs::path database = dataDir / "backend" / "police-backend.sqlite";
    sqlite3* db = nullptr;
    nlohmann::json groups;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ab_groups FROM players", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const std::string text = column ? column : "";
            if (sqlite3_step(stmt) == SQLITE_DONE)
                groups = nlohmann::json::parse(text, nullptr, false);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return groups;
}

// Taps, in screen pixels from the lower left of the default 1080 x 1920 screen, at the packaged
// screen's "B: gentle", "C: slower" and Done.
constexpr const char* TAPS =
    "30 touch-down 0 550 1355\n31 touch-up 0 550 1355\n"
    "40 touch-down 0 850 1075\n41 touch-up 0 850 1075\n"
    "50 touch-down 0 540 240\n51 touch-up 0 540 240\n";

TEST(ForcedABRunTest, TheTesterPicksTheGroupsTheNewPlayerIsCreatedWith) {
    TestSupport::TempDir data{"police-forced-ab"};
    const fs::path script = data.Path() / "taps.txt";
    std::ofstream(script) << TAPS;
    const ProcessResult run = RunPolice("--force-ab-groups --frames 300 --log --input " +
                                        script.string() + " --data-dir " + data.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Player: waiting for the A/B groups to be chosen"), 1)
        << run.output;
    EXPECT_EQ(BackendGroups(data.Path()),
              nlohmann::json({{"chase_difficulty", "B"}, {"reward_pacing", "C"}}))
        << run.output;
}

TEST(ForcedABRunTest, WithoutTheSettingTheTapsFindNoScreen) {
    TestSupport::TempDir data{"police-forced-ab-off"};
    const fs::path script = data.Path() / "taps.txt";
    std::ofstream(script) << TAPS;
    const ProcessResult run = RunPolice("--frames 300 --log --input " + script.string() +
                                        " --data-dir " + data.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "waiting for the A/B groups"), 0) << run.output;
    const nlohmann::json groups = BackendGroups(data.Path());
    ASSERT_TRUE(groups.is_object()) << run.output;
    // Drawn, so any letter of each test; but both packaged tests are there.
    EXPECT_TRUE(groups.contains("chase_difficulty")) << groups.dump();
    EXPECT_TRUE(groups.contains("reward_pacing")) << groups.dump();
}

}  // namespace
