// `police --market-script` against `police-backend` in a process of its own, killed with
// SIGKILL at seeded moments (an upload held by a delay, an answer dropped after the call, a
// burst of changes with no backend), then started again until the journal has settled: the
// backend holds every change of the script once, and the store's last report says the same.
// Bursts of gains in one frame reach the backend whole, and purchases killed at any moment are
// whole or absent.

#include "app/AppTestSupport.h"
#include "app/BackendProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace AppTest;
namespace fs = std::filesystem;

const std::string QUICK = "--backend-hold-scale 0.01 --backend-deadline 1";
constexpr int GIFTED_COINS = 100;

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// `police prefs` of a folder: key -> value.
std::map<std::string, nlohmann::json> PrefsOf(const fs::path& dataDir) {
    const ProcessResult dump = RunPolice("prefs --data-dir " + Quoted(dataDir));
    std::map<std::string, nlohmann::json> values;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.contains("key")) values[entry["key"]] = entry["value"];
    }
    return values;
}

// The last "market: {...}" line of a run's output (null when none).
nlohmann::json LastReport(const std::string& output) {
    nlohmann::json last;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("market: ");
        if (at == 0) last = nlohmann::json::parse(line.substr(at + 8), nullptr, false);
    }
    return last;
}

struct Script {
    std::string text;
    std::map<std::string, int> bank;   // currency -> sum of the script's changes
    std::map<std::string, int> items;  // item -> sum
    int changes = 0;
};

// A seeded burst: gains, spends and items spread over the first two seconds of frames, and
// reports late in the run.
Script MakeScript(std::mt19937& random) {
    Script script;
    std::ostringstream text;
    std::uniform_int_distribution<int> amount(-20, 40);
    std::uniform_int_distribution<int> pick(0, 3);
    const char* currencies[] = {"coins", "coins", "gems", "coins"};
    const char* items[] = {"wheels_1", "wheels_2", "head_lights_1", "wheels_1"};
    for (int frame = 2; frame <= 120; frame += 3) {
        if (pick(random) == 0) {
            const char* item = items[pick(random)];
            const int count = pick(random) + 1;
            text << frame << " item " << item << ' ' << count << '\n';
            script.items[item] += count;
            ++script.changes;
        } else {
            const char* code = currencies[pick(random)];
            int change = amount(random);
            if (change == 0) change = 1;
            // Spends stay within what is there, so no balance is clamped.
            if (script.bank[code] + GIFTED_COINS * (std::string(code) == "coins") + change < 0)
                change = -change;
            text << frame << " bank " << code << ' ' << change << " frame " << frame << '\n';
            script.bank[code] += change;
            ++script.changes;
        }
    }
    text << "300 print\n";
    script.text = text.str();
    return script;
}

struct KillCase {
    const char* name;
    std::string fault;  // the switch on during the killed runs; "" for none
    bool offline;       // the killed runs have no backend at all
};
void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

// The stand-in in a process of its own, and a folder for the runs.
class MarketRunFixture : public ::testing::Test {
protected:
    nlohmann::json AdminView(const std::string& playerId) {
        std::string body;
        EXPECT_EQ(m_backend.Admin("GET", "/_admin/players/" + playerId, {}, &body), 200) << body;
        return nlohmann::json::parse(body, nullptr, false);
    }

    TestSupport::TempDir m_root{"police-market-kill"};
    BackendProcess m_backend{m_root.Path() / "backend"};
};

class MarketKillRunTest : public MarketRunFixture,
                          public ::testing::WithParamInterface<KillCase> {};

