// The settings are kept in the backend's disk cache: what a restart reads back is the document
// that was received.

#include "tests/settings/SettingsTestSupport.h"

#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "server/CacheSerializer.h"
#include "server/Request.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "support/TempDir.h"

namespace SettingsTest {
namespace {

using ZBServer::CacheSerializer;
using ZBServer::ServerCache;

constexpr const char* REQUEST_KEY = "games-settings-key";

class CacheRoundTripTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_data.Path());
        Platform::Resources::SetRoot(m_resources.Path());
    }
    void TearDown() override {
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        SettingsFixture::TearDown();
    }

    // The settings received as a disk-cached games-settings answer, and the cache written out.
    std::shared_ptr<GameSettings> ReceiveAndWrite(const std::string& documentText) {
        JsonTable document = DecodeTable(documentText);
        document.Set("updated_on", JsonValue(std::int64_t{1700000000000}));
        JsonTable helpers;
        helpers.Set("settings", JsonValue(std::move(document)));
        JsonTable reply;
        reply.Set("hits", JsonValue(JsonTable()));
        reply.Set("order", JsonValue(JsonList()));
        reply.Set("helper_objects", JsonValue(std::move(helpers)));
        ZBServer::Request request;
        request.cacheToDisk = true;
        auto answer = m_cache.CreateObjectHandler(std::move(reply), REQUEST_KEY, request);
        EXPECT_TRUE(m_cache.WriteOutSerializeCache(false));
        return answer->GetHelperObject<GameSettings>();
    }

    // What a restarted client's cache holds under the settings id, and what its stored answer
    // hands out.
    struct Restarted {
        std::shared_ptr<GameSettings> cached;
        std::shared_ptr<GameSettings> answered;
    };
    Restarted Restart() {
        Platform::Prefs::Reset();
        m_restarted = std::make_unique<ServerCache>([] { return std::int64_t{5000}; });
        m_restarted->LoadCache();
        Restarted out;
        out.cached = m_restarted->GetObjectFromCache<GameSettings>(GameSettings::OBJECT_ID);
        if (auto answer = m_restarted->GetRequest(REQUEST_KEY))
            out.answered = answer->GetHelperObject<GameSettings>();
        return out;
    }

    TestSupport::TempDir m_data{"police-settings-data"};
    TestSupport::TempDir m_resources{"police-settings-resources"};
    ServerCache m_cache{[] { return std::int64_t{1000}; }};
    std::unique_ptr<ServerCache> m_restarted;
};

TEST_F(CacheRoundTripTest, TheStandInsSettingsComeBackKeyForKey) {
    auto received = ReceiveAndWrite(ReadFile(StandInSettingsPath()));
    ASSERT_NE(received, nullptr);
    const Restarted restarted = Restart();
    ASSERT_NE(restarted.cached, nullptr);
    EXPECT_EQ(restarted.answered, restarted.cached);
    EXPECT_EQ(JsonValue(restarted.cached->GenerateHashTable()),
              JsonValue(received->GenerateHashTable()));
    EXPECT_EQ(restarted.cached->gameID, "dunmar");
    EXPECT_EQ(restarted.cached->updatedOn, 1700000000000);
    ASSERT_NE(restarted.cached->crossPromotionSettings, nullptr);
    EXPECT_EQ(restarted.cached->crossPromotionSettings->ambientImageBackupDisplayTime, 5000);
    // Still this game's settings: a later copy may replace it, an equal one may not.
    GameSettings later;
    later.gameID = "dunmar";
    later.updatedOn = 1700000000001;
    EXPECT_TRUE(later.IsNewer(restarted.cached.get()));
    EXPECT_FALSE(restarted.cached->IsNewer(received.get()));
}

TEST_F(CacheRoundTripTest, TheSnapshotKeepsListsAndTheirOrder) {
    auto received = ReceiveAndWrite(ReadFile(StandInSettingsPath()));
    ASSERT_NE(received, nullptr);
    CacheSerializer snapshot;
    snapshot.cacheObjects.emplace_back(GameSettings::OBJECT_ID, received);
    ServerCache other;
    std::string error;
    auto read = CacheSerializer::Deserialize(snapshot.Serialize(), other, &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->cacheObjects.size(), 1u);
    auto settings = std::dynamic_pointer_cast<GameSettings>(read->cacheObjects[0].second);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->gdpr->euCountries);
    EXPECT_EQ(*settings->gdpr->euCountries, ZBGameSettings::GDPR::DefaultEuCountries());
    ASSERT_TRUE(settings->appsFlyerAttributionSettings->conversionTable);
    EXPECT_EQ(settings->appsFlyerAttributionSettings->conversionTable->size(), 8u);
    EXPECT_EQ(settings->appsFlyerAttributionSettings->conversionTable->at(1), 0.05f);
    ASSERT_TRUE(settings->gameplaySettings->progressRewardSettings->progressTowardsRewardOverride);
    EXPECT_EQ(*settings->gameplaySettings->progressRewardSettings->progressTowardsRewardOverride,
              (std::vector<std::int32_t>{50, 50, -1, 25}));
    EXPECT_EQ(read->Serialize(), snapshot.Serialize());
}

// A section the received document lacked must read as not configured after a restart too.
// Disabled until the cache snapshot keeps an absent nested record absent: it stores records in
// their written-back form, where an absent section is an empty table, and that reads back as a
// section of defaults (an absent ad section comes back with every cooldown 0).
TEST_F(CacheRoundTripTest, ASectionTheDocumentLackedStaysAbsentAfterARestart) {
    auto received =
        ReceiveAndWrite(R"({"gameID": "dunmar", "gameplaySettings": {"baseEarnings": 7}})");
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->adSettings, nullptr);
    const Restarted restarted = Restart();
    ASSERT_NE(restarted.cached, nullptr);
    EXPECT_EQ(restarted.cached->gameplaySettings->baseEarnings, 7);
    EXPECT_EQ(restarted.cached->gameplaySettings->prizeBoxSettings, nullptr);
    EXPECT_EQ(restarted.cached->adSettings, nullptr);
    EXPECT_EQ(restarted.cached->loadGameSettings, nullptr);
    EXPECT_EQ(restarted.cached->levelCompleteVideoRewardButton, nullptr);
    EXPECT_EQ(restarted.cached->pushNotificationInfos, std::nullopt);
}

}  // namespace
}  // namespace SettingsTest
