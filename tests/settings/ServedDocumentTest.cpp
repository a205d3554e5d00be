// A whole served settings document, as the stand-in backend serves it and as the built-in one is
// packaged, read into the document: every key it carries arrives, and it carries every key.

#include "tests/settings/SettingsTestSupport.h"

#include "platform/engine/GameObject.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "settings/GameSettingsInterface.h"
#include "settings/GameSettingsManager.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace SettingsTest {
namespace {

namespace fs = std::filesystem;
using ZBServer::ResponseObjectHandler;
using ZBServer::ServerCache;
using ZBServer::Requests::ServerObjectDocument;

// Differences between a served table and the document read from it (written back): a key that
// did not arrive, or arrived with another value, and (with `full`) a declared key the served
// table lacks. An empty served list leaves its field absent (written back as null).
void Compare(const JsonValue& served, const JsonValue& read, const std::string& path, bool full,
             std::vector<std::string>& differences) {
    // The kind of the served value picks the branch. A read value of another kind is reported once
    // at this path and nothing below it is visited, so one wrong section gives one line, not one
    // for each of its keys.
    if (const JsonTable* table = served.AsTable()) {
        const JsonTable* readTable = read.AsTable();
        if (!readTable) {
            differences.push_back(path + ": not read as a section");
            return;
        }
        for (const auto& [key, value] : *table) {
            const JsonValue* got = readTable->Find(key);
            // The root path is empty, so the key adSettings gives "/adSettings" and a key inside
            // it "/adSettings/regularBannersEnabled". List elements add their index in the same
            // way.
            const std::string at = path + "/" + std::string(key);
            if (!got) {
                differences.push_back(at + ": not a key of the document");
                continue;
            }
            Compare(value, *got, at, full, differences);
        }
        if (!full) return;
        for (const auto& [key, value] : *readTable) {
            // These five fields may be absent from the served file without being reported. The
            // exception holds only at the root, where path is empty; a nested key of the same name
            // is still reported as missing.
            const bool stamped = path.empty() && (key == ServerObjectDocument::OBJECT_ID ||
                                                  key == ServerObjectDocument::OBJECT_TYPE ||
                                                  key == ServerObjectDocument::DELETED_ON ||
                                                  key == ServerObjectDocument::CREATED_ON ||
                                                  key == ServerObjectDocument::UPDATED_ON);
            if (!stamped && !table->Contains(key))
                differences.push_back(path + "/" + std::string(key) + ": missing from the file");
        }
    } else if (const JsonList* list = served.AsList()) {
        // This comes before the size check because the null written back for an empty list is not
        // a list and would be reported there as "not read whole".
        if (list->Empty()) {
            if (!read.IsNull()) differences.push_back(path + ": an empty list was kept");
            return;
        }
        const JsonList* readList = read.AsList();
        // The sizes must agree before the loop below, which indexes both lists up to the served
        // size.
        if (!readList || readList->Size() != list->Size()) {
            differences.push_back(path + ": list not read whole");
            return;
        }
        for (std::size_t i = 0; i < list->Size(); ++i)
            Compare((*list)[i], (*readList)[i], path + "/" + std::to_string(i), full, differences);
    } else if (served.IsNumber()) {
        const double want = served.AsDouble();
        // The tolerance is one millionth of the value, but never less than 0.000001: a served 2500
        // may be off by 0.0025, a served 0.1 by 0.000001. That leaves room for a number held in a
        // float field, where 0.1 is off by about 0.0000000015.
        const bool close = read.IsNumber() &&
                           std::abs(read.AsDouble() - want) <= 1e-6 * std::max(1.0, std::abs(want));
        if (!close) differences.push_back(path + ": read as " + JSON::NumberToText(read));
    } else if (!(served == read)) {
        // Strings, booleans and nulls end up here and must be equal exactly, kind included.
        differences.push_back(path + ": read differently");
    }
}

std::vector<std::string> Differences(const std::string& servedText, GameSettings& settings,
                                     bool full) {
    std::vector<std::string> differences;
    // The settings are written back to a table first, so a field that is read but not written back
    // shows up as a difference too.
    Compare(JsonValue(DecodeTable(servedText)), JsonValue(settings.GenerateHashTable()), "", full,
            differences);
    return differences;
}

// The settings interface with its asset path set as the opening scene sets it.
class TestInterface : public ZBGameSettings::GameSettingsInterface {
public:
    void SetAsset(std::string path) { m_gameSettingsScriptable = std::move(path); }
};

// Offers two ways to a document: ReceiveStandInSettings reads the backend's file through a reply,
// and MakeInterface has the interface load a packaged asset by its path. The tests check each way
// alone and then one against the other.
class ServedDocumentTest : public SettingsFixture {
protected:
    // The stand-in's settings as they arrive in a games-settings reply.
    std::shared_ptr<GameSettings> ReceiveStandInSettings() {
        JsonTable document = DecodeTable(ReadFile(StandInSettingsPath()));
        // The stamps go into the decoded copy only. The first test compares against the file read
        // afresh, so they cannot hide a difference there.
        document.Set(ServerObjectDocument::UPDATED_ON, JsonValue(std::int64_t{1700000000000}));
        document.Set(ServerObjectDocument::CREATED_ON, JsonValue(std::int64_t{1700000000000}));
        document.Set(ServerObjectDocument::DELETED_ON, JsonValue(0));
        JsonTable helpers;
        // The document goes in under the key "settings", and no id or type is added here. The
        // tests expect objectID "settings" and objectType "game" from what comes out.
        helpers.Set("settings", JsonValue(std::move(document)));
        JsonTable reply;
        reply.Set("hits", JsonValue(JsonTable()));
        reply.Set("order", JsonValue(JsonList()));
        reply.Set("helper_objects", JsonValue(std::move(helpers)));
        ResponseObjectHandler handler(std::move(reply), m_cache);
        return handler.GetHelperObject<GameSettings>();
    }

