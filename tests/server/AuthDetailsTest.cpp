// The authentication details in the preferences store: the install id, a new player's keys,
// logging out, and how the store shows and keeps them.

#include "tests/server/TestRecords.h"

#include "core/Utils/Base64.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/SecretPrefs.h"
#include "server/AuthDetails.h"
#include "server/JSON.h"
#include "server/Player.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerCache.h"
#include "server/ServerObjectFactory.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <set>

namespace ServerTest {
namespace {

using ZBServer::AuthDetails;

class AuthDetailsTest : public ServerObjectTest {
protected:
    void SetUp() override {
        ServerObjectTest::SetUp();
        Reset();
        Platform::Paths::SetDataDir(m_data.Path());
    }
    void TearDown() override {
        Reset();
        ServerObjectTest::TearDown();
    }
    static void Reset() {
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::Reset();
    }

    TestSupport::TempDir m_data;
};

TEST_F(AuthDetailsTest, EachNewInstallGetsItsOwnBase64InstallId) {
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        Platform::Prefs::DeleteAll();
        ZBServer::Server server;
        server.Initialise(nullptr);
        const std::string id = server.GetAuthInstallId();
        // The form installs always had: Base64 of a 256-bit digest.
        ASSERT_EQ(id.size(), 44u);
        EXPECT_EQ(id.back(), '=');
        EXPECT_EQ(ZBCore::Utils::Base64::Decode(id).value_or(std::vector<std::uint8_t>()).size(),
                  32u);
        EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_INSTALL_ID), id);
        EXPECT_EQ(server.GetAuthGameEditionId(), "android");
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u);
}

TEST_F(AuthDetailsTest, AStoredInstallIdIsKept) {
    Platform::Prefs::SetString(AuthDetails::AUTH_INSTALL_ID, "kept");
    ZBServer::Server server;
    server.Initialise(nullptr);
    EXPECT_EQ(server.GetAuthInstallId(), "kept");
}

TEST_F(AuthDetailsTest, LogoutDeletesOnlyTheAuthenticationKeys) {
    AuthDetails details;
    details.authCreationKey = "secret";
    details.authPlayerId = "p1";
    details.authInstallId = "i1";
    details.authGameEditionId = "android";
    details.authGameEditionVersion = "1.1.4.1240";
    details.facebookAccessToken = "token";
    details.freezeRequests = true;
    details.SaveToPlayerPreferences();
    Platform::Prefs::SetString(AuthDetails::AUTH_RESOURCE_VARIANT, "variant");
    Platform::Prefs::SetInt("stats_boot_count", 7);
    Platform::Prefs::SetString("BUCKET_CORE", "{}");
    Platform::Prefs::SetInt("currentServerEnviroment", 3);
    Platform::Prefs::Save();

    details.Logout();
    EXPECT_TRUE(details.authPlayerId.empty());
    EXPECT_TRUE(details.authCreationKey.empty());
    EXPECT_FALSE(details.freezeRequests);
    Platform::Prefs::Reset();  // what reached the disk
    for (std::string_view key : AuthDetails::PREFERENCE_KEYS)
        EXPECT_FALSE(Platform::Prefs::HasKey(key)) << key;
    EXPECT_EQ(Platform::Prefs::GetInt("stats_boot_count"), 7);
    EXPECT_EQ(Platform::Prefs::GetString("BUCKET_CORE"), "{}");
    EXPECT_EQ(Platform::Prefs::GetInt("currentServerEnviroment"), 3);
}

TEST_F(AuthDetailsTest, TheSecretsAreRedactedWhereverPreferencesAreShown) {
    EXPECT_TRUE(Platform::IsSecretPrefKey(AuthDetails::AUTH_CREATION_KEY));
    EXPECT_TRUE(Platform::IsSecretPrefKey(AuthDetails::FACEBOOK_ACCESS_TOKEN));
    EXPECT_FALSE(Platform::IsSecretPrefKey(AuthDetails::AUTH_PLAYER_ID));
}

TEST_F(AuthDetailsTest, TheStoreHoldingThemIsReadableByItsOwnerOnly) {
    AuthDetails details;
    details.authCreationKey = "secret";
    details.SaveToPlayerPreferences();
    struct stat info {};
    ASSERT_EQ(::stat(Platform::Prefs::FilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

// A creation answer, as the response handler builds it.
class SaveAuthTest : public AuthDetailsTest {
protected:
    void SetUp() override {
        AuthDetailsTest::SetUp();
        ZBServer::ServerObjectFactory::RegisterType<ZBServer::Player>("player");
        ZBServer::ServerObjectFactory::RegisterType<Bank>("bank");
    }
    std::unique_ptr<ZBServer::ResponseObjectHandler> Answer(const std::string& resources) {
        bool success = false;
        JsonValue value = JSON::JsonDecode(resources, success);
        EXPECT_TRUE(success) << resources;
        return std::make_unique<ZBServer::ResponseObjectHandler>(std::move(*value.AsTable()),
                                                                 m_cache);
    }
    ZBServer::ServerCache m_cache;
};

TEST_F(SaveAuthTest, TakesThePlayerIdAndKeyOrNothing) {
    Platform::Prefs::SetString(AuthDetails::AUTH_RESOURCE_VARIANT, "v2");
    AuthDetails details;
    auto none = Answer(R"({"hits": {}, "order": [], "extra_data": {"creation_key": "k"}})");
    EXPECT_FALSE(details.SaveAuth(*none));
    auto keyless = Answer(
        R"({"hits": {"p1": {"object_id": "p1", "object_type": "player"}}, "order": ["p1"]})");
    EXPECT_FALSE(details.SaveAuth(*keyless));
    EXPECT_FALSE(Platform::Prefs::HasKey(AuthDetails::AUTH_PLAYER_ID));

    auto good = Answer(R"({"hits": {"p1": {"object_id": "p1", "object_type": "player"}},
                           "order": ["p1"], "extra_data": {"creation_key": "k1"}})");
    Platform::LogCapture log;
    ASSERT_TRUE(details.SaveAuth(*good));
    EXPECT_EQ(details.authPlayerId, "p1");
    EXPECT_EQ(details.authCreationKey, "k1");
    EXPECT_EQ(details.authResourceVariant, "v2");
    Platform::Prefs::Reset();
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID), "p1");
    EXPECT_EQ(Platform::Prefs::GetString(AuthDetails::AUTH_CREATION_KEY), "k1");
    EXPECT_FALSE(log.Contains("k1")) << "the creation key is never logged";
}

}  // namespace
}  // namespace ServerTest
