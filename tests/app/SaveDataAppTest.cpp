// Save buckets in the running game: what two boots, a value set through the
// game facade and a record damaged by hand leave in the preferences store.
#include "app/AppTestSupport.h"
#include "app/PoliceApp.h"
#include "core/Bootstrap.h"
#include "core/Utils/Application.h"
#include "core/Utils/Compression.h"
#include "core/Zembra.h"
#include "core/Ziroduzi.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace AppTest;

// A stored bucket record, as read back: its envelope and its decoded table.
struct Record {
    nlohmann::json envelope;
    nlohmann::json data;  // discarded when it does not decode
};

std::optional<Record> DecodeRecord(const std::string& text) {
    Record record;
    record.envelope = nlohmann::json::parse(text, nullptr, false);
    if (!record.envelope.is_object() || !record.envelope.contains("data")) return std::nullopt;
    const auto& data = record.envelope["data"];
    if (record.envelope.value("compressed", false)) {
        const std::optional<std::string> plain =
            ZBCore::Utils::Compression::DecompressStringGZip(data.get<std::string>());
        record.data = nlohmann::json::parse(plain.value_or(""), nullptr, false);
    } else {
        record.data = data.is_string()
                          ? nlohmann::json::parse(data.get<std::string>(), nullptr, false)
                          : data;
    }
    return record;
}

class SaveDataAppTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        Engine::HeadlessHost::Reset();
        ZBCore::Ziroduzi::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Resources::Reset();
        Platform::Log::Reset();
    }

    // One run of the game in this process, with the opening scene the binary uses; `look` runs
    // after the last frame, while the game is still up. What it sets is saved on quit.
    void RunGame(const std::function<void()>& look) {
        ResetAll();
        App::RunOptions options;
        options.frames = 2;
        options.backend = "off";
        options.dataDir = m_dir.Path().string();
        bool looked = false;
        options.afterFrames = [&] {
            looked = true;
            look();
        };
        ASSERT_EQ(App::Run(options), 0);
        ASSERT_TRUE(looked);
        ResetAll();
    }

    // What the preferences viewer prints, by key.
    std::map<std::string, nlohmann::json> Viewer() {
        std::map<std::string, nlohmann::json> byKey;
        const ProcessResult result = RunPolice("prefs --data-dir " + m_dir.Path().string());
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::istringstream in(result.output);
        for (std::string line; std::getline(in, line);) {
            auto row = nlohmann::json::parse(line, nullptr, false);
            if (row.is_object()) byKey[row.at("key").get<std::string>()] = row;
        }
        return byKey;
    }

    std::optional<Record> ViewerRecord(const std::string& storeKey) {
        auto byKey = Viewer();
        auto row = byKey.find(storeKey);
        if (row == byKey.end() || !row->second["value"].is_string()) return std::nullopt;
        return DecodeRecord(row->second["value"].get<std::string>());
    }

    TestSupport::TempDir m_dir{"police-app-save"};
};

TEST_F(SaveDataAppTest, TwoRunsLeaveTwoBootsInTheUseStatsRecord) {
    const std::string run = "--frames 30 --data-dir " + m_dir.Path().string();
    for (int boot = 1; boot <= 2; ++boot) {
        const ProcessResult result = RunPolice(run);
        ASSERT_EQ(result.exitCode, 0) << "boot " << boot << ":\n" << result.output;
    }

    const std::optional<Record> record = ViewerRecord("BUCKET_USE_STATS");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->envelope["version"], ZBCore::Utils::Application::GetApplicationVersion());
    EXPECT_EQ(record->envelope["compressed"], true);
    ASSERT_TRUE(record->data.is_object()) << record->envelope.dump();
    EXPECT_EQ(record->data["stats_boot_count"], 2) << record->data.dump();
}

TEST_F(SaveDataAppTest, AValueSetThroughTheFacadeWithASubKeySurvivesARestart) {
    RunGame([] {
        // The game's buckets are there in the running game.
        auto* save = ZBCore::Bootstrap::Instance()->saveDataManager();
        ASSERT_NE(save->GetBucketForStoreKey("CarUpgradesBucket"), nullptr);
        EXPECT_EQ(save->GetBuckets().size(), 21u);
        Zembra::SetInt("upgrade_manager_upgrade", 4, "wheels");
    });

    // Stored in the bucket that owns the key, under the key followed by the sub-key.
    const std::optional<Record> record = ViewerRecord("BUCKET_GAMEPLAYSUBMODULE");
    ASSERT_TRUE(record.has_value());
    // The bucket also holds the cosmetics' own keys.
    EXPECT_EQ(record->data.value("upgrade_manager_upgradewheels", 0), 4) << record->data;

    RunGame([] {
        EXPECT_EQ(Zembra::GetInt("upgrade_manager_upgrade", -1, "wheels"), 4);
        EXPECT_EQ(Zembra::GetInt("upgrade_manager_upgrade", -1, "paint"), -1);
        EXPECT_EQ(Zembra::GetInt("upgrade_manager_upgrade", -1), -1);
    });
}