    // Puts the component on a new game object and returns a plain pointer to it. The tests do not
    // delete it, and it should not be kept beyond the test, because the fixture resets the
    // headless host afterwards.
    TestInterface* MakeInterface(const std::string& asset) {
        auto* component = Engine::GameObject::Create("Interfaces")->AddComponent<TestInterface>();
        component->SetAsset(asset);
        return component;
    }

    // A clock fixed at 1000 keeps the cache independent of real time.
    ServerCache m_cache{[] { return std::int64_t{1000}; }};
};

// With full set, the comparison runs both ways: a key put in the file without a field in the
// document fails, and so does a new field without a key in the file. The failure message lists the
// path of each.
TEST_F(ServedDocumentTest, TheStandInsSettingsArriveWholeAndCarryEveryKey) {
    auto settings = ReceiveStandInSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectID, "settings");
    EXPECT_EQ(settings->objectType, "game");
    EXPECT_EQ(settings->updatedOn, 1700000000000);

    const std::vector<std::string> differences =
        Differences(ReadFile(StandInSettingsPath()), *settings, true);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);

    // Every section is there, the renamed ones under their fields.
    EXPECT_EQ(settings->gameID, "dunmar");
    // ASSERT guards each pointer or optional that the next lines go through, so a missing section
    // ends the test instead of being dereferenced.
    ASSERT_NE(settings->analitycsSamplingSettings, nullptr);
    EXPECT_EQ(settings->analitycsSamplingSettings->rovikMandatoryEvents,
              (std::vector<std::string>{"player_created", "level_complete"}));
    ASSERT_NE(settings->crossPromotionSettings, nullptr);
    EXPECT_EQ(settings->crossPromotionSettings->ambientImageBackupDisplayTime, 5000);
    ASSERT_NE(settings->gameplaySettings, nullptr);
    EXPECT_EQ(settings->gameplaySettings->baseEarnings, 100);
    EXPECT_EQ(settings->gameplaySettings->earningsModifier, 2.0f);
    ASSERT_TRUE(settings->gameplaySettings->carUpgradeSettings);
    EXPECT_EQ(settings->gameplaySettings->carUpgradeSettings->size(), 10u);
    // Index 7 is the eighth of the ten upgrades, so this also checks that the list keeps the
    // served order.
    EXPECT_EQ(settings->gameplaySettings->carUpgradeSettings->at(7)->clientID, "body_2");
    EXPECT_EQ(settings->gameplaySettings->carUpgradeSettings->at(7)->cost, 2500);
    EXPECT_NE(settings->gameplaySettings->prizeBoxSettings, nullptr);
    EXPECT_NE(settings->gameplaySettings->cosmeticSettings, nullptr);
    EXPECT_NE(settings->gameplaySettings->progressRewardSettings, nullptr);
    EXPECT_NE(settings->levelCompleteVideoRewardButton, nullptr);
    EXPECT_NE(settings->tenjinAttributionSettings, nullptr);
    EXPECT_NE(settings->rovikSettings, nullptr);
    ASSERT_TRUE(settings->pushNotificationInfos);
    EXPECT_EQ(settings->pushNotificationInfos->size(), 2u);
    EXPECT_EQ(settings->GetInterstitialGlobalCoolDown(), 45000);
    // The pointers are compared, so the helper must hand back the document's own section and not a
    // copy of it.
    EXPECT_EQ(ZBGameSettings::GameSettingsExtensions::GetForceConnectionSettings(*settings),
              settings->forceConnectionSettings.get());
    EXPECT_EQ(
        ZBGameSettings::GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(*settings),
        settings->adPlacementProviderWaterfall.get());
    EXPECT_TRUE(ZBGameSettings::RatingExtension::GetRatingEnabled(*settings->ratingsSettings));
}