TEST_P(MarketKillRunTest, EveryChangeIsAppliedOnceAcrossKills) {
    const KillCase& c = GetParam();
    std::mt19937 random(20261219u + static_cast<unsigned>(c.name[0]));
    const Script script = MakeScript(random);
    const fs::path scriptFile = m_root.Path() / "market.txt";
    std::ofstream(scriptFile) << script.text;
    const fs::path data = m_root.Path() / "data";

    // A first run makes the player (with its gifted coins) before any change.
    const std::string base = "--log --data-dir " + Quoted(data) + " " + QUICK;
    ASSERT_EQ(RunPolice("--frames 60 --backend " + m_backend.Url() + " " + base).exitCode, 0);

    if (!c.fault.empty()) {
        ASSERT_EQ(m_backend.Admin("POST", "/_admin/faults", c.fault), 200);
    }
    std::uniform_int_distribution<int> killAfterMs(300, 2500);
    for (int kill = 0; kill < 3; ++kill) {
        const int ms = killAfterMs(random);
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(ms) + " ms");
        const ProcessResult killed =
            RunPolice("timeout -s KILL " + std::to_string(ms / 1000.0),
                      "--headless --backend " + (c.offline ? std::string("off") : m_backend.Url()) +
                          " --market-script " + Quoted(scriptFile) + " " + base);
        EXPECT_NE(killed.exitCode, 0) << "not killed: " << killed.output;
    }
    m_backend.Admin("DELETE", "/_admin/faults");

    // Runs to their end until the journal is empty and every change of the script is made.
    std::string output;
    nlohmann::json report;
    for (int run = 0; run < 6; ++run) {
        const ProcessResult settled =
            RunPolice("--frames 400 --backend " + m_backend.Url() + " --market-script " +
                      Quoted(scriptFile) + " " + base);
        ASSERT_EQ(settled.exitCode, 0) << settled.output;
        output = settled.output;
        report = LastReport(output);
        const auto prefs = PrefsOf(data);
        const auto done = prefs.find("market_script_changes_done");
        if (report.is_object() && report["pending"] == 0 && done != prefs.end() &&
            done->second == script.changes)
            break;
    }
    ASSERT_TRUE(report.is_object()) << output;
    EXPECT_EQ(report["pending"], 0) << output;

    const auto prefs = PrefsOf(data);
    const std::string playerId = prefs.at("authPlayerId").get<std::string>();
    const nlohmann::json admin = AdminView(playerId);
    for (const auto& [code, sum] : script.bank) {
        const int expected = sum + (code == "coins" ? GIFTED_COINS : 0);
        EXPECT_EQ(admin["bank"].value(code, 0), expected) << code;
        EXPECT_EQ(report["balances"][code], expected) << code;
    }
    for (const auto& [code, sum] : script.items) {
        EXPECT_EQ(admin["inventory"].value(code, 0), sum) << code;
        EXPECT_EQ(report["counts"][code], sum) << code;
    }
    // Each index applied once, none skipped, and the device knows the backend's index.
    const int index = admin["current_mutation_index"].get<int>();
    std::vector<int> expected;
    for (int i = 1; i <= index; ++i)
        expected.push_back(i);
    EXPECT_EQ(admin["applied_mutation_indexes"].get<std::vector<int>>(), expected);
    EXPECT_EQ(prefs.at("last_transhist_transaction_id"), index);
    for (const auto& [key, value] : prefs) {
        const std::string prefix = "transhist_transaction_";
        if (key.rfind(prefix, 0) != 0 || key == "transhist_transaction_id") continue;
        ADD_FAILURE() << "a record is left: " << key << " = " << value;
    }
}

// ---- bursts and purchases ---------------------------------------------------------------------

class MarketBurstRunTest : public MarketRunFixture {
protected:
    // 400 frames with the script, to the end, against the backend.
    ProcessResult Settle(const fs::path& scriptFile, const std::string& base) {
        return RunPolice("--frames 400 --backend " + m_backend.Url() + " --market-script " +
                         Quoted(scriptFile) + " " + base);
    }
    int RefusedUploads() {
        int refused = 0;
        for (const std::string& line : m_backend.LogLines())
            refused += line.find("/partial-online-data -> 4") != std::string::npos;
        return refused;
    }
};

TEST_F(MarketBurstRunTest, SixteenGainsInOneFrameAreAllAtTheBackendAfterTwoLaunches) {
    std::ostringstream text;
    for (int i = 0; i < 16; ++i)
        text << "5 bank coins 1 level complete reward\n";
    text << "300 print\n";
    const fs::path scriptFile = m_root.Path() / "burst.txt";
    std::ofstream(scriptFile) << text.str();
    const fs::path data = m_root.Path() / "data";
    const std::string base = "--log --data-dir " + Quoted(data) + " " + QUICK;

    ASSERT_EQ(Settle(scriptFile, base).exitCode, 0);
    const ProcessResult second = Settle(scriptFile, base);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const nlohmann::json report = LastReport(second.output);
    ASSERT_TRUE(report.is_object()) << second.output;
    EXPECT_EQ(report["pending"], 0) << second.output;
    EXPECT_EQ(report["balances"]["coins"], GIFTED_COINS + 16);
    const auto prefs = PrefsOf(data);
    EXPECT_EQ(AdminView(prefs.at("authPlayerId").get<std::string>())["bank"]["coins"],
              GIFTED_COINS + 16);
    EXPECT_EQ(RefusedUploads(), 0);
    EXPECT_EQ(Count(second.output, "journal: the backend refused"), 0) << second.output;
}

// Sold in the stand-in's catalogue: code, name, cost in coins, the one item it grants.
struct Sold {
    const char* code;
    const char* name;
    int cost;
    const char* item;
};
constexpr Sold SOLD[] = {{"product_paint_1", "Paint 1", 200, "paint_1"},
                         {"product_wheels_1", "Wheels 1", 250, "wheels_1"},
                         {"product_head_lights_1", "Head lights 1", 300, "head_lights_1"}};

