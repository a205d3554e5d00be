// `police --autoplay` with every ad answered by a script: each mediated show uploads its early
// impression to the embedded stand-in, which keeps one row a show; a bad script stops the run
// before anything starts; no log line names an ad-unit id or a network key.

#include "AppTestPaths.h"
#include "PackagedPaths.h"
#include "app/AppTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

// The test compares this text with the stored ildr_response as a whole string, so key order and
// number format have to survive the upload unchanged.
constexpr const char* SCRIPTED_JSON = R"({"revenue":0.012,"network_name":"Scripted"})";

// Impressions fills this by position, so the member order has to follow the column order of its
// SELECT.
struct Row {
    std::string vendorId;
    std::string ildr;
    std::string uniqueId;
};

// A missing file, a missing table and an empty table all give an empty list, so a caller that
// needs rows has to check for them itself.
std::vector<Row> Impressions(const fs::path& database) {
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    // Read-only mode keeps SQLite from creating the file when it is absent. The handle is closed
    // on both paths because a failed open can still allocate one.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const char* sql =
            "SELECT vendor_id, ildr_response, client_unique_id FROM ad_impressions ORDER BY id";
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // SQLite returns a null pointer for a NULL column, which becomes an empty string
                // here.
                auto text = [stmt](int i) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    return std::string(t ? t : "");
                };
                rows.push_back({text(0), text(1), text(2)});
            }
        }
        // The statement has to be finalized before the close, which would otherwise report the
        // connection busy. If the prepare failed, this gets null and does nothing.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// Every text value of the build's ad settings (lists item by item).
std::vector<std::string> BuildSettingValues() {
    std::ifstream in(POLICE_ADS_BUILD_SETTINGS_FILE);
    const auto settings = nlohmann::json::parse(in);
    std::vector<std::string> values;
    for (const auto& [key, value] : settings.items()) {
        // Numbers and booleans are passed over. Array items must be strings, since get throws on
        // another type.
        if (value.is_string()) values.push_back(value.get<std::string>());
        if (value.is_array())
            for (const auto& item : value)
                values.push_back(item.get<std::string>());
    }
    return values;
}

// The search resumes one character after each hit, so overlapping matches would count separately;
// "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class AdImpressionRunTest : public testing::Test {
protected:
    void SetUp() override {
        m_data = m_dir.Path() / "data";
        // The stand-in's content, with the interstitial start delays at 0 so the first level's
        // interstitial may show.
        const fs::path content = m_data / "backend" / "content";
        // Only the parent has to exist, because the recursive copy creates the content folder
        // itself.
        fs::create_directories(content.parent_path());
        fs::copy(POLICE_BACKEND_CONTENT_DIR, content, fs::copy_options::recursive);
        std::ifstream in(content / "settings.json");
        auto settings = nlohmann::json::parse(in);
        in.close();
        auto& ads = settings["adSettings"];
        ads["firstTimeInterstitialStartDelay"] = 0;
        ads["interstitialStartDelay"] = 0;
        // The unnamed stream is destroyed at the end of the statement, which flushes the file
        // before a run can read it.
        std::ofstream(content / "settings.json") << settings.dump(2);
        // No promotion campaigns, so every full-screen ad asked for is the mediated one.
        std::ifstream promotions(content / "xpromo.json");
        auto xpromo = nlohmann::json::parse(promotions);
        promotions.close();
        xpromo["creatives"] = nlohmann::json::array();
        std::ofstream(content / "xpromo.json") << xpromo.dump(2);

        m_script = m_dir.Path() / "ads.json";
        // The doubled braces round "json" make an object with one key; a single pair would become
        // a two-item array. Both ad kinds carry the same text, so one constant checks every row.
        nlohmann::json script = {
            {"seed", 5},
            {"interstitial", {{"latency", 0.5}, {"impression", {{"json", SCRIPTED_JSON}}}}},
            {"rewarded", {{"latency", 0.5}, {"impression", {{"json", SCRIPTED_JSON}}}}}};
        std::ofstream(m_script) << script.dump();
    }

    TestSupport::TempDir m_dir{"police-ad-impressions"};
    fs::path m_data;
    fs::path m_script;
};