// A key the document does not declare, or one of the wrong kind, changes nothing else.
TEST_F(ServedDocumentTest, UnknownKeysAndWrongKindsAreLeftOut) {
    // Each entry is a case of its own: a number sent as text, text where a boolean belongs, a
    // fraction for a whole number, list elements that are not tables, a table for a list and a
    // list for a section.
    auto settings = Served(R"({"gameID": "dunmar", "showNoAds": true,
        "adSettings": {"interstitialGlobalCoolDown": "30000", "regularBannersEnabled": "no",
                       "interstitialLocationSettings": [{"location": "a"}, 7, null]},
        "gameplaySettings": {"baseEarnings": 2.5, "carUpgradeSettings": {"clientID": "x"}},
        "loadGameSettings": [1, 2]})");
    // Only the keys named here are compared, as full is false. The text "30000" must arrive as the
    // number 30000, and 2.5 as 2.
    const std::vector<std::string> differences = Differences(
        R"({"gameID": "dunmar", "adSettings": {"interstitialGlobalCoolDown": 30000},
            "gameplaySettings": {"baseEarnings": 2}})",
        *settings, false);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
    // The text "no" does not switch the banners off.
    EXPECT_TRUE(settings->adSettings->regularBannersEnabled);
    // Elements that are not tables build nothing.
    ASSERT_TRUE(settings->adSettings->interstitialLocationSettings);
    const auto& locations = *settings->adSettings->interstitialLocationSettings;
    // Such elements still keep their place: 7 and null become null pointers at positions 1 and 2,
    // so code that walks the list must check each element before using it.
    ASSERT_EQ(locations.size(), 3u);
    EXPECT_EQ(locations[0]->location, "a");
    EXPECT_EQ(locations[1], nullptr);
    EXPECT_EQ(locations[2], nullptr);
    // A table where a list belongs is an empty list; a list where a section belongs, an empty
    // section.
    EXPECT_EQ(settings->gameplaySettings->carUpgradeSettings, std::nullopt);
    ASSERT_NE(settings->loadGameSettings, nullptr);
    // The served [1, 2] leaves nothing behind in the section, which shows its default time-out of
    // 1000.
    EXPECT_EQ(settings->loadGameSettings->timeoutOnSubsequentBoots, 1000);
}