// A record damaged by hand between two runs.
struct DamageCase {
    const char* label;
    const char* storeKey;  // the bucket whose record is damaged
    std::string record;    // what is written in its place
    // The game writes this bucket as it starts (the driving-scene flag), so the
    // damaged record is replaced by a sound one in the very first run.
    bool writtenAtStartUp = false;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.label << " in " << c.storeKey;
}

// A value of each game bucket, set in the first run.
struct Saved {
    const char* storeKey;
    const char* key;
    const char* subKey;
    int value;
};
const std::vector<Saved> SAVED = {
    {"BUCKET_GAMEPLAY", "GENDER", "", 1},
    {"BUCKET_GAMEPLAYSUBMODULE", "current_level", "", 12},
    {"CarUpgradesBucket", "current_upgrade", "wheels", 3},
};

class DamagedRecordTest : public SaveDataAppTest,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedRecordTest, StartUpGoesOnAndTheOtherBucketsKeepTheirValues) {
    const DamageCase& c = GetParam();
    RunGame([] {
        for (const Saved& s : SAVED)
            Zembra::SetInt(s.key, s.value, s.subKey);
    });

    // The damage, by hand, straight into the store.
    Platform::Paths::SetDataDir(m_dir.Path());
    ASSERT_FALSE(Platform::Prefs::GetString(c.storeKey).empty()) << "saved in the first run";
    Platform::Prefs::SetString(c.storeKey, c.record);
    ASSERT_TRUE(Platform::Prefs::Save());
    ResetAll();

    const ProcessResult boot =
        RunPolice("--frames 30 --log --backend off --data-dir " + m_dir.Path().string());
    ASSERT_EQ(boot.exitCode, 0) << boot.output;
    EXPECT_NE(boot.output.find("Bootstrap: start-up complete"), std::string::npos) << boot.output;
    EXPECT_NE(boot.output.find(std::string(c.storeKey) + ": stored record ignored"),
              std::string::npos)
        << boot.output;
    if (c.writtenAtStartUp) {
        const std::optional<Record> rewritten = ViewerRecord(c.storeKey);
        ASSERT_TRUE(rewritten.has_value());
        EXPECT_TRUE(rewritten->data.is_object()) << rewritten->envelope.dump();
    } else {
        // Left as it is while its bucket does not change.
        EXPECT_EQ(Viewer()[c.storeKey]["value"], c.record);
    }

    RunGame([&] {
        for (const Saved& s : SAVED) {
            const bool damaged = std::string(s.storeKey) == c.storeKey;
            EXPECT_EQ(Zembra::GetInt(s.key, -1, s.subKey), damaged ? -1 : s.value) << s.key;
        }
        // The bucket changes: a sound record replaces the damaged one.
        Zembra::SetInt("IN_DRIVING_SCENE", 1);
        Zembra::SetInt("best_score", 7);
        Zembra::SetInt("current_upgrade", 9, "paint");
    });
    const std::optional<Record> mended = ViewerRecord(c.storeKey);
    ASSERT_TRUE(mended.has_value());
    EXPECT_TRUE(mended->data.is_object()) << mended->envelope.dump();
}

std::string Compressed(const std::string& plain) {
    return ZBCore::Utils::Compression::CompressStringGZip(plain).value();
}

std::string Envelope(const std::string& data) {
    return nlohmann::json({{"version", "1.1.4.1240"}, {"compressed", true}, {"data", data}}).dump();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedRecordTest,
    ::testing::Values(
        DamageCase{"cut short", "BUCKET_GAMEPLAY", "{\"version\":\"1.1.4.1240\",\"compr", true},
        // The cosmetics write this bucket as they start (the equipped cosmetic).
        DamageCase{"data not Base64", "BUCKET_GAMEPLAYSUBMODULE", Envelope("@@ not base64 @@"),
                   true},
        DamageCase{"gzip stream cut short", "CarUpgradesBucket",
                   Envelope(Compressed("{\"current_upgradewheels\":3}").substr(0, 20))},
        DamageCase{"data a list, not a table", "BUCKET_GAMEPLAY", Envelope(Compressed("[1,2,3]")),
                   true},
        DamageCase{"cut short", "BUCKET_GAMEPLAYSUBMODULE",
                   "{\"version\":\"1.1.4.1240\",\"compr", true}));

}  // namespace