TEST_F(AdImpressionRunTest, EachMediatedShowLeavesOneImpressionWithItsOwnId) {
    const ProcessResult run = RunPolice("--autoplay 2 --log --ad-script " + m_script.string() +
                                        " --data-dir " + m_data.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Each show is counted by its log line, which gives the number of rows to expect independently
    // of the database.
    const int shows = Count(run.output, "scripted ad shown");
    const auto rows = Impressions(m_data / "backend" / "police-backend.sqlite");
    EXPECT_EQ(static_cast<int>(rows.size()), shows) << run.output;

    std::istringstream lines(run.output);
    // This scan comes before the assertion on the number of shows, so the log is checked even in a
    // run that showed no ad.
    const auto secrets = BuildSettingValues();
    for (std::string line; std::getline(lines, line);)
        for (const auto& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << "a build setting in: " << line;

    // With no shows the row count would match at 0 and the loop below would check nothing, so the
    // test would pass without proving anything.
    ASSERT_GT(shows, 0) << "no mediated ad showed in two levels";
    static const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::set<std::string> ids;
    for (const Row& row : rows) {
        EXPECT_EQ(row.ildr, SCRIPTED_JSON);
        EXPECT_TRUE(std::regex_match(row.uniqueId, guid)) << row.uniqueId;
        // The set drops repeats: three rows with ids a, b, b leave two entries, and the size
        // comparison below fails.
        ids.insert(row.uniqueId);
        EXPECT_FALSE(row.vendorId.empty());
        EXPECT_EQ(row.vendorId, rows.front().vendorId) << "one install, one vendor id";
    }
    EXPECT_EQ(ids.size(), rows.size()) << "each show has an id of its own";
}

// Shows made with no backend (`--backend off`, after a run online made the player) wait in the
// backend client's cache file; the next run online uploads each of them once.
TEST_F(AdImpressionRunTest, ImpressionsShownOfflineReachTheBackendLater) {
    // All three runs share this data folder, which is how impressions left waiting by one run are
    // there for the next.
    const std::string common =
        "--log --ad-script " + m_script.string() + " --data-dir " + m_data.string();
    const ProcessResult online = RunPolice("--autoplay 1 " + common);
    ASSERT_EQ(online.exitCode, 0) << online.output;
    const auto database = m_data / "backend" / "police-backend.sqlite";
    const std::size_t before = Impressions(database).size();
    // The baseline has to be complete: an upload still waiting from this run would be added to the
    // offline ones in the final count.
    ASSERT_EQ(static_cast<int>(before), Count(online.output, "scripted ad shown"));

    const ProcessResult offline = RunPolice("--autoplay 2 --backend off " + common);
    ASSERT_EQ(offline.exitCode, 0) << offline.output;
    const int offlineShows = Count(offline.output, "scripted ad shown");
    ASSERT_GT(offlineShows, 0) << "no mediated ad showed offline";
    // The offline run must leave the stored rows untouched, so a later rise comes from the last
    // run.
    EXPECT_EQ(Impressions(database).size(), before);

    const ProcessResult later = RunPolice("--frames 300 " + common);
    ASSERT_EQ(later.exitCode, 0) << later.output;
    const auto rows = Impressions(database);
    // The last run may show ads of its own, so they are added: 1 row before, 2 offline shows and 0
    // later ones must give 3.
    EXPECT_EQ(static_cast<int>(rows.size()),
              static_cast<int>(before) + offlineShows + Count(later.output, "scripted ad shown"))
        << later.output;
    std::set<std::string> ids;
    for (const Row& row : rows)
        ids.insert(row.uniqueId);
    // The total alone would miss one impression lost while another is stored twice; the distinct
    // ids reveal it.
    EXPECT_EQ(ids.size(), rows.size()) << "an impression stored twice";
}

// The name becomes the test's suffix, so it has to be unique and hold only letters, digits and
// underscores.
struct BadScriptRun {
    const char* name;
    const char* text;  // null: no file at all
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const BadScriptRun& b, std::ostream* os) {
    *os << b.name;
}

// The inherited SetUp still prepares a valid data folder, leaving the script as the only bad
// input.
class BadAdScriptRunTest : public AdImpressionRunTest,
                           public testing::WithParamInterface<BadScriptRun> {};

TEST_P(BadAdScriptRunTest, StopsTheRunBeforeStartUp) {
    const fs::path file = m_dir.Path() / "bad.json";
    // For the null case nothing is written, so the option names a file that does not exist.
    if (GetParam().text) std::ofstream(file) << GetParam().text;
    const ProcessResult run =
        RunPolice("--frames 5 --ad-script " + file.string() + " --data-dir " + m_data.string());
    // The exact code and the message together keep a crash or an unrelated failure from passing as
    // a rejected script.
    EXPECT_EQ(run.exitCode, 7) << run.output;
    EXPECT_NE(run.output.find("bad ad script"), std::string::npos) << run.output;
    // SetUp creates the backend folder but not this database, so finding it would mean the run had
    // got as far as the backend.
    EXPECT_FALSE(fs::exists(m_data / "backend" / "police-backend.sqlite")) << "nothing started";
}

// The second text breaks off after the colon and fails to parse; the third is valid JSON, so it
// has to be rejected for its content.
INSTANTIATE_TEST_SUITE_P(Cases, BadAdScriptRunTest,
                         testing::Values(BadScriptRun{"missing", nullptr},
                                         BadScriptRun{"not_json", "{\"interstitial\": "},
                                         BadScriptRun{"unknown_event",
                                                      R"({"banner": {"show": [{"event": "x"}]}})"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