TEST_F(ServedDocumentTest, TheBuiltInDocumentIsTheStandInsDocument) {
    auto builtIn = MakeInterface("Configs/GameSettings")->GetGameSettings();
    ASSERT_NE(builtIn, nullptr);
    auto served = ReceiveStandInSettings();
    ASSERT_NE(served, nullptr);
    // The times are the backend's; the rest must match key for key.
    builtIn->updatedOn = builtIn->createdOn = served->updatedOn;
    // Both served times are 1700000000000, so one value does for the two fields set above. The
    // deletion time is not copied over, so the built-in document has to write back the same as a
    // served 0.
    EXPECT_EQ(JsonValue(builtIn->GenerateHashTable()), JsonValue(served->GenerateHashTable()));
    EXPECT_EQ(builtIn->objectID, "settings");
    EXPECT_EQ(builtIn->objectType, "game");
}

TEST_F(ServedDocumentTest, TheManagerStartsFromTheBuiltInDocument) {
    ZBGameSettings::GameSettingsManager manager;
    manager.Initialise(
        Engine::Ref<ZBGameSettings::GameSettingsInterface>(MakeInterface("Configs/GameSettings")));
    // No backend answer is given in this test, so the document returned can only be the one the
    // interface loaded.
    auto settings = manager.GetGameSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->gameID, "dunmar");
    ASSERT_NE(settings->gameplaySettings, nullptr);
    EXPECT_FALSE(settings->gameplaySettings->skipDrivingGame);
    // The same document on every read.
    EXPECT_EQ(manager.GetGameSettings(), settings);
}

// Without a usable asset the manager starts from a document of defaults, and says why.
TEST_F(ServedDocumentTest, NoUsableBuiltInDocumentGivesTheDefaults) {
    TestSupport::TempDir resources{"police-settings-resources"};
    fs::create_directories(resources.Path() / "Configs");
    // The first file breaks off inside a string, and the second is valid JSON with a list at the
    // top. Both must end in the same log message, since only a table can become a document.
    std::ofstream(resources.Path() / "Configs" / "Broken.json") << R"({"gameID": "dunm)";
    std::ofstream(resources.Path() / "Configs" / "List.json") << R"([{"gameID": "dunmar"}])";
    // From here asset paths resolve under the temporary directory, so "Configs/Broken" finds
    // Configs/Broken.json. The fixture's TearDown resets the root.
    Platform::Resources::SetRoot(resources.Path());

    struct Case {
        const char* asset;
        const char* logged;  // "" when nothing is logged
    };
    // An empty path means that no asset was named and passes silently. A path that was named but
    // gives no document must leave a message.
    for (const Case& c :
         {Case{"", ""}, Case{"Configs/Missing", "are missing"},
          Case{"Configs/Broken", "not a JSON object"}, Case{"Configs/List", "not a JSON object"}}) {
        SCOPED_TRACE(c.asset);
        // Each case has its own capture, made before the interface loads anything, so a message
        // from one case cannot satisfy the next.
        Platform::LogCapture capture;
        TestInterface* component = MakeInterface(c.asset);
        EXPECT_EQ(component->GetGameSettings(), nullptr);
        ZBGameSettings::GameSettingsManager manager;
        manager.Initialise(Engine::Ref<ZBGameSettings::GameSettingsInterface>(component));
        auto settings = manager.GetGameSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->gameID, std::nullopt);
        // A document of defaults does not have every section: gameplaySettings is null here while
        // gdpr is built. Readers have to check a section before they use it.
        EXPECT_EQ(settings->gameplaySettings, nullptr);
        EXPECT_NE(settings->gdpr, nullptr);
        // The first character decides: for "" it is the terminating zero, and then the log has to
        // be empty.
        if (*c.logged)
            EXPECT_TRUE(capture.Contains(c.logged));
        else
            EXPECT_TRUE(capture.Lines().empty());
    }

    // An empty reference instead of an interface must also give a document of defaults, not null.
    ZBGameSettings::GameSettingsManager withoutInterface;
    withoutInterface.Initialise({});
    ASSERT_NE(withoutInterface.GetGameSettings(), nullptr);
    EXPECT_EQ(withoutInterface.GetGameSettings()->abGroup, "default");
}

}  // namespace
}  // namespace SettingsTest