// Every purchase among the device's waiting records is whole: its cost (described by the
// product's name) is followed at once by its item, and an item of a product by its cost.
::testing::AssertionResult PurchasesWhole(const std::map<std::string, nlohmann::json>& prefs) {
    const std::string prefix = "transhist_transaction_";
    std::map<int, nlohmann::json> records;
    for (const auto& [key, value] : prefs) {
        if (key.rfind(prefix, 0) != 0 || key == "transhist_transaction_id") continue;
        records[std::stoi(key.substr(prefix.size()))] =
            nlohmann::json::parse(value.get<std::string>(), nullptr, false);
    }
    const int acknowledged = prefs.count("last_transhist_transaction_id")
                                 ? prefs.at("last_transhist_transaction_id").get<int>()
                                 : 0;
    for (const Sold& sold : SOLD) {
        for (const auto& [index, record] : records) {
            const bool cost =
                record.value("objectType", -1) == 0 && record.value("description", "") == sold.name;
            const bool item =
                record.value("objectType", -1) == 1 && record.value("objectKey", "") == sold.item;
            if (cost && !(records.count(index + 1) &&
                          records.at(index + 1).value("objectKey", "") == sold.item &&
                          record.value("amount", 0) == -sold.cost))
                return ::testing::AssertionFailure()
                       << "the cost of " << sold.code << " (record " << index << ") waits alone";
            if (item && index - 1 > acknowledged &&
                !(records.count(index - 1) &&
                  records.at(index - 1).value("description", "") == sold.name))
                return ::testing::AssertionFailure()
                       << "the item of " << sold.code << " (record " << index << ") waits alone";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MarketBurstRunTest, EveryPurchaseIsWholeOrAbsentAcrossKills) {
    std::mt19937 random(20270105u);
    std::ostringstream text;
    for (int i = 0; i < 16; ++i)
        text << "2 bank coins 100 level complete reward\n";
    std::map<std::string, int> bought;
    int cost = 0;
    int frame = 6;
    for (int n = 0; n < 6; ++n) {
        const Sold& sold = SOLD[n % 3];
        text << frame << " buy " << sold.code << '\n';
        bought[sold.item] += 1;
        cost += sold.cost;
        frame += 7;
    }
    text << "300 print\n";
    const int changes = 16 + 6;
    const fs::path scriptFile = m_root.Path() / "purchases.txt";
    std::ofstream(scriptFile) << text.str();
    const fs::path data = m_root.Path() / "data";
    const std::string base = "--log --data-dir " + Quoted(data) + " " + QUICK;
    // The player, and the catalogue in the cache for the runs without a backend.
    ASSERT_EQ(RunPolice("--frames 200 --backend " + m_backend.Url() + " " + base).exitCode, 0);

    ASSERT_EQ(m_backend.Admin("POST", "/_admin/faults",
                              R"({"endpoint":"partial-online-data","kind":"delay",)"
                              R"("delay_ms":700,"always":true})"),
              200);
    std::uniform_int_distribution<int> killAfterMs(300, 2500);
    for (int kill = 0; kill < 6; ++kill) {
        const int ms = killAfterMs(random);
        const bool offline = kill % 2 == 1;
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(ms) + " ms" +
                     (offline ? ", offline" : ""));
        RunPolice("timeout -s KILL " + std::to_string(ms / 1000.0),
                  "--headless --backend " + (offline ? std::string("off") : m_backend.Url()) +
                      " --market-script " + Quoted(scriptFile) + " " + base);
        EXPECT_TRUE(PurchasesWhole(PrefsOf(data)));
    }
    m_backend.Admin("DELETE", "/_admin/faults");

    nlohmann::json report;
    std::string output;
    for (int run = 0; run < 6; ++run) {
        const ProcessResult settled = Settle(scriptFile, base);
        ASSERT_EQ(settled.exitCode, 0) << settled.output;
        output = settled.output;
        report = LastReport(output);
        const auto prefs = PrefsOf(data);
        const auto done = prefs.find("market_script_changes_done");
        if (report.is_object() && report["pending"] == 0 && done != prefs.end() &&
            done->second == changes)
            break;
    }
    ASSERT_TRUE(report.is_object()) << output;
    EXPECT_EQ(report["pending"], 0) << output;
    const auto prefs = PrefsOf(data);
    const nlohmann::json admin = AdminView(prefs.at("authPlayerId").get<std::string>());
    // Each purchase once, whole: its item and its cost, at the backend and on the device.
    const int coins = GIFTED_COINS + 1600 - cost;
    EXPECT_EQ(admin["bank"].value("coins", 0), coins);
    EXPECT_EQ(report["balances"]["coins"], coins);
    for (const auto& [item, count] : bought) {
        EXPECT_EQ(admin["inventory"].value(item, 0), count) << item;
        EXPECT_EQ(report["counts"][item], count) << item;
    }
    EXPECT_EQ(RefusedUploads(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, MarketKillRunTest,
    ::testing::Values(
        KillCase{
            "UploadHeldByADelay",
            R"({"endpoint":"partial-online-data","kind":"delay","delay_ms":800,"always":true})",
            false},
        KillCase{"DropAfterTheCall",
                 R"({"endpoint":"partial-online-data","kind":"drop_connection","after":true,)"
                 R"("always":true})",
                 false},
        KillCase{"OfflineBurst", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
